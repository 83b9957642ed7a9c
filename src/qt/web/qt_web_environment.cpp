#include "qt/web/qt_web_environment.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWidget>

#include <utility>

#include "qt/web/profile_store.h"
#include "qt/web/qt_web_controller.h"

namespace zelm {
namespace {

class QtControllerOptions final : public ControllerOptions {
 public:
  void SetIsInPrivateModeEnabled(bool enabled) override { inPrivate = enabled; }
  bool inPrivate = false;
};

}  // namespace

QtWebEnvironment::QtWebEnvironment(std::shared_ptr<ProfileStore> profiles)
    : profiles_(std::move(profiles)) {}

void QtWebEnvironment::CreateController(WindowHandle parent, ControllerCompletion done) {
  Create(parent, false, std::move(done));
}

std::optional<WebResourceResponse> QtWebEnvironment::CreateWebResourceResponse(
    std::int32_t statusCode, std::u16string_view reasonPhrase, std::u16string_view headers) {
  return WebResourceResponse{statusCode, std::u16string(reasonPhrase), std::u16string(headers)};
}

std::unique_ptr<ControllerOptions> QtWebEnvironment::CreateControllerOptions() {
  return std::make_unique<QtControllerOptions>();
}

void QtWebEnvironment::CreateControllerWithOptions(WindowHandle parent,
                                                   const ControllerOptions& options,
                                                   ControllerCompletion done) {
  const auto* ours = dynamic_cast<const QtControllerOptions*>(&options);
  if (!ours) {
    // Options of another engine: a failed creation, reported like any other.
    QTimer::singleShot(0, [done = std::move(done)] { done(nullptr); });
    return;
  }
  Create(parent, ours->inPrivate, std::move(done));
}

void QtWebEnvironment::SetNotificationHandler(std::function<void(const PageNotification&)> handler) {
  *notifications_ = std::move(handler);
}

void QtWebEnvironment::Create(WindowHandle parent, bool inPrivate, ControllerCompletion done) {
  // The window may go away before the event loop gets here.
  QPointer<QWidget> widget = static_cast<QWidget*>(parent);
  QTimer::singleShot(0, [profiles = profiles_, notifications = notifications_, widget, inPrivate,
                         done = std::move(done)] {
    if (!widget) {
      done(nullptr);
      return;
    }
    QWebEngineProfile& profile = inPrivate ? profiles->OffTheRecord() : profiles->Persistent();
    // Without a presenter the engine drops every notification unseen.
    profile.setNotificationPresenter([notifications](std::unique_ptr<QWebEngineNotification> notification) {
      notification->show();
      if (*notifications) {
        (*notifications)({notification->origin().toString(QUrl::RemovePath).toStdU16String(),
                          notification->title().toStdU16String(), notification->message().toStdU16String()});
      }
    });
    done(QtWebController::Create(*widget, profile, profiles));
  });
}

}  // namespace zelm
