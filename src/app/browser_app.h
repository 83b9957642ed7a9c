// One browser process: the model, the settings, the shell and the web
// content host, wired together the way start-up describes. The front end
// creates the platform pieces (engine, window) and forwards its events.
#pragma once

#include <functional>
#include <memory>

#include "app/launch_content.h"
#include "app/launch_options.h"
#include "app/shell.h"
#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/theme_palette.h"
#include "web/engine.h"
#include "web/memory_stats.h"
#include "web/webview_host.h"

namespace zelm {

struct BrowserPlatform {
  WebEngine& engine;
  ShellWindow& window;
  WindowHandle parent;  // the native parent of the web views
  Shell::Clock clock;
  std::function<MemoryStats()> sampleMemory;
};

class BrowserApp : private ShellContent {
 public:
  BrowserApp(LaunchOptions options, DataPaths paths, BrowserPlatform platform);
  ~BrowserApp() override;

  // Fills the model, sets up the host and its callbacks, applies the theme,
  // lays out and takes the first memory sample. Call before the window is shown.
  void Start();

  // The main window's paint: chrome, split gutters, the empty-content card.
  void Paint(Canvas& canvas, float width, float height);

  void OnStatsTimer();
  void OnLifecycleTimer() { shell_.OnLifecycleTimer(); }

  // The window is closing: save the session, then release every web view.
  void Shutdown();

  void ApplyTheme(Theme theme);
  void SaveSession() const;

  Shell& GetShell() { return shell_; }
  BrowserState& Model() { return state_; }
  AppSettings& Settings() { return settings_; }
  WebViewHost& Host() { return host_; }
  const LaunchOptions& Options() const { return options_; }
  const LaunchContent& Content() const { return content_; }

 private:
  // ShellContent: what the shell asks of the web views.
  void SetContentRect(const IntRect& rect) override;
  void ApplyLifecycle(const LifecycleActions& actions) override { host_.ApplyLifecycle(actions); }
  void SyncSplitToHost() override { host_.SyncSplitToHost(); }
  bool HasWebViews() const override { return !host_.entries.empty(); }
  void GoBack(TabId id) override { host_.GoBack(id); }
  void GoForward(TabId id) override { host_.GoForward(id); }
  void Reload(TabId id) override { host_.Reload(id); }

  void OnTitleOrUrlChanged(TabId id, const std::u16string& title, const std::u16string& url);

  LaunchOptions options_;
  DataPaths paths_;
  BrowserPlatform platform_;
  BrowserState state_;
  AppSettings settings_;
  LaunchContent content_;
  ThemePalette palette_;
  WebViewHost host_;
  Shell shell_;
};

}  // namespace zelm
