// Addresses a page goes to that no page can show (mailto:, tel:, an
// application's own scheme): the desktop would hand them to another
// program. The browser asks first ("Abrir este link em outro
// aplicativo?"), naming the site and the scheme, and only right after the
// user pressed something in the page: one question per input, and one
// without any for the site in that tab. While a question waits, others of
// the tab are refused without asking; so is everything of a page with no
// question left to ask.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/page_activation.h"
#include "web/page_events.h"

namespace zelm {

// "mailto" of "mailto:ana@example.com"; empty when the text names none.
std::u16string SchemeOf(const std::u16string& url);

class ExternalLinks {
 public:
  struct Setup {
    PageActivation& activation;
    // Asks whether the page of `tab`, at `origin`, may open `url` in
    // another program; `answer` is called once, later.
    std::function<void(TabId tab, const std::u16string& origin, const std::u16string& url,
                       std::function<void(bool open)> answer)>
        ask;
    std::function<bool(TabId tab)> hasPage;
  };

  explicit ExternalLinks(Setup setup) : setup_(std::move(setup)) {}

  void OnRequest(TabId tab, const std::u16string& pageUrl, ExternalSchemeRequest request);

 private:
  struct Page {
    std::optional<std::u16string> origin;
    bool askedWithoutGesture = false;
    bool asking = false;
  };

  Setup setup_;
  std::unordered_map<TabId, Page> pages_;
};

}  // namespace zelm
