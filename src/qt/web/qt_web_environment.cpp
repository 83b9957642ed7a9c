#include "qt/web/qt_web_environment.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWidget>

#include <utility>

#include "qt/web/profile_store.h"
#include "qt/web/qt_web_view.h"

namespace zelm {

QtWebEnvironment::QtWebEnvironment(std::shared_ptr<ProfileStore> profiles)
    : profiles_(std::move(profiles)) {}

void QtWebEnvironment::SetNotificationHandler(std::function<void(const PageNotification&)> handler) {
  *notifications_ = std::move(handler);
}

void QtWebEnvironment::SetBrowserSchemeHandler(
    std::function<std::optional<std::string>(std::u16string_view url)> handler) {
  *schemeAnswer_ = std::move(handler);
}

void QtWebEnvironment::CreatePage(WindowHandle parent, bool offTheRecord, PageCompletion done) {
  // The window may go away before the event loop gets here.
  QPointer<QWidget> widget = static_cast<QWidget*>(parent);
  QTimer::singleShot(0, [profiles = profiles_, notifications = notifications_, schemeAnswer = schemeAnswer_, widget,
                         offTheRecord, done = std::move(done)] {
    if (!widget) {
      done(nullptr);
      return;
    }
    QWebEngineProfile& profile = offTheRecord ? profiles->OffTheRecord() : profiles->Persistent();
    InstallBrowserScheme(profile, schemeAnswer);
    // Without a presenter the engine drops every notification unseen.
    profile.setNotificationPresenter([notifications](std::unique_ptr<QWebEngineNotification> notification) {
      notification->show();
      if (*notifications) {
        (*notifications)({notification->origin().toString(QUrl::RemovePath).toStdU16String(),
                          notification->title().toStdU16String(), notification->message().toStdU16String()});
      }
    });
    done(QtWebPage::Create(*widget, profile, profiles));
  });
}

}  // namespace zelm
