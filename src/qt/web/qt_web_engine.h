// The loader: QtWebEngine behind the web engine interface. Needs a
// QApplication; the environment it makes keeps its data under the
// user-data folder.
#pragma once

#include "web/engine.h"

namespace zelm {

class QtWebEngine final : public WebEngine {
 public:
  // Fails at once without a QApplication or without a folder. The browser
  // arguments are engine switches: they take effect only if the engine has
  // not started yet in this process (no profile or page made so far).
  bool CreateEnvironment(const std::string& userDataFolder,
                         const std::optional<EnvironmentOptions>& options,
                         EnvironmentCompletion done) override;
};

}  // namespace zelm
