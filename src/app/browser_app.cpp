#include "app/browser_app.h"

#include "app/app_texts.h"
#include "app/main_window_paint.h"
#include "app/popup_stats.h"
#include "app/sign_in.h"
#include "base/log.h"
#include "model/session_file.h"
#include "web/page_message.h"

#include <algorithm>
#include <ctime>

namespace zelm {

BrowserApp::BrowserApp(LaunchOptions options, DataPaths paths, BrowserPlatform platform)
    : options_(std::move(options)),
      paths_(std::move(paths)),
      platform_(std::move(platform)),
      host_(platform_.engine, state_),
      shell_(state_, settings_, platform_.window, *this, platform_.clock),
      commands_(shell_, state_, platform_.window, *this, *this, options_.isPrivate, platform_.clock),
      commandBar_(platform_.commandBar,
                  {.onSubmit = [this](const std::u16string& text, bool newTab) { OnCommandBarSubmit(text, newTab); },
                   .onClosed = [this] { platform_.window.Invalidate(); },
                   .focusOwner = [this] { FocusShownPage(); },
                   .searchTabs =
                       [this](const std::u16string& text) {
                         const Space* space = state_.ActiveSpace();
                         return SearchTabs(state_, text, space && space->activeTabId ? *space->activeTabId : 0);
                       },
                   .onPickTab = [this](TabId id) { GoToTab(id); }}),
      vault_(paths_.vaultPath),
      flows_(vault_, options_.isPrivate,
             {.dialogs = platform_.dialogs,
              .runPageScript = [this](TabId tab, std::u16string_view site,
                                      std::u16string_view script) { host_.ExecuteScriptForOrigin(tab, site, script); },
              .views = *this,
              .clock = platform_.clock,
              .viewBox = [this](TabId tab) { return host_.ShownBoundsOf(tab); },
              .contentBox = [this] { return shell_.ComputeContentRect(); }}),
      pageTools_({.state = state_,
                  .host = host_,
                  .isPrivate = options_.isPrivate,
                  .downloadFolder = platform_.downloadFolder,
                  .status =
                      [this](const std::u16string& text) {
                        shell_.State().statusText = text;
                        platform_.window.Invalidate();
                      },
                  .clock = platform_.clock,
                  .contentRect = [this] { return shell_.ComputeContentRect(); },
                  .structureChanged = [this] { StructureChanged(); }}),
      downloads_({.folder = platform_.downloadFolder,
                  .status =
                      [this](const std::u16string& text) {
                        shell_.State().statusText = text;
                        platform_.window.Invalidate();
                      },
                  .contentRect = [this] { return shell_.ComputeContentRect(); }}),
      prompts_({.state = state_, .host = host_, .changed = [this] { platform_.window.Invalidate(); }}),
      fullscreen_({.window = platform_.window,
                   .shell = shell_,
                   .host = host_,
                   .changed =
                       [this](bool pageFullscreen) {
                         pageTools_.SetHidden(pageFullscreen);
                         prompts_.SetHidden(pageFullscreen);
                         if (pageFullscreen) flows_.CloseSuggestions();
                       }}),
      pageWindows_({.state = state_,
                    .host = host_,
                    .clock = platform_.clock,
                    .applyLifecycle = [this](const LifecycleActions& actions) { ApplyLifecycle(actions); },
                    .closeTab = [this](TabId tab) { shell_.CloseTab(tab); },
                    .structureChanged = [this] { StructureChanged(); },
                    .dialogs = platform_.dialogs}),
      sessionWriter_([path = paths_.sessionPath](const std::string& text) { return WriteSessionText(path, text); },
                     std::chrono::milliseconds(kSessionSaveIntervalMs)) {}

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
  // Only the browser that keeps the data folder seeds its lists there from
  // the system's copies; private windows and scenario runs read what is
  // there and write nothing.
  host_.Blocker().LoadInBackground(paths_.userDataFolder,
                                   KeepsSession(options_, paths_) ? SystemListFolders() : std::vector<std::string>{},
                                   static_cast<std::int64_t>(std::time(nullptr)));
  host_.onTitleOrUrlChanged = [this](TabId id, const std::u16string& title, const std::u16string& url) {
    OnTitleOrUrlChanged(id, title, url);
  };
  host_.onDownloadRequested = [this](std::unique_ptr<DownloadTransfer> transfer) {
    downloads_.Start(std::move(transfer));
  };
  pageWindows_.Attach();
  host_.onRepaint = [this] {
    platform_.window.Invalidate();
    pageTools_.Refresh();  // a load started, moved on or ended
  };
  // The flows themselves do nothing in a private window.
  host_.SetLoginCallbacks([this](TabId tab, const std::u16string& origin,
                                 const Rect& field) { flows_.OnLoginFieldFocused(tab, origin, field); },
                          [this](TabId) { flows_.CloseSuggestions(); },
                          [this](TabId tab, const std::u16string& site, const std::u16string& user,
                                 const std::u16string& password) { flows_.OfferToSave(tab, site, user, password); });
  ConnectPagePrompts();
  host_.Blocker().enabled = settings_.adblockEnabled;
  // A private window or a scenario run reads the lists but leaves updating
  // them to the normal browser. The first check follows the first load, on
  // the stats timer.
  if (platform_.listFetcher != nullptr && KeepsSession(options_, paths_)) {
    listUpdater_ = std::make_unique<FilterListUpdater>(*platform_.listFetcher);
  }
  ApplyTheme(settings_.theme);
  shell_.UpdateLayout();
  shell.latestStats = platform_.sampleMemory();
  if (!content_.notice.empty()) shell.statusText = content_.notice;
}

void BrowserApp::ConnectPagePrompts() {
  host_.onPermissionRequested = [this](TabId tab, PermissionRequest request) {
    prompts_.OnPermissionRequested(tab, std::move(request));
  };
  host_.onCertificateError = [this](TabId tab, CertificateProblem problem) {
    prompts_.OnCertificateError(tab, std::move(problem));
  };
  host_.onSignInRequired = [this](TabId, const SignInRequest& request) { AnswerSignIn(platform_.dialogs, request); };
  host_.onNotification = [this](const PageNotification& notification) {
    if (platform_.showDesktopNotification && platform_.showDesktopNotification(notification)) return;
    prompts_.OnNotification(notification);
  };
  host_.onFullscreenRequested = [this](TabId tab, FullscreenRequest request) {
    fullscreen_.OnPageRequest(tab, std::move(request));
  };
}

bool BrowserApp::OnKey(ShortcutKey key, KeyModifiers modifiers) {
  flows_.CloseSuggestions();
  if (key == ShortcutKey::Escape && !modifiers.ctrl && !modifiers.shift && !modifiers.alt) {
    // Escape leaves a page's fullscreen first, then refuses the question
    // on screen, and only then stops a load.
    if (fullscreen_.OnEscape()) return true;
    if (prompts_.Card()) {
      prompts_.OnButton(PromptButton::Refuse);
      return true;
    }
  }
  return commands_.OnKey(key, modifiers);
}

void BrowserApp::OnTitleOrUrlChanged(TabId id, const std::u16string& title, const std::u16string& url) {
  if (!url.empty()) {
    flows_.CloseSuggestions();  // the field belonged to the page before
    pageTools_.OnSourceChanged(id, url);
    prompts_.OnPageChanged(id, url);
  }
  state_.SetTabTitleAndUrl(id, title, url);
  SaveSession();
  platform_.window.Invalidate();
}

void BrowserApp::StructureChanged() {
  SaveSession();
  platform_.window.Invalidate();
}

bool BrowserApp::Confirm(const std::u16string& question) {
  return platform_.dialogs.AskYesNo(texts::kProductName, question);
}

void BrowserApp::GoToTab(TabId id) {
  shell_.State().selection.clear();
  ApplyLifecycle(state_.GoToTab(id, platform_.clock()));
  platform_.window.Invalidate();
}

void BrowserApp::ApplyLifecycle(const LifecycleActions& actions) {
  host_.ApplyLifecycle(actions);
  fullscreen_.OnTabsChanged();
  FocusIfShownChanged();
  pageTools_.Refresh();
  prompts_.Refresh();
}

void BrowserApp::FocusShownPage() {
  platform_.window.FocusMainWindow();
  const Space* space = state_.ActiveSpace();
  focusedTab_ = space && space->activeTabId ? *space->activeTabId : 0;
  if (focusedTab_ != 0) host_.FocusTab(focusedTab_);
}

void BrowserApp::FocusIfShownChanged() {
  const Space* space = state_.ActiveSpace();
  const TabId shown = space && space->activeTabId ? *space->activeTabId : 0;
  if (shown != 0 && shown != focusedTab_) FocusShownPage();
}

void BrowserApp::SaveSession() {
  if (KeepsSession(options_, paths_) && !content_.sessionSavesBlocked) sessionChanged_ = true;
}

void BrowserApp::OnSaveTimer() {
  if (const auto result = sessionWriter_.TakeResult()) {
    if (!*result && !sessionSaveFailing_) {
      // The model still holds every change; the next save writes it all.
      shell_.State().statusText = texts::SessionNotSavedYet(FileErrorText(result->error));
      platform_.window.Invalidate();
    }
    sessionSaveFailing_ = !*result;
    // What the failed write carried is only in the model now: every tick
    // tries again until the disk takes it, changed or not.
    if (!*result) sessionChanged_ = true;
  }
  if (!sessionChanged_) return;
  sessionChanged_ = false;
  sessionWriter_.Post(FormatSessionText(state_, settings_));
}

PopupStats BrowserApp::CurrentPopupStats() {
  settingsPopup_.adblockLists = FormatAdblockLists(host_.Blocker().ListStatus());
  return MakePopupStats(shell_.State().latestStats, host_.BlockedCount());
}

void BrowserApp::UpdateFilterLists() {
  // Not before the first load has seeded the lists and their states.
  if (!listUpdater_ || host_.Blocker().ListStatus().empty()) return;
  lastListCheck_ = platform_.clock();
  const auto now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  listUpdater_->UpdateDue(paths_.userDataFolder, now(), now, [this, now] {
    host_.Blocker().LoadInBackground(paths_.userDataFolder, SystemListFolders(), now());
  });
}

void BrowserApp::ApplyTheme(Theme theme) {
  settings_.theme = theme;
  palette_ = MakePalette(theme);
  commandBar_.SetPalette(palette_);
  settingsPopup_.palette = palette_;
  platform_.settingsPopup.Repaint();
  flows_.ShowAgain();
  downloads_.Refresh();
  // The overlays are drawn with the main window and follow it.
  platform_.window.Invalidate();
}

void BrowserApp::OpenCommandBar(bool newTab) {
  commandBar_.Open(newTab, CommandBarInitialText(state_, newTab), shell_.ComputeContentRect());
}

void BrowserApp::OnCommandBarSubmit(const std::u16string& text, bool newTab) {
  const auto submission = SubmitAddress(state_, text, newTab, platform_.clock());
  if (!submission) return;
  if (submission->navigate) {
    host_.NavigateTab(*submission->navigate, submission->url);
  } else {
    host_.ApplyLifecycle(submission->actions);
  }
  // Space and PageDown scroll the page at once, and a field it focuses
  // gets the typing.
  FocusShownPage();
  pageTools_.Refresh();
  platform_.window.Invalidate();
}

void BrowserApp::OpenSettingsModal() {
  OpenSettingsPopup(settingsPopup_, settings_, CurrentPopupStats(),
                    [this](const AppSettings& next) { ApplySettings(next); });
  if (!platform_.settingsPopup.Show()) {
    settingsPopup_.apply = nullptr;
    CloseSettingsPopup(settingsPopup_);
  }
}

void BrowserApp::ApplySettings(const AppSettings& next) {
  const AppSettings before = settings_;
  settings_ = next;
  if (settings_.sidebarVisible) shell_.State().peeking = false;
  if (next.theme != before.theme) ApplyTheme(next.theme);
  if (next.ultraLightMode != before.ultraLightMode) {
    host_.SetUltraLightMode(next.ultraLightMode);
    if (host_.onStatus) {
      host_.onStatus(std::u16string(next.ultraLightMode ? texts::kUltraLightOn : texts::kUltraLightOff));
    }
  }
  if (next.adblockEnabled != before.adblockEnabled) host_.Blocker().enabled = next.adblockEnabled;
  SaveSession();
  shell_.UpdateLayout();
  platform_.window.Invalidate();
}

void BrowserApp::SetContentRect(const Rect& rect) {
  host_.SetContentRect({rect.left, rect.top, rect.right, rect.bottom});
  host_.LayoutWebViews();
  // The field the list hangs under has moved; the bar follows the content.
  flows_.CloseSuggestions();
  flows_.ShowAgain();
  commandBar_.Place(rect);  // only while it is visible
  pageTools_.Refresh();
  downloads_.Refresh();
  prompts_.Refresh();
}

void BrowserApp::Paint(Canvas& canvas, float width, float height) {
  const ShellState& shell = shell_.State();
  ChromeInput input{shell.selection, shell.hoveredTabId, shell.hoverKind,
                    shell.hoverId,   platform_.window.IsMaximized(), shell.peeking,
                    shell_.ScrollRequest()};
  MainWindowPaint paint{width, height, state_, settings_, palette_, input, HasWebViews()};
  input.loading = host_.LoadingTabs();
  for (const WebViewHost::CrashedPane& crashed : host_.CrashedPanes()) {
    const Rect& b = crashed.bounds;
    paint.crashedPanes.push_back({crashed.id, RectF{static_cast<float>(b.left), static_cast<float>(b.top),
                                                    static_cast<float>(b.right), static_cast<float>(b.bottom)}});
  }
  ScrollAreas drawn;
  PaintMainWindow(canvas, paint, shell_.State().hitRegions, &drawn);
  shell_.OnPainted(drawn);
}

void BrowserApp::OnStatsTimer() {
  shell_.State().latestStats = platform_.sampleMemory();
  if (settings_.hiddenPageBudgetEnabled) {
    host_.DiscardBeyondBudget(static_cast<std::size_t>(std::max(settings_.hiddenPageBudget, kMinHiddenPageBudget)));
  }
  if (platform_.readSystemMemory) {
    if (const std::optional<SystemMemory> memory = platform_.readSystemMemory()) {
      host_.RelieveMemoryPressure(*memory, settings_.memoryPressurePercent);
    }
  }
  if (settingsPopup_.open &&
      UpdatePopupStats(settingsPopup_, CurrentPopupStats())) {
    platform_.settingsPopup.Repaint();
  }
  privateWindows_.ReapExited();
  // Lists fall due four days after their last check; looking once an hour
  // is enough.
  constexpr SteadyNanos kHour = 3600LL * 1'000'000'000;
  if (lastListCheck_ == 0 || platform_.clock() - lastListCheck_ >= kHour) UpdateFilterLists();
}

void BrowserApp::Shutdown() {
  if (KeepsSession(options_, paths_) && !content_.sessionSavesBlocked) {
    sessionWriter_.Post(FormatSessionText(state_, settings_));
    sessionWriter_.Finish();
    // The window is closing: there is no status line left to say it in.
    if (const std::optional<FileResult> result = sessionWriter_.TakeResult(); result && !*result) {
      LogFailure("cannot save the session " + paths_.sessionPath + " at exit", result->error);
    }
  }
  flows_.SaveBeforeExit();
  host_.Shutdown();
}

}  // namespace zelm
