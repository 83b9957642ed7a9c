#include "app/external_links.h"

#include <algorithm>

#include "web/page_message.h"

namespace zelm {

std::u16string SchemeOf(const std::u16string& url) {
  const std::size_t colon = url.find(u':');
  if (colon == 0 || colon == std::u16string::npos) return {};
  const std::u16string scheme = url.substr(0, colon);
  const bool plain = std::all_of(scheme.begin(), scheme.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           c == u'.';
  });
  return plain ? scheme : std::u16string();
}

void ExternalLinks::OnRequest(TabId tab, const std::u16string& pageUrl, ExternalSchemeRequest request) {
  std::erase_if(pages_, [this](const auto& entry) { return setup_.hasPage && !setup_.hasPage(entry.first); });
  Page& page = pages_[tab];
  const std::optional<std::u16string> origin = WebOrigin(pageUrl);
  if (page.origin != origin) page = Page{.origin = origin, .askedWithoutGesture = false, .asking = false};
  if (page.asking || SchemeOf(request.url).empty() || !request.open) return;
  if (!setup_.activation.TakeGesture(tab)) {
    if (page.askedWithoutGesture) return;
    page.askedWithoutGesture = true;
  }
  page.asking = true;
  setup_.ask(tab, origin.value_or(pageUrl), request.url,
             [this, tab, origin, open = std::move(request.open)](bool allowed) {
               if (const auto it = pages_.find(tab); it != pages_.end() && it->second.origin == origin) {
                 it->second.asking = false;
               }
               if (allowed) open();
             });
}

}  // namespace zelm
