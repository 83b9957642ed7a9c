#include "qt/browser/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "app/app_texts.h"
#include "app/page_prompts.h"
#include "qt/qt_chrome_style.h"

namespace zelm {

bool ShowDesktopNotification(const PageNotification& notification) {
  const QString service = QStringLiteral("org.freedesktop.Notifications");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                     service, QStringLiteral("Notify"));
  // The site is named as the sender: the text is the site's own.
  call << ToQString(texts::DesktopNotificationSender(HostOf(notification.origin))) << 0u << QString()
       << ToQString(notification.title) << ToQString(notification.message) << QStringList() << QVariantMap() << -1;
  // Not waited for: a slow service must not hold the window.
  return bus.send(call);
}

}  // namespace zelm
