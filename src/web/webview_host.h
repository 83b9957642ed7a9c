// WebViewHost owns everything the browser holds of the web engine: the one
// shared environment and a page for every tab that has web content. It
// creates pages on demand, keeps them placed in the content area, carries
// out the lifecycle decisions of the browsing model, and reports page
// events through its callbacks. The model stays the
// authority on which tabs exist and what they show; the host reads it (tab
// lookups, the active space's split) and never changes it.
//
// Engine completions capture the host, so it must outlive the engine's
// pending work; the application keeps it for the whole process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/browser_state.h"
#include "web/ad_blocker.h"
#include "web/cosmetic_query.h"
#include "web/engine.h"
#include "web/memory_sampler.h"

namespace zelm {

struct PageMessage;

class WebViewHost {
 public:
  using StatusCallback = std::function<void(const std::u16string& text)>;
  using TitleOrUrlCallback =
      std::function<void(TabId id, const std::u16string& title, const std::u16string& url)>;
  // `origin` is the verified origin of the page that holds the focused
  // field, `field` its box in the web view.
  using AutofillRequestCallback = std::function<void(TabId id, const std::u16string& origin, const Rect& field)>;
  using LoginFieldBlurredCallback = std::function<void(TabId id)>;
  using LoginSubmittedCallback = std::function<void(TabId id, const std::u16string& site,
                                                    const std::u16string& user,
                                                    const std::u16string& password)>;

  WebViewHost(WebEngine& engine, BrowserState& model);
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // What the host reports, wired by the application.
  StatusCallback onStatus;
  TitleOrUrlCallback onTitleOrUrlChanged;
  AutofillRequestCallback onAutofillRequest;
  LoginFieldBlurredCallback onLoginFieldBlurred;
  LoginSubmittedCallback onLoginSubmitted;
  std::function<void()> onRepaint;  // the chrome must redraw the tab states (loading ones too)
  // A tab's page started a download; without a receiver the engine
  // refuses it.
  std::function<void(TabId id, std::unique_ptr<DownloadTransfer> transfer)> onDownloadRequested;
  // The user pressed a button or a key in a tab's page.
  std::function<void(TabId id)> onPageUserInput;
  // Questions the pages ask (page_events.h), with the tab asking. Without
  // a handler the answer is no: nothing is allowed or taken unasked.
  std::function<void(TabId, PermissionRequest)> onPermissionRequested;
  std::function<void(TabId, FullscreenRequest)> onFullscreenRequested;
  std::function<void(TabId, CertificateProblem)> onCertificateError;
  std::function<void(TabId, SignInRequest)> onSignInRequired;
  std::function<void(const PageNotification&)> onNotification;
  // Without a handler nothing is handed to another program.
  std::function<void(TabId, ExternalSchemeRequest)> onExternalSchemeRequested;
  // A tab's page asked for a new window; the request can only be opened
  // during the call.
  std::function<void(TabId opener, NewWindowRequest& request)> onNewWindow;
  // A tab's page asked to close (window.close()).
  std::function<void(TabId id)> onPageCloseRequested;
  // A tab's page asked to be printed (window.print()).
  std::function<void(TabId id)> onPagePrintRequested;
  // A tab's page started a download before it ever showed a document: the
  // tab holds nothing but the address that turned out to be a file.
  std::function<void(TabId id)> onDownloadLeftPageBlank;
  // A page's script dialog; without it every dialog is refused.
  std::function<ScriptDialogAnswer(TabId id, const ScriptDialog& dialog)> onScriptDialog;

  // Stores the values and reads the user block list from the data folder.
  void Initialize(WindowHandle parent, std::string dataFolder, bool ultraLight,
                  StatusCallback status, bool isPrivate);
  void SetLoginCallbacks(AutofillRequestCallback autofill, LoginFieldBlurredCallback blurred,
                         LoginSubmittedCallback submitted);
  // Where the tab's page is in the parent window; nullopt when it has
  // none or it is not shown.
  std::optional<Rect> ShownBoundsOf(TabId id) const;
  // Written by the shell's layout: the area the pages share.
  void SetContentRect(const Rect& rect);
  void SetUltraLightMode(bool on) { ultraLightMode_ = on; }
  // The blocker the requests of every page go through, and how many it
  // kept off the network.
  AdBlocker& Blocker() { return adBlocker_; }
  std::uint64_t BlockedCount() const { return blockedCount_; }
  bool HasPage(TabId id) const { return entries_.contains(id); }
  std::size_t PageCount() const { return entries_.size(); }
  // Pages on their way: the environment or a page is still being made.
  bool PagesPending() const { return environmentPending_ || !creating_.empty(); }
  // Pages not yet where they were sent: on their way, loading, or opened
  // with their first load not yet ended (a busy engine takes seconds to
  // begin one).
  bool PagesSettling() const;
  // Tabs whose page is loading, and the shown panes whose page crashed
  // (the chrome draws their card there).
  std::vector<TabId> LoadingTabs() const;
  struct CrashedPane {
    TabId id = 0;
    Rect bounds;
  };
  std::vector<CrashedPane> CrashedPanes() const;

  // Runs `continuation` once the shared environment exists.
  void EnsureEnvironment(std::function<void()> continuation);

  // Tab lifecycle.
  void ApplyLifecycle(const LifecycleActions& actions);
  // The lifecycle timer: runs the idle rule and applies it when it chose a
  // tab to sleep or unload. True when something was applied.
  bool LifecycleTick(SteadyNanos now, const LifecycleSettings& settings);
  void WakeTab(TabId id, const std::u16string& url);
  // Discarding a hidden page ends its share of a renderer and keeps its
  // history, scroll place and form text for when it is shown again. Spared
  // are the tabs the user keeps active, pages playing sound, pages hidden
  // while a field the user typed into still had the focus, and pages whose
  // first load has not ended.
  //
  // When the machine is short of memory (less than `thresholdPercent` % of
  // its total available), discards the hidden page used least recently.
  // One page per call: the memory takes a moment to come back, and the
  // next reading tells whether another must go. True when one went.
  bool RelieveMemoryPressure(const SystemMemory& memory, std::int32_t thresholdPercent);
  // While more than `budget` hidden tabs hold a live page, discards the
  // least recently used of them; the ids discarded, in that order.
  std::vector<TabId> DiscardBeyondBudget(std::size_t budget);
  void LightSleepTab(TabId id);
  void UnloadTab(TabId id);
  // Places the shown pages in the content area: the active space's split
  // side by side or stacked, else the one shown page filling it.
  void LayoutWebViews();
  // The tab whose page fills the content area alone (0: none); the other
  // panes on screen are hidden meanwhile and come back as they were.
  void SetFullscreenTab(TabId id);

  // Gives the tab a page the engine already made and set loading (a new
  // window's page); false when the tab has one or the page is null.
  bool AdoptWebView(TabId id, std::unique_ptr<WebPage> page);
  // The tab's renderer died and it has not been reloaded since.
  bool IsCrashed(TabId id) const;
  // Asks the tab's page whether it may close (onPageCloseRequested follows
  // when it may); false when it has no live page to ask.
  bool RequestPageClose(TabId id);

  void NavigateTab(TabId id, const std::u16string& url);
  void GoBack(TabId id);
  void GoForward(TabId id);
  // Also brings back a crashed page.
  void Reload(TabId id);
  // Stops the tab's load; false when it was not loading (or has no page).
  bool StopLoading(TabId id);
  bool IsLoading(TabId id) const;
  // How far the tab's load has got, 0 to 100.
  std::int32_t LoadPercent(TabId id) const;
  // Gives the keyboard to the tab's page; a page still being made gets it
  // once it exists, if it is shown then.
  void FocusTab(TabId id);
  // The page tools: false when the tab has no page (the completion is then
  // never called).
  bool FindInTab(TabId id, std::u16string_view text, bool backward, FindCompletion done);
  bool SetTabZoom(TabId id, double factor);
  bool PrintTab(TabId id, const PrintJob& job, FileCompletion done);
  bool SaveTabPage(TabId id, const std::string& path, SavePageFormat format, FileCompletion done);
  // Runs `script` in the browser's isolated world of the tab's page, only if
  // that page still has `origin` when the script runs. False when the tab
  // has no web view.
  bool ExecuteScriptForOrigin(TabId id, std::u16string_view origin, std::u16string_view script);
  void Shutdown();

 private:
  void Status(const std::u16string& text) const;
  void OnEnvironmentCreated(std::unique_ptr<WebEnvironment> created);
  void FailEnvironment();
  // The address a web view is given for the tab's URL (ultra-light mode
  // rewrites some).
  std::u16string PageTarget(const std::u16string& url) const;
  void CreatePageForTab(TabId id, const std::u16string& url, std::uint64_t wake);
  void OnPageCreated(TabId id, const std::u16string& target, std::uint64_t wake, std::unique_ptr<WebPage> page);
  // Makes `page` the tab's page, placed and shown as the model says, with
  // its scripts and events.
  WebPage& Install(TabId id, std::unique_ptr<WebPage> page);
  // Hands the keyboard to the tab's new page if it was asked for while the
  // page was being made and the tab is still shown.
  void GiveWaitingFocus(TabId id);
  void OnSuspendCompleted(TabId id, bool suspended);
  WebPage* PageOf(TabId id);
  // The hidden pages that may be discarded, least recently used first.
  std::vector<TabId> DiscardCandidates() const;
  std::size_t HiddenLivePages() const;
  // False when the engine keeps the page.
  bool DiscardPage(TabId id);

  // Scripts and events of a new page.
  void ConfigurePage(TabId id, WebPage& page);
  void AddPageStateEvents(TabId id, PageEvents& events);
  void AddWindowEvents(TabId id, PageEvents& events);
  void OnNewWindowRequested(TabId opener, NewWindowRequest& request);
  void OnRenderProcessGone(TabId id);
  // Brings back the page the tab had when it was unloaded, or navigates to
  // `target` when there is none to bring back.
  void OpenPage(TabId id, WebPage& page, const std::u16string& target);
  void AddPromptEvents(TabId id, PageEvents& events);
  void OnUrlChanged(TabId id, const std::u16string& url) const;
  void OnTitleChanged(TabId id, const std::u16string& title) const;
  void OnLoadFinished(TabId id, bool ok);
  void OnLoadProgress(TabId id, bool loading, std::int32_t percent);
  void OnWebMessage(TabId id, const WebMessage& message);
  void OnRequest(WebRequest& request);
  // What a frame's element-hiding script asked (cosmetic_query.h);
  // nullopt for anything else.
  std::optional<std::string> AnswerCosmeticQuestion(std::u16string_view url) const;
  void AddDownloadEvents(TabId id, PageEvents& events);

  struct Entry {
    std::unique_ptr<WebPage> page;
    bool suspended = false;  // frozen: thawed before it is asked to close
    bool discarded = false;  // its renderer was ended to give memory back
    bool visible = false;
    Rect bounds;  // last placed, in the parent window
    bool loading = false;
    bool firstLoadPending = false;  // opened; its first load has not ended
    bool showedDocument = false;    // a load of it has succeeded
    std::int32_t loadPercent = 0;
    // The renderer died: the page stays hidden, the chrome shows the crash
    // card in its place, until the tab is reloaded.
    bool crashed = false;
    // Hidden with the focus in a field the user had typed into.
    bool typing = false;
  };
  static void Place(Entry& entry, const Rect& bounds);

  WebEngine& engine_;
  BrowserState& model_;
  WindowHandle parentWindow_ = nullptr;
  std::string userDataFolder_;
  Rect contentRect_;
  bool ultraLightMode_ = true;
  bool privateMode_ = false;
  bool environmentPending_ = false;
  std::uint64_t blockedCount_ = 0;
  AdBlocker adBlocker_;
  // The secret of this process's element-hiding questions.
  std::u16string cosmeticToken_ = NewCosmeticToken();
  std::unique_ptr<WebEnvironment> environment_;
  std::vector<std::function<void()>> pendingContinuations_;
  std::unordered_map<TabId, Entry> entries_;
  // Tabs whose page is on its way (waiting for the environment or for the
  // engine), each with the number of its wake. Unloading a tab removes its
  // mark, so a creation that finishes later knows it is stale.
  std::unordered_map<TabId, std::uint64_t> creating_;
  // The pages of unloaded tabs as the user left them: the engine's history
  // with each entry's state, and the address the tab's URL gave at that
  // moment. A wake to the same address restores it; held in memory only, so
  // private windows keep it too.
  struct SavedPage {
    std::string history;
    std::u16string url;
  };
  std::unordered_map<TabId, SavedPage> savedPages_;
  std::uint64_t wakeCount_ = 0;
  TabId focusWhenCreated_ = 0;
  TabId fullscreenTab_ = 0;
};

}  // namespace zelm
