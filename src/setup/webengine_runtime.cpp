#include "setup/webengine_runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/paths.h"

namespace zelm {

std::vector<std::string> WebEngineProcessCandidates(const Environment& environment,
                                                    std::string_view qtLibexecFolder) {
  std::vector<std::string> candidates;
  if (std::string overridden = GetVariable(environment, "QTWEBENGINEPROCESS_PATH"); !overridden.empty()) {
    candidates.push_back(std::move(overridden));
  }
  if (!qtLibexecFolder.empty()) candidates.push_back(JoinPath(qtLibexecFolder, "QtWebEngineProcess"));
  // Debian and Ubuntu (libqt6webenginecore6-bin), multiarch layouts, and
  // distributions that keep Qt's helpers under /usr/libexec or /usr/lib64.
  for (const char* path : {"/usr/lib/qt6/libexec/QtWebEngineProcess",
                           "/usr/lib/x86_64-linux-gnu/qt6/libexec/QtWebEngineProcess",
                           "/usr/lib/aarch64-linux-gnu/qt6/libexec/QtWebEngineProcess",
                           "/usr/libexec/qt6/QtWebEngineProcess",
                           "/usr/lib64/qt6/libexec/QtWebEngineProcess"}) {
    candidates.emplace_back(path);
  }
  return candidates;
}

bool IsWebEngineRuntimePresent(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace zelm
