// Logins are kept per site: the scheme, host and port of the page, lower
// case, without a path.
#pragma once

#include <string>
#include <string_view>

namespace zelm {

// The site key of an address: after the first "://" (when the address has
// at least three characters), everything from the first "/" on is cut;
// text without a scheme loses everything from its first "/". Only A-Z are
// lower-cased. A query or fragment directly after the host is kept.
std::u16string NormalizeSite(std::u16string_view address);

// Whether a normalised site names one web origin: a scheme, "://" and a
// non-empty host. Pages without a real origin ("null" for sandboxed frames
// and data: documents, "file://" for every local file) would all share one
// key, letting any of them read what another saved, so they get no logins.
bool IsOriginSite(std::u16string_view site);

}  // namespace zelm
