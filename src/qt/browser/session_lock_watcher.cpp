#include "qt/browser/session_lock_watcher.h"

#include <QDBusConnection>

namespace zelm {

SessionLockWatcher::SessionLockWatcher(QObject* parent, std::function<void()> locked)
    : QObject(parent), locked_(std::move(locked)) {
  QDBusConnection system = QDBusConnection::systemBus();
  if (system.isConnected()) {
    system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                   SLOT(OnPrepareForSleep(bool)));
    // Any session's path: locking on another session's lock only asks for
    // the master password once more, which is the safe side.
    system.connect(QStringLiteral("org.freedesktop.login1"), QString(), QStringLiteral("org.freedesktop.login1.Session"),
                   QStringLiteral("Lock"), this, SLOT(OnSessionLock()));
  }
  QDBusConnection session = QDBusConnection::sessionBus();
  if (session.isConnected()) {
    for (const char* saver : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
      session.connect(QString(), QString(), QString::fromLatin1(saver), QStringLiteral("ActiveChanged"), this,
                      SLOT(OnScreenSaverActive(bool)));
    }
  }
}

void SessionLockWatcher::OnPrepareForSleep(bool sleeping) {
  if (sleeping) locked_();
}

void SessionLockWatcher::OnSessionLock() { locked_(); }

void SessionLockWatcher::OnScreenSaverActive(bool active) {
  if (active) locked_();
}

}  // namespace zelm
