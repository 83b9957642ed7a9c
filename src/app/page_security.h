// Whether the page a tab shows is private to its site: a page over plain
// http, or on a host whose untrusted certificate the user let through,
// carries the "Não seguro" mark beside its address. The engine keeps such
// a certificate for the rest of the run, so the mark stays with the host
// until the browser ends.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "ui/chrome_frame.h"

namespace zelm {

class PageSecurity {
 public:
  void OnCertificatePassed(std::u16string_view url);
  AddressWarning WarningFor(std::u16string_view url) const;

 private:
  std::set<std::u16string> passedHosts_;
};

}  // namespace zelm
