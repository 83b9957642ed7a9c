// The shared environment: makes pages on its persistent profile, or on its
// off-the-record one. Pages are made and handed over through the event
// loop.
#pragma once

#include <memory>

#include "qt/web/browser_scheme.h"
#include "web/engine.h"

namespace zelm {

class ProfileStore;

class QtWebEnvironment final : public WebEnvironment {
 public:
  explicit QtWebEnvironment(std::shared_ptr<ProfileStore> profiles);

  // `parent` is the QWidget the view goes into.
  void CreatePage(WindowHandle parent, bool offTheRecord, PageCompletion done) override;
  void SetNotificationHandler(std::function<void(const PageNotification&)> handler) override;
  void SetBrowserSchemeHandler(std::function<std::optional<std::string>(std::u16string_view url)> handler) override;

 private:

  std::shared_ptr<ProfileStore> profiles_;
  // Shared with the profiles' presenters, which may be made later.
  std::shared_ptr<std::function<void(const PageNotification&)>> notifications_ =
      std::make_shared<std::function<void(const PageNotification&)>>();
  // Shared with the profiles' scheme handlers, installed as they are made.
  std::shared_ptr<BrowserSchemeAnswer> schemeAnswer_ = std::make_shared<BrowserSchemeAnswer>();
};

}  // namespace zelm
