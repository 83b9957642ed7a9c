// Arbitrary bytes as a session file. A load that succeeds must give a model
// that keeps the loader's promises (an active space, clamped settings,
// folders only of the tab's own space, no pinned tab in a folder), saving
// it must give valid UTF-8 within the reader's limit, and saving and
// reloading it must give the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "model/session_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckModel(const zelm::BrowserState& state, const zelm::AppSettings& s) {
  Check(!state.spaces.empty());
  Check(state.FindSpace(state.activeSpaceId) != nullptr);
  Check(s.sidebarWidth >= zelm::kMinSidebarWidth && s.sidebarWidth <= zelm::kMaxSidebarWidth);
  Check(s.horizontalBarHeight >= zelm::kMinBarHeight &&
        s.horizontalBarHeight <= zelm::kMaxBarHeight);
  Check(s.lightSleepSeconds >= 10 && s.lightSleepSeconds <= 7200);
  Check(s.unloadSeconds >= 30 && s.unloadSeconds <= 86400);
  for (const zelm::Space& space : state.spaces) {
    Check(!space.activeTabId && !space.split);
    for (const zelm::Tab& tab : space.tabs) {
      Check(!tab.visible && tab.state == zelm::TabState::Unloaded);
      if (!tab.folderId) continue;
      Check(!tab.pinned);
      Check(std::any_of(space.folders.begin(), space.folders.end(),
                        [&](const zelm::Folder& f) { return f.id == *tab.folderId; }));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zelm::BrowserState state;
  zelm::AppSettings settings;
  if (!zelm::LoadSessionFromText(text, state, settings, 1)) {
    // A failed load leaves the model untouched.
    Check(state.spaces.empty() && state.nextId == 1);
    return 0;
  }
  CheckModel(state, settings);

  const std::string saved = zelm::FormatSessionText(state, settings);
  Check(zelm::Utf16ToUtf8(zelm::Utf8ToUtf16(saved, zelm::UtfRule::Strict), zelm::UtfRule::Strict) == saved);
  Check(saved.size() <= zelm::kMaxSessionBytes);
  zelm::BrowserState again;
  zelm::AppSettings againSettings;
  Check(zelm::LoadSessionFromText(saved, again, againSettings, 1));
  Check(zelm::FormatSessionText(again, againSettings) == saved);
  return 0;
}
