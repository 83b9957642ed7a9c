// One browser process: the model, the settings, the shell and the web
// content host, wired together the way start-up describes. The front end
// creates the platform pieces (engine, window) and forwards its events.
#pragma once

#include <functional>
#include <memory>

#include "app/command_bar.h"
#include "app/dialogs.h"
#include "app/downloads.h"
#include "app/external_links.h"
#include "app/launch_content.h"
#include "app/launch_options.h"
#include "app/page_activation.h"
#include "app/page_downloads.h"
#include "app/notices.h"
#include "app/page_fullscreen.h"
#include "app/page_prompts.h"
#include "app/page_security.h"
#include "app/page_tools.h"
#include "app/page_windows.h"
#include "app/private_window.h"
#include "app/shell.h"
#include "app/shell_commands.h"
#include "app/vault_flows.h"
#include "model/browser_state.h"
#include "model/session_writer.h"
#include "ui/canvas.h"
#include "ui/settings_popup.h"
#include "ui/theme_palette.h"
#include "vault/password_vault.h"
#include "web/engine.h"
#include "web/filter_updater.h"
#include "web/memory_sampler.h"
#include "web/memory_stats.h"
#include "web/webview_host.h"

namespace zelm {

// The front end's settings popup window; it paints and clicks through the
// application's SettingsPopup.
class SettingsPopupView {
 public:
  virtual ~SettingsPopupView() = default;
  // Makes the window if needed, centres it over the main window and shows
  // it in front with the keyboard focus; false when it cannot be made.
  virtual bool Show() = 0;
  virtual void Repaint() = 0;  // nothing before the window exists
};

// The save timer's period, and the least time between two session writes.
inline constexpr int kSessionSaveIntervalMs = 1000;

// The notice line's pieces the front end draws apart from the main
// window's paint, and the desktop it opens folders with.
class NoticeView {
 public:
  virtual ~NoticeView() = default;
  // The passing status text at `rect` (window pixels), or repainted.
  virtual void ShowStatus(const Rect& rect, const std::u16string& text) = 0;
  virtual void HideStatus() = 0;
  // What the notice line says now, for assistive technology ("" when empty).
  virtual void Announce(const std::u16string& text) = 0;
  virtual void OpenFolder(const std::string& folder) = 0;
};

// Notice keys of the session and the vault.
inline constexpr std::string_view kSessionKeptNotice = "session-kept";
inline constexpr std::string_view kSessionSaveNotice = "session-save";
inline constexpr std::string_view kVaultNotice = "vault";
inline constexpr std::string_view kEngineNotice = "engine";

struct BrowserPlatform {
  WebEngine& engine;
  ShellWindow& window;
  WindowHandle parent;  // the native parent of the web views
  Shell::Clock clock;
  std::function<MemoryStats()> sampleMemory;
  Dialogs& dialogs;
  CommandBarView& commandBar;
  SettingsPopupView& settingsPopup;
  ListFetcher* listFetcher = nullptr;  // filter-list downloads; none: lists are not updated
  std::string downloadFolder = {};  // UTF-8: where a PDF or a saved page goes
  // Hands a site's notification to the desktop's notification service;
  // false when none runs (the window shows it then).
  std::function<bool(const PageNotification&)> showDesktopNotification = {};
  // What the machine can still give; none: memory pressure is never seen.
  std::function<std::optional<SystemMemory>()> readSystemMemory = {};
  // Where the pointer is, in window pixels; none: nowhere the browser knows.
  std::function<std::optional<Point>()> pointer = {};
};

class BrowserApp : private ShellContent, private CommandActions, private VaultViews {
 public:
  BrowserApp(LaunchOptions options, DataPaths paths, BrowserPlatform platform);
  ~BrowserApp() override;

  // Fills the model, sets up the host and its callbacks, applies the theme,
  // lays out and takes the first memory sample. Call before the window is shown.
  void Start();

  // The main window's paint: chrome, split gutters, the empty-content card.
  void Paint(Canvas& canvas, float width, float height);

  void OnStatsTimer();
  // Timer 4: peeking and the header overlay follow the cursor; a passing
  // status text goes when its time is up.
  void OnHoverTimer(bool inFront, std::optional<Point> cursor) {
    shell_.UpdateHover(inFront, cursor, settingsPopup_.open);
    fullscreen_.OnHover(cursor);
    notices_.OnTimer();
  }
  void OnWindowMoved() { commandBar_.Place(shell_.ComputeContentRect()); }
  // False when the key is left to the page.
  bool OnKey(ShortcutKey key, KeyModifiers modifiers);
  void OnRightPress(Point p) { commands_.OnRightPress(p); }
  PageTools& Tools() { return pageTools_; }
  Downloads& GetDownloads() { return downloads_; }
  PagePrompts& Prompts() { return prompts_; }
  PageFullscreen& Fullscreen() { return fullscreen_; }

  void OpenCommandBar(bool newTab);
  void OpenSettingsModal();
  // The settings popup's apply callback: installs the whole record and
  // carries every change to the rest of the program.
  void ApplySettings(const AppSettings& next);
  void OnLifecycleTimer() {
    shell_.OnLifecycleTimer();
    pageWindows_.OnTimer();
    flows_.OnTimer();
  }
  // The front end's suggestion list and save bar; until attached the vault
  // shows neither (scenario runs and tests without them).
  void AttachVaultViews(VaultViews& views) { vaultViews_ = &views; }
  // The screen was locked, the system is about to sleep, or the user said so.
  void LockVault() override;

  // The last save, the same on every way out (the window closed, a signal,
  // the display gone): the session as the model holds it and the vault's
  // logins that only memory holds, written from memory with no call that
  // needs the display. What fails is logged. Nothing is written again
  // until the model changes.
  FileResult SaveBeforeExit();
  // The user closes the window: the last save, and when the session could
  // not be written, the question whether to save a copy elsewhere or quit
  // anyway. False when the user chose to keep the window open.
  bool ConfirmClose();
  // The window is closing: the last save (when not made already), then
  // every web view is released.
  void Shutdown();

  // The notice line; other parts of the program raise their own notices
  // on it (see notices.h).
  Notices& GetNotices() { return notices_; }
  void AttachNoticeView(NoticeView& view) { noticeView_ = &view; }
  // A passing text on the notice line, gone after a few seconds.
  void ShowStatus(const std::u16string& text) { notices_.ShowStatus(text); }

  void ApplyTheme(Theme theme);
  // The one way to ask for the session to be saved. It only marks the
  // session changed: the save timer writes it, so a page changing its title
  // in a loop causes at most one write per tick.
  void SaveSession();
  // The save timer (every kSessionSaveIntervalMs): hands the newest text to
  // the writer thread when something changed or the last write failed,
  // and keeps the notice of a failing save up until a write succeeds.
  void OnSaveTimer();
  // Returns once every text handed to the writer is on the disk (or failed).
  void WaitForSessionWrites() { sessionWriter_.WaitUntilIdle(); }

  Shell& GetShell() { return shell_; }
  BrowserState& Model() { return state_; }
  AppSettings& Settings() { return settings_; }
  WebViewHost& Host() { return host_; }
  const LaunchOptions& Options() const { return options_; }
  const LaunchContent& Content() const { return content_; }
  const ThemePalette& Palette() const { return palette_; }
  CommandBar& GetCommandBar() { return commandBar_; }
  SettingsPopup& GetSettingsPopup() { return settingsPopup_; }
  PasswordVault& Vault() { return vault_; }
  VaultFlows& Flows() { return flows_; }

 private:
  // ShellContent: what the shell asks of the web views.
  void SetContentRect(const Rect& rect) override;
  void ApplyLifecycle(const LifecycleActions& actions) override;
  void LayoutPages() override { host_.LayoutWebViews(); }
  bool HasWebViews() const override { return host_.PageCount() != 0; }
  void GoBack(TabId id) override { host_.GoBack(id); }
  void GoForward(TabId id) override { host_.GoForward(id); }
  void Reload(TabId id) override { host_.Reload(id); }
  bool StopLoading(TabId id) override { return host_.StopLoading(id); }
  bool CloseThroughPage(TabId id) override { return pageWindows_.AskToClose(id); }
  void StructureChanged() override;

  // CommandActions: what the shortcuts and the menu ask of the application.
  void OpenPrivateWindow() override { privateWindows_.Open(settings_.theme); }
  void OpenVaultManager() override { flows_.OpenVaultManager(); }
  void ToggleTheme() override { ApplyTheme(settings_.theme == Theme::Light ? Theme::Dark : Theme::Light); }
  void ToggleFullscreen() override { fullscreen_.ToggleBrowser(); }
  void ChangeSettings(const AppSettings& next) override { ApplySettings(next); }
  bool Confirm(const std::u16string& question) override;
  bool RunPageCommand(ShellCommand command, TabId tab) override { return pageTools_.Run(command, tab); }
  bool QueueCloseAfter(TabId closing) override { return pageWindows_.QueueCloseAfter(closing); }

  // VaultViews, forwarded to the front end's when attached.
  void ShowSuggestions(const Rect& box) override {
    if (vaultViews_) vaultViews_->ShowSuggestions(box);
  }
  void HideSuggestions() override {
    if (vaultViews_) vaultViews_->HideSuggestions();
  }
  void ShowSaveBar(const SaveBarLayout& layout) override {
    if (vaultViews_) vaultViews_->ShowSaveBar(layout);
  }
  void HideSaveBar() override {
    if (vaultViews_) vaultViews_->HideSaveBar();
  }

  // The questions pages ask: permissions, certificates, sign-in, fullscreen.
  void ConnectPagePrompts();
  void OnTitleOrUrlChanged(TabId id, const std::u16string& title, const std::u16string& url);
  // The address the tab shows; empty for none.
  std::u16string TabUrl(TabId tab) const;
  // Also refreshes the popup's filter-list note.
  PopupStats CurrentPopupStats();
  void UpdateFilterLists();
  // The notice line follows the filter lists: a line of lists.conf
  // refused, a download refused as no list; each notice goes with its cause.
  void SyncFilterListNotices();
  void OnCommandBarSubmit(const std::u16string& text, bool newTab);
  CommandBarList SearchCommandBar(const std::u16string& text) const;
  void GoToTab(TabId id);
  // The keyboard goes to the shown page (the main window when it has none).
  void FocusShownPage();
  // After the shown tab changed, its page takes the keyboard.
  void FocusIfShownChanged();
  void PostSession();
  FileResult WriteSessionBeforeExit();
  void RaiseSessionNotices();
  void OnNoticesChanged();
  void OnEngineStatus(const std::u16string& text);
  void OnNoticeClicked(HitKind kind, std::uint64_t id);
  // Asks where to write a copy of the session and writes it there; true
  // once a copy is written.
  bool SaveSessionCopy();

  LaunchOptions options_;
  DataPaths paths_;
  BrowserPlatform platform_;
  BrowserState state_;
  AppSettings settings_;
  LaunchContent content_;
  ThemePalette palette_;
  WebViewHost host_;
  Shell shell_;
  ShellCommands commands_;
  CommandBar commandBar_;
  SettingsPopup settingsPopup_;
  PasswordVault vault_;
  VaultFlows flows_;
  VaultViews* vaultViews_ = nullptr;
  PrivateWindows privateWindows_;
  PageTools pageTools_;
  Downloads downloads_;
  PageSecurity security_;
  // Before the prompts: the questions still open when they go are answered
  // no, into these.
  PageActivation activation_;
  PageDownloads pageDownloads_;
  ExternalLinks externalLinks_;
  PagePrompts prompts_;
  PageFullscreen fullscreen_;
  PageWindows pageWindows_;
  TabId focusedTab_ = 0;
  Notices notices_;
  NoticeView* noticeView_ = nullptr;
  bool sessionChanged_ = false;
  std::optional<SteadyNanos> lastSessionPost_;
  // The last save wrote everything the model holds; nothing changed since.
  bool savedForExit_ = false;
  SessionWriter sessionWriter_;
  std::unique_ptr<FilterListUpdater> listUpdater_;
  SteadyNanos lastListCheck_ = 0;
  std::vector<std::string> filterListNotices_;  // the keys of the lists' notices on the line
};



}  // namespace zelm
