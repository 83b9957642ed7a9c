// The shared environment: makes pages on its persistent profile, or on its
// off-the-record one. Pages are made and handed over through the event
// loop.
#pragma once

#include <memory>

#include "web/engine.h"

namespace zelm {

class ProfileStore;

class QtWebEnvironment final : public WebEnvironment {
 public:
  explicit QtWebEnvironment(std::shared_ptr<ProfileStore> profiles);

  // `parent` is the QWidget the view goes into.
  void CreatePage(WindowHandle parent, bool offTheRecord, PageCompletion done) override;
  void SetNotificationHandler(std::function<void(const PageNotification&)> handler) override;

 private:

  std::shared_ptr<ProfileStore> profiles_;
  // Shared with the profiles' presenters, which may be made later.
  std::shared_ptr<std::function<void(const PageNotification&)>> notifications_ =
      std::make_shared<std::function<void(const PageNotification&)>>();
};

}  // namespace zelm
