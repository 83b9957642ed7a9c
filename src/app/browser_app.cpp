#include "app/browser_app.h"

#include "app/app_texts.h"
#include "app/main_window_paint.h"
#include "ui/notice_line.h"
#include "app/popup_stats.h"
#include "app/sign_in.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/utf.h"
#include "model/session_file.h"
#include "web/page_message.h"
#include "web/status_texts.h"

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
                   .search = [this](const std::u16string& text) { return SearchCommandBar(text); },
                   .onPickTab = [this](TabId id) { GoToTab(id); },
                   .onRunCommand = [this](ShellCommand command) { commands_.Run(command); }}),
      vault_(paths_.vaultPath),
      flows_(vault_, options_.isPrivate,
             {.dialogs = platform_.dialogs,
              .runPageScript = [this](TabId tab, std::u16string_view site,
                                      std::u16string_view script) { host_.ExecuteScriptForOrigin(tab, site, script); },
              .views = *this,
              .clock = platform_.clock,
              .viewBox = [this](TabId tab) { return host_.ShownBoundsOf(tab); },
              .contentBox = [this] { return shell_.ComputeContentRect(); },
              .pointer = platform_.pointer,
              .keptNotice =
                  [this](std::optional<std::u16string> text) {
                    if (text) {
                      notices_.Raise(kVaultNotice, {std::move(*text)});
                    } else {
                      notices_.Clear(kVaultNotice);
                    }
                  }}),
      pageTools_({.state = state_,
                  .host = host_,
                  .isPrivate = options_.isPrivate,
                  .downloadFolder = platform_.downloadFolder,
                  .status = [this](const std::u16string& text) { ShowStatus(text); },
                  .clock = platform_.clock,
                  .contentRect = [this] { return shell_.ComputeContentRect(); },
                  .structureChanged = [this] { StructureChanged(); },
                  .dialogs = &platform_.dialogs,
                  .downloads = &downloads_,
                  .saveFolder = [this] { return settings_.saveFolder; },
                  .rememberSaveFolder =
                      [this](const std::u16string& folder) {
                        if (folder == settings_.saveFolder) return;
                        settings_.saveFolder = folder;
                        SaveSession();
                      }}),
      downloads_({.folder = platform_.downloadFolder,
                  .status = [this](const std::u16string& text) { ShowStatus(text); },
                  .contentRect = [this] { return shell_.ComputeContentRect(); },
                  .restarting = [this](const std::u16string& url) { pageDownloads_.ExpectRestart(url); }}),
      activation_(platform_.clock),
      pageDownloads_(
          {.activation = activation_,
           .start = [this](std::unique_ptr<DownloadTransfer> transfer) { downloads_.Start(std::move(transfer)); },
           .ask =
               [this](TabId tab, const std::u16string& origin, std::function<void(bool)> answer) {
                 prompts_.OnManyDownloads(tab, {origin, std::move(answer)});
               },
           .hasPage = [this](TabId tab) { return host_.HasPage(tab); }}),
      externalLinks_({.activation = activation_,
                      .ask =
                          [this](TabId tab, const std::u16string& origin, const std::u16string& url,
                                 std::function<void(bool)> answer) {
                            prompts_.OnExternalLink(tab, {origin, url, std::move(answer)});
                          },
                      .hasPage = [this](TabId tab) { return host_.HasPage(tab); }}),
      prompts_({.state = state_,
                .host = host_,
                .changed = [this] { platform_.window.Invalidate(); },
                .certificatePassed =
                    [this](const std::u16string& url) {
                      security_.OnCertificatePassed(url);
                      platform_.window.Invalidate();
                    },
                .clock = platform_.clock}),
      fullscreen_({.window = platform_.window,
                   .shell = shell_,
                   .host = host_,
                   .changed =
                       [this](bool pageFullscreen) {
                         pageTools_.SetHidden(pageFullscreen);
                         prompts_.SetHidden(pageFullscreen);
                         if (pageFullscreen) flows_.CloseSuggestions();
                       },
                   .clock = platform_.clock,
                   .tabUrl = [this](TabId tab) { return TabUrl(tab); }}),
      pageWindows_({.state = state_,
                    .host = host_,
                    .clock = platform_.clock,
                    .applyLifecycle = [this](const LifecycleActions& actions) { ApplyLifecycle(actions); },
                    .closeTab = [this](TabId tab) { shell_.CloseTab(tab); },
                    .structureChanged = [this] { StructureChanged(); },
                    .dialogs = platform_.dialogs}),
      notices_(platform_.clock,
               {.changed = [this] { OnNoticesChanged(); },
                .shown =
                    [](std::string_view key, const std::u16string& text) {
                      LogNote("notice [" + std::string(key) + "]: " + Utf16ToUtf8(text, UtfRule::Strict));
                    },
                .ended = [](std::string_view key) { LogNote("notice ended [" + std::string(key) + "]"); }}),
      sessionWriter_([path = paths_.sessionPath](const std::string& text) { return WriteSessionText(path, text); },
                     std::chrono::milliseconds(kSessionSaveIntervalMs)) {
  shell_.onNoticeClick = [this](HitKind kind, std::uint64_t id) { OnNoticeClicked(kind, id); };
}

BrowserApp::~BrowserApp() = default;

void BrowserApp::Start() {
  content_ = FillModelForLaunch(options_, paths_, state_, settings_, platform_.clock());
  ShellState& shell = shell_.State();
  shell.scenarioSpaceId = content_.scenarioSpaceId;
  shell.benchmarkTabIds = content_.benchmarkTabIds;
  shell.privateScenarioTabId = content_.privateScenarioTabId;

  host_.Initialize(
      platform_.parent, paths_.userDataFolder, settings_.ultraLightMode,
      [this](const std::u16string& text) { OnEngineStatus(text); }, options_.isPrivate);
  // Only the browser that keeps the data folder seeds its lists there from
  // the system's copies; private windows and scenario runs read what is
  // there and write nothing.
  host_.Blocker().LoadInBackground(paths_.userDataFolder,
                                   KeepsSession(options_, paths_) ? SystemListFolders() : std::vector<std::string>{},
                                   static_cast<std::int64_t>(std::time(nullptr)));
  host_.onTitleOrUrlChanged = [this](TabId id, const std::u16string& title, const std::u16string& url) {
    OnTitleOrUrlChanged(id, title, url);
  };
  host_.onDownloadRequested = [this](TabId tab, std::unique_ptr<DownloadTransfer> transfer) {
    pageDownloads_.OnDownload(tab, TabUrl(tab), std::move(transfer));
  };
  pageWindows_.Attach();
  host_.onRepaint = [this] {
    platform_.window.Invalidate();
    pageTools_.Refresh();  // a load started, moved on or ended
  };
  host_.onPagePrintRequested = [this](TabId tab) { pageTools_.OnPagePrintRequested(tab); };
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
  // The tab the active space showed when the browser ended loads again; the
  // other tabs wait unloaded until they are chosen.
  if (const Space* space = state_.ActiveSpace(); space && space->activeTabId) {
    ApplyLifecycle(state_.ActivateTab(*space->activeTabId, platform_.clock()));
  }
  shell.latestStats = platform_.sampleMemory();
  RaiseSessionNotices();
}

void BrowserApp::OnEngineStatus(const std::u16string& text) {
  // The engine's other reports (a page loaded, a tab asleep, woken or
  // unloaded) come with every load and click and repeat what the chrome
  // draws already: the tabs' state marks, the settings popup's counts.
  // Its failures are news.
  if (text == texts::kEnvironmentFailed) {
    notices_.Raise(kEngineNotice, {std::u16string(texts::kEngineNotStarted)});
  } else if (text == texts::kPageFailed) {
    ShowStatus(std::u16string(texts::kPageNotMade));
  }
}

void BrowserApp::RaiseSessionNotices() {
  if (content_.notice.empty()) return;
  Notice notice{content_.notice};
  if (!content_.keptSessionCopy.empty()) {
    notice.action =
        NoticeAction{std::u16string(texts::kOpenFolder), [this, folder = ParentFolder(content_.keptSessionCopy)] {
                       if (noticeView_) noticeView_->OpenFolder(folder);
                     }};
  }
  notices_.Raise(kSessionKeptNotice, std::move(notice));
}

void BrowserApp::OnNoticesChanged() {
  const std::size_t rows = notices_.Visible().size();
  if (rows != shell_.State().noticeRows) {
    shell_.State().noticeRows = rows;
    shell_.UpdateLayout();
  }
  if (noticeView_) noticeView_->Announce(notices_.AccessibleText());
  platform_.window.Invalidate();
}

void BrowserApp::OnNoticeClicked(HitKind kind, std::uint64_t id) {
  if (kind == HitKind::HitNoticeClose) notices_.Close(id);
  if (kind == HitKind::HitNoticeAction) notices_.RunAction(id);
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
  host_.onPageUserInput = [this](TabId tab) {
    activation_.OnUserInput(tab);
    activation_.Forget([this](TabId other) { return !host_.HasPage(other); });
  };
  host_.onExternalSchemeRequested = [this](TabId tab, ExternalSchemeRequest request) {
    externalLinks_.OnRequest(tab, TabUrl(tab), std::move(request));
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

std::u16string BrowserApp::TabUrl(TabId tab) const {
  const Tab* found = state_.FindTab(tab);
  return found ? found->url : std::u16string();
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
  if (!KeepsSession(options_, paths_) || content_.sessionSavesBlocked) return;
  sessionChanged_ = true;
  savedForExit_ = false;
  // A change after a quiet second goes to the writer at once: waiting for
  // the tick would leave it to a timer that a busy start (the engine
  // coming up for the first page) delays by seconds. Later changes within
  // the second wait for the tick, and the writer spaces the writes.
  const SteadyNanos now = platform_.clock();
  if (!lastSessionPost_ || now - *lastSessionPost_ >= SteadyNanos{kSessionSaveIntervalMs} * 1'000'000) PostSession();
}

void BrowserApp::PostSession() {
  sessionChanged_ = false;
  lastSessionPost_ = platform_.clock();
  sessionWriter_.Post(FormatSessionText(state_, settings_));
}

void BrowserApp::OnSaveTimer() {
  if (const auto result = sessionWriter_.TakeResult()) {
    if (*result) {
      notices_.Clear(kSessionSaveNotice);
    } else {
      // The model still holds every change; the next save writes it all.
      notices_.Raise(kSessionSaveNotice,
                     {texts::SessionSaveRetrying(FileErrorText(result->error)),
                      NoticeAction{std::u16string(texts::kSaveSessionCopy), [this] { SaveSessionCopy(); }}});
      // What the failed write carried is only in the model now: every tick
      // tries again until the disk takes it, changed or not.
      sessionChanged_ = true;
    }
  }
  if (sessionChanged_) PostSession();
}

bool BrowserApp::SaveSessionCopy() {
  const std::optional<std::string> path = platform_.dialogs.ChooseFileToSave(
      texts::kSaveSessionCopyCaption,
      JoinPath(platform_.downloadFolder, Utf16ToUtf8(texts::kSessionCopyFileName, UtfRule::Strict)));
  if (!path) return false;
  if (const FileResult written = WriteSessionCopy(*path, FormatSessionText(state_, settings_)); !written) {
    platform_.dialogs.ShowMessage(texts::kProductName, texts::SessionCopyNotSaved(FileErrorText(written.error)),
                                  MessageIcon::Error);
    return false;
  }
  ShowStatus(texts::SessionCopySaved(Utf8ToUtf16(*path, UtfRule::Lenient)));
  return true;
}

PopupStats BrowserApp::CurrentPopupStats() {
  static const std::map<std::string, ListUpdateFailure> kNoFailures;
  settingsPopup_.adblockLists =
      FormatAdblockLists(host_.Blocker().ListStatus(), listUpdater_ ? listUpdater_->Failures() : kNoFailures,
                         static_cast<std::int64_t>(std::time(nullptr)));
  return MakePopupStats(shell_.State().latestStats, host_.BlockedCount());
}

void BrowserApp::SyncFilterListNotices() {
  // A list named with a plain http address is not used at all, and a
  // download that is not a list (or cannot be written) leaves the old copy
  // in use: both say so until the cause is gone. A list server out of
  // reach only shows in the settings popup: the list in use stays good.
  std::vector<std::pair<std::string, std::u16string>> wanted;
  for (const FilterListStatus& list : host_.Blocker().ListStatus()) {
    if (list.refused) wanted.emplace_back("filter-list-refused/" + list.name, FilterListRefusedNotice(list));
  }
  if (listUpdater_) {
    for (const auto& [name, failure] : listUpdater_->Failures()) {
      if (ListUpdateFailureIsNews(failure)) {
        wanted.emplace_back("filter-list-update/" + name, FilterListUpdateNotice(name, failure));
      }
    }
  }
  for (const std::string& key : filterListNotices_) {
    if (std::none_of(wanted.begin(), wanted.end(), [&key](const auto& w) { return w.first == key; })) {
      notices_.Clear(key);
    }
  }
  filterListNotices_.clear();
  for (auto& [key, text] : wanted) {
    notices_.Raise(key, {std::move(text)});
    filterListNotices_.push_back(std::move(key));
  }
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

CommandBarList BrowserApp::SearchCommandBar(const std::u16string& text) const {
  const Space* space = state_.ActiveSpace();
  const TabId shown = space && space->activeTabId ? *space->activeTabId : 0;
  return MergeCommandBarRows(SearchCommands(AvailableCommands(state_, settings_, options_.isPrivate), text),
                             SearchTabs(state_, text, shown), text);
}

void BrowserApp::LockVault() {
  flows_.LockNow();
  ShowStatus(std::u16string(texts::kVaultLocked));
}

void BrowserApp::OpenCommandBar(bool newTab) {
  commandBar_.Open(newTab, CommandBarInitialText(state_, newTab), shell_.ComputeContentRect());
  platform_.window.Invalidate();  // the field shows the whole address while it is edited
}

void BrowserApp::OnCommandBarSubmit(const std::u16string& text, bool newTab) {
  const auto submission = SubmitAddress(state_, text, newTab, platform_.clock());
  if (!submission) return;
  // Saved before the page is made: making the first one starts the engine,
  // which holds this thread for a while.
  SaveSession();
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
    ShowStatus(std::u16string(next.ultraLightMode ? texts::kUltraLightOn : texts::kUltraLightOff));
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
  const Space* space = state_.ActiveSpace();
  if (const Tab* shown = space && space->activeTabId ? state_.FindTab(*space->activeTabId) : nullptr) {
    input.addressWarning = security_.WarningFor(shown->url);
  }
  input.addressEditing = commandBar_.Visible() && !commandBar_.NewTabMode();
  // A page in fullscreen covers the line; its notices come back with the window.
  if (!shell.contentFullscreen) {
    for (const Notices::Entry* entry : notices_.Visible()) {
      paint.notices.push_back(
          {entry->id, entry->notice.text,
           entry->notice.action ? std::u16string_view(entry->notice.action->label) : std::u16string_view()});
    }
  }
  for (const WebViewHost::CrashedPane& crashed : host_.CrashedPanes()) {
    const Rect& b = crashed.bounds;
    paint.crashedPanes.push_back({crashed.id, RectF{static_cast<float>(b.left), static_cast<float>(b.top),
                                                    static_cast<float>(b.right), static_cast<float>(b.bottom)}});
  }
  ScrollAreas drawn;
  PaintMainWindow(canvas, paint, shell_.State().hitRegions, &drawn);
  shell_.OnPainted(drawn);
  if (noticeView_) {
    const std::optional<std::u16string_view> status = notices_.Status();
    if (status && !shell.contentFullscreen) {
      noticeView_->ShowStatus(StatusBubbleRect(canvas, *status, shell_.ComputeContentRect()), std::u16string(*status));
    } else {
      noticeView_->HideStatus();
    }
  }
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
  SyncFilterListNotices();
  // Lists fall due four days after their last check; looking once an hour
  // is enough.
  constexpr SteadyNanos kHour = 3600LL * 1'000'000'000;
  if (lastListCheck_ == 0 || platform_.clock() - lastListCheck_ >= kHour) UpdateFilterLists();
}

FileResult BrowserApp::WriteSessionBeforeExit() {
  if (savedForExit_ || !KeepsSession(options_, paths_) || content_.sessionSavesBlocked) return {};
  const FileResult session = sessionWriter_.WriteNow(FormatSessionText(state_, settings_));
  sessionChanged_ = false;
  savedForExit_ = static_cast<bool>(session);
  if (!session) LogFailure("cannot save the session " + paths_.sessionPath + " at exit", session.error);
  return session;
}

FileResult BrowserApp::SaveBeforeExit() {
  const FileResult session = WriteSessionBeforeExit();
  flows_.SaveUnattended();
  return session;
}

bool BrowserApp::ConfirmClose() {
  for (;;) {
    const FileResult saved = WriteSessionBeforeExit();
    if (saved) break;
    // The window is still there to ask in: this run's changes are only in
    // memory, and quitting loses them.
    const int choice =
        platform_.dialogs.AskChoice(texts::kProductName, texts::SessionUnsavedAtClose(FileErrorText(saved.error)),
                                    {std::u16string(texts::kSaveSessionCopy), std::u16string(texts::kQuitWithoutSaving),
                                     std::u16string(texts::kKeepWindowOpen)},
                                    2);
    if (choice == 1) break;
    if (choice != 0) return false;
    if (SaveSessionCopy()) break;
  }
  // Logins only memory holds get their last try, and the user hears when
  // it fails.
  flows_.SaveBeforeExit();
  return true;
}

void BrowserApp::Shutdown() {
  static_cast<void>(SaveBeforeExit());  // a failure is logged
  sessionWriter_.Finish();
  host_.Shutdown();
}

}  // namespace zelm
