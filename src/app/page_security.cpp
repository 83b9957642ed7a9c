#include "app/page_security.h"

#include "web/page_message.h"

namespace zelm {
namespace {

// A source view shows another page: that page's address decides.
std::u16string_view ShownAddress(std::u16string_view url) {
  constexpr std::u16string_view kViewSource = u"view-source:";
  return url.starts_with(kViewSource) ? url.substr(kViewSource.size()) : url;
}

}  // namespace

void PageSecurity::OnCertificatePassed(std::u16string_view url) {
  if (const std::optional<std::u16string> host = WebHost(url)) passedHosts_.insert(*host);
}

AddressWarning PageSecurity::WarningFor(std::u16string_view url) const {
  const std::u16string_view address = ShownAddress(url);
  // Every plain http page: what it shows and what is typed into it can be
  // read and changed on the way.
  if (address.starts_with(u"http://")) return AddressWarning::PlainHttp;
  if (!address.starts_with(u"https://")) return AddressWarning::None;
  const std::optional<std::u16string> host = WebHost(address);
  return host && passedHosts_.count(*host) ? AddressWarning::Certificate : AddressWarning::None;
}

}  // namespace zelm
