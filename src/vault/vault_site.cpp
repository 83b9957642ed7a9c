#include "vault/vault_site.h"

namespace zelm {

std::u16string NormalizeSite(std::u16string_view address) {
  std::size_t hostStart = 0;
  if (address.size() >= 3) {
    const std::size_t scheme = address.find(u"://");
    if (scheme != std::u16string_view::npos) hostStart = scheme + 3;
  }
  const std::size_t slash = address.find(u'/', hostStart);
  std::u16string site(address.substr(0, slash));
  for (char16_t& c : site) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  }
  return site;
}

bool IsOriginSite(std::u16string_view site) {
  const std::size_t scheme = site.find(u"://");
  if (scheme == std::u16string_view::npos || scheme == 0) return false;
  const std::u16string_view host = site.substr(scheme + 3);
  return !host.empty() && host.front() != u':';
}

}  // namespace zelm
