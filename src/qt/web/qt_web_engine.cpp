#include "qt/web/qt_web_engine.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>

#include "qt/web/engine_switches.h"
#include "qt/web/profile_store.h"
#include "qt/web/qt_web_environment.h"

namespace zelm {

bool QtWebEngine::CreateEnvironment(const std::string& userDataFolder,
                                    const std::optional<EnvironmentOptions>& options,
                                    EnvironmentCompletion done) {
  if (userDataFolder.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return false;
  if (options) PassEngineSwitches(QString::fromStdU16String(options->additionalBrowserArguments));
  // Nothing is created yet: the profiles, and with them the engine and the
  // folder's contents, come with the first controller.
  auto profiles = std::make_shared<ProfileStore>(QString::fromStdString(userDataFolder));
  QTimer::singleShot(0, [profiles = std::move(profiles), done = std::move(done)] {
    done(std::make_unique<QtWebEnvironment>(profiles));
  });
  return true;
}

}  // namespace zelm
