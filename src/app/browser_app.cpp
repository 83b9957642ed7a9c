#include "app/browser_app.h"

#include "app/main_window_paint.h"
#include "model/session_file.h"

namespace zelm {

BrowserApp::BrowserApp(LaunchOptions options, DataPaths paths, BrowserPlatform platform)
    : options_(std::move(options)),
      paths_(std::move(paths)),
      platform_(std::move(platform)),
      host_(platform_.engine, state_),
      shell_(state_, settings_, platform_.window, *this, platform_.clock) {}

BrowserApp::~BrowserApp() = default;

void BrowserApp::Start() {
  content_ = FillModelForLaunch(options_, paths_, state_, settings_, platform_.clock());
  ShellState& shell = shell_.State();
  shell.scenarioSpaceId = content_.scenarioSpaceId;
  shell.benchmarkTabIds = content_.benchmarkTabIds;
  shell.privateScenarioTabId = content_.privateScenarioTabId;

  host_.Initialize(platform_.parent, paths_.userDataFolder, settings_.ultraLightMode,
                   [this](const std::u16string& text) {
                     shell_.State().statusText = text;
                     platform_.window.Invalidate();
                   },
                   options_.isPrivate);
  host_.onTitleOrUrlChanged = [this](TabId id, const std::u16string& title, const std::u16string& url) {
    OnTitleOrUrlChanged(id, title, url);
  };
  host_.onRepaint = [this] { platform_.window.Invalidate(); };
  host_.adBlocker.enabled = settings_.adblockEnabled;
  ApplyTheme(settings_.theme);
  shell_.UpdateLayout();
  shell.latestStats = platform_.sampleMemory();
}

void BrowserApp::OnTitleOrUrlChanged(TabId id, const std::u16string& title, const std::u16string& url) {
  state_.SetTabTitleAndUrl(id, title, url);
  SaveSession();
  platform_.window.Invalidate();
}

void BrowserApp::SaveSession() const { zelm::SaveSession(options_, paths_, state_, settings_); }

void BrowserApp::ApplyTheme(Theme theme) {
  settings_.theme = theme;
  palette_ = MakePalette(theme);
  host_.SetDarkTheme(palette_.isDark);
  platform_.window.Invalidate();
}

void BrowserApp::SetContentRect(const IntRect& rect) {
  host_.contentRect = {rect.left, rect.top, rect.right, rect.bottom};
  host_.LayoutWebViews();
}

void BrowserApp::Paint(Canvas& canvas, float width, float height) {
  const ShellState& shell = shell_.State();
  const ChromeInput input{shell.selection, shell.hoveredTabId, shell.hoverKind,
                          shell.hoverId,   platform_.window.IsMaximized(), shell.peeking};
  const MainWindowPaint paint{width, height, state_, settings_, palette_, input, HasWebViews()};
  PaintMainWindow(canvas, paint, shell_.State().hitRegions);
}

void BrowserApp::OnStatsTimer() { shell_.State().latestStats = platform_.sampleMemory(); }

void BrowserApp::Shutdown() {
  SaveSession();
  host_.Shutdown();
}

}  // namespace zelm
