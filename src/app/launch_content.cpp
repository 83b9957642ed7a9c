#include "app/launch_content.h"

#include <string>

#include "app/app_texts.h"
#include "base/utf.h"
#include "model/session_file.h"

namespace zelm {

std::vector<BenchmarkPage> BenchmarkPages() {
  // Real public pages of the kinds a user opens most; the test harness maps
  // every host to a local server.
  return {
      {u"YouTube", u"https://www.youtube.com/watch?v=jNQXAC9IVRw"},
      {u"Tab 2", u"https://en.wikipedia.org/wiki/Web_browser"},
      {u"Tab 3", u"https://en.wikipedia.org/wiki/Memory_management"},
      {u"Tab 4", u"https://github.com/"},
      {u"Tab 5", u"https://news.ycombinator.com/"},
      {u"Tab 6", u"https://lobste.rs/"},
      {u"Tab 7", u"https://developer.mozilla.org/en-US/docs/Web/HTML"},
      {u"Tab 8", u"https://example.com/?t=8"},
      {u"Tab 9", u"https://example.com/?t=9"},
      {u"Tab 10", u"https://example.com/?t=10"},
      {u"Tab 11", u"https://example.com/?t=11"},
      {u"Tab 12", u"https://example.com/?t=12"},
      {u"Tab 13", u"https://example.com/?t=13"},
      {u"Tab 14", u"https://example.com/?t=14"},
      {u"Tab 15", u"https://example.com/?t=15"},
      {u"Tab 16", u"https://example.com/?t=16"},
      {u"Tab 17", u"https://example.com/?t=17"},
      {u"Tab 18", u"https://example.com/?t=18"},
      {u"Tab 19", u"https://example.com/?t=19"},
      {u"Tab 20", u"https://example.com/?t=20"},
  };
}

namespace {

std::u16string Utf16(const std::string& utf8) { return Utf8ToUtf16(utf8, UtfRule::Lenient); }

// Reads the saved session; when it exists but cannot be used it is moved
// aside before anything may replace it.
void LoadOrKeepSession(const LaunchOptions& options, const DataPaths& paths, BrowserState& state,
                       AppSettings& settings, SteadyNanos now, std::time_t wallNow, LaunchContent& content) {
  TightenFolder(paths.userDataFolder);
  RemoveStaleTemporaries(paths.sessionPath);
  const SessionLoad load = LoadSessionFile(paths.sessionPath, state, settings, now);
  if (load.outcome == SessionLoad::Loaded) {
    content.sessionLoaded = true;
    return;
  }
  content.firstRunIds = CreateFirstRunContent(state);
  if (load.outcome == SessionLoad::Unreadable) {
    const std::u16string reason = load.error   ? FileErrorText(load.error)
                                  : load.empty ? std::u16string(texts::kSessionEmpty)
                                               : std::u16string(texts::kSessionContentDamaged);
    const auto kept = KeepUnreadableSession(paths.sessionPath, wallNow);
    content.notice = texts::SessionIgnored(Utf16(paths.sessionPath), reason);
    if (!kept) {
      content.sessionSavesBlocked = true;
      content.notice += texts::kSessionLeftAsItWas;
      return;
    }
    content.notice += texts::SessionCopyKept(Utf16(*kept));
    content.keptSessionCopy = *kept;
  }
  if (const FileResult saved = SaveSession(options, paths, state, settings); !saved && content.notice.empty()) {
    content.notice = texts::SessionNotSaved(FileErrorText(saved.error));
  }
}

}  // namespace

LaunchContent FillModelForLaunch(const LaunchOptions& options, const DataPaths& paths, BrowserState& state,
                                 AppSettings& settings, SteadyNanos now, std::time_t wallNow) {
  LaunchContent content;
  if (options.isPrivate) {
    settings.theme = options.privateTheme;
    content.scenarioSpaceId = state.AddSpace(std::u16string(texts::kPrivateSpaceName));
    if (options.scenario == ScenarioKind::E006) {
      content.privateScenarioTabId =
          state.AddTab(content.scenarioSpaceId, u"Example Domain", u"https://example.com/", false);
    }
  } else if (options.scenario == ScenarioKind::Benchmark) {
    content.scenarioSpaceId = state.AddSpace(u"Benchmark");
    for (const auto& page : BenchmarkPages()) {
      content.benchmarkTabIds.push_back(state.AddTab(content.scenarioSpaceId, page.title, page.url, false));
    }
  } else if (options.scenario != ScenarioKind::None) {
    content.firstRunIds = CreateFirstRunContent(state);
  } else {
    LoadOrKeepSession(options, paths, state, settings, now, wallNow, content);
  }
  return content;
}

bool KeepsSession(const LaunchOptions& options, const DataPaths& paths) {
  return !options.isPrivate && options.scenario == ScenarioKind::None && !paths.sessionPath.empty();
}

FileResult SaveSession(const LaunchOptions& options, const DataPaths& paths, const BrowserState& state,
                       const AppSettings& settings) {
  if (!KeepsSession(options, paths)) return {};
  return WriteSessionFile(paths.sessionPath, state, settings);
}

}  // namespace zelm
