// The browser renders pages with QtWebEngine, whose Chromium half runs in a
// separate helper program, QtWebEngineProcess. Without it the browser cannot
// show a page, so the installer looks for it and, when it is missing, tells
// the user which package provides it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/setup_environment.h"

namespace zelm {

// Where the helper may be, in the order it is looked for:
// $QTWEBENGINEPROCESS_PATH (QtWebEngine itself honours it), the helper in
// `qtLibexecFolder` (the libexec folder of the Qt the program was built
// with; may be empty), then the usual distribution locations.
std::vector<std::string> WebEngineProcessCandidates(const Environment& environment,
                                                    std::string_view qtLibexecFolder);

// True when one candidate is an executable regular file.
bool IsWebEngineRuntimePresent(const std::vector<std::string>& candidates);

}  // namespace zelm
