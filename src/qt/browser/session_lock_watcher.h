// Tells when the user's screen locks or the system is about to sleep, from
// the signals logind (system bus) and the desktop's screen saver (session
// bus) send. Where neither bus is reachable nothing is ever reported; the
// vault then still locks itself after its idle time.
#pragma once

#include <QObject>

#include <functional>

namespace zelm {

class SessionLockWatcher final : public QObject {
  Q_OBJECT

 public:
  // `locked` runs on the UI thread each time the screen locks or the
  // system prepares to sleep.
  SessionLockWatcher(QObject* parent, std::function<void()> locked);

 private Q_SLOTS:
  void OnPrepareForSleep(bool sleeping);
  void OnSessionLock();
  void OnScreenSaverActive(bool active);

 private:
  std::function<void()> locked_;
};

}  // namespace zelm
