// The shared environment: makes controllers on its persistent profile, or
// on its off-the-record one when in-private mode is asked for. Controllers
// are made and handed over through the event loop, as WebView2 does.
#pragma once

#include <memory>

#include "web/engine.h"

namespace zelm {

class ProfileStore;

class QtWebEnvironment final : public WebEnvironment, public InPrivateControllerSupport {
 public:
  explicit QtWebEnvironment(std::shared_ptr<ProfileStore> profiles);

  void CreateController(WindowHandle parent, ControllerCompletion done) override;
  InPrivateControllerSupport* QueryInPrivateSupport() override { return this; }
  std::optional<WebResourceResponse> CreateWebResourceResponse(
      std::int32_t statusCode, std::u16string_view reasonPhrase,
      std::u16string_view headers) override;
  void SetNotificationHandler(std::function<void(const PageNotification&)> handler) override;

  // InPrivateControllerSupport
  std::unique_ptr<ControllerOptions> CreateControllerOptions() override;
  void CreateControllerWithOptions(WindowHandle parent, const ControllerOptions& options,
                                   ControllerCompletion done) override;

 private:
  // `parent` is the QWidget the view goes into.
  void Create(WindowHandle parent, bool inPrivate, ControllerCompletion done);

  std::shared_ptr<ProfileStore> profiles_;
  // Shared with the profiles' presenters, which may be made later.
  std::shared_ptr<std::function<void(const PageNotification&)>> notifications_ =
      std::make_shared<std::function<void(const PageNotification&)>>();
};

}  // namespace zelm
