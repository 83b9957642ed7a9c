// The page half of a controller: one QWebEnginePage seen through the
// engine interface. It only borrows the Qt objects (the page belongs to its
// view, the view to the window); once it is detached or destroyed, the page
// may live on but raises nothing more, and calls on a page that is gone do
// nothing or report nullopt.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "web/engine.h"

class QAuthenticator;
class QObject;
class QPoint;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineView;

namespace zelm {

class MessageBridge;
class RequestFilter;

class QtWebView final : public WebView, public WebViewSettings, public WebViewSuspension {
 public:
  QtWebView(QWebEngineView& view, QWebEnginePage& page, RequestFilter& filter,
            MessageBridge& bridge);
  ~QtWebView() override;
  QtWebView(const QtWebView&) = delete;
  QtWebView& operator=(const QtWebView&) = delete;

  // Stops every event of the page from reaching the handlers.
  void Detach();

  // Makes a controller whose page has adopted the request (its opener
  // kept); null when it cannot. Called during the engine's signal only.
  using PageOpener = std::function<std::unique_ptr<WebController>(QWebEngineNewWindowRequest& request)>;
  void SetPageOpener(PageOpener opener) { opener_ = std::move(opener); }

  WebViewSettings* Settings() override { return this; }
  WebViewProfileAccess* QueryProfileAccess() override { return nullptr; }
  WebViewMemoryTarget* QueryMemoryTarget() override { return nullptr; }
  WebViewSuspension* QuerySuspension() override { return this; }

  void AddWebResourceRequestedFilter(std::u16string_view uriPattern,
                                     WebResourceContext context) override;
  void AddScriptToExecuteOnDocumentCreated(std::u16string_view script, ScriptWorld world) override;

  void AddWebResourceRequestedHandler(WebResourceRequestedHandler handler) override;
  void AddWebMessageReceivedHandler(WebMessageHandler handler) override;
  void AddNavigationCompletedHandler(NavigationCompletedHandler handler) override;
  void AddDocumentTitleChangedHandler(SenderHandler handler) override;
  void AddSourceChangedHandler(SenderHandler handler) override;
  void AddLoadProgressHandler(LoadProgressHandler handler) override;
  void SetPageEvents(PageEvents events) override;

  void Navigate(std::u16string_view uri) override;
  std::optional<std::string> SaveHistory() override;
  bool RestoreHistory(std::string_view saved) override;
  void ExecuteScript(std::u16string_view script, ScriptWorld world) override;
  std::optional<std::u16string> Source() override;
  std::optional<std::u16string> DocumentTitle() override;
  std::optional<bool> CanGoBack() override;
  void GoBack() override;
  std::optional<bool> CanGoForward() override;
  void GoForward() override;
  void Reload() override;
  void Stop() override;
  void RequestClose() override;
  void FindText(std::u16string_view text, bool backward, FindCompletion done) override;
  void SetZoomFactor(double factor) override;
  void PrintToPdf(const std::string& path, FileCompletion done) override;
  void SaveCompletePage(const std::string& path, FileCompletion done) override;

  // WebViewSettings
  void SetAreDevToolsEnabled(bool enabled) override;
  void SetIsStatusBarEnabled(bool enabled) override;
  void SetAreDefaultContextMenusEnabled(bool enabled) override;

  // WebViewSuspension: only a hidden page can be frozen.
  void TrySuspend(std::function<void(bool suspended)> done) override;
  bool Discard() override;
  void Resume() override;

 private:
  // Permissions, fullscreen, certificates and sign-in to the page events.
  void ConnectPrompts(QWebEnginePage& page);
  // A site or a proxy (`proxyHost` not empty) asks for a user and a
  // password; the answer must be given before this returns.
  void AskSignIn(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost);
  // Hands a finished file to the completion waiting for its path.
  void Finish(std::multimap<QString, FileCompletion>& pending, const QString& path, bool written);
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  // The page menu, with "open link in new tab" opening behind the page.
  void ShowPageMenu(const QPoint& at);
  // Calls a page event if it is set and this view is still attached.
  template <typename... Args>
  void RaiseEvent(const std::function<void(Args...)>& event, Args... args);
  template <typename Handler, typename... Args>
  void Raise(const std::vector<Handler>& handlers, Args&... args);

  QPointer<QWebEngineView> view_;
  QPointer<QWebEnginePage> page_;
  QPointer<RequestFilter> filter_;
  QPointer<MessageBridge> bridge_;
  // Receiver of the page's signals: deleting it cuts the connections and
  // drops events already queued for it.
  std::unique_ptr<QObject> relay_;
  // Expires with this object, so a handler may release the controller.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  std::vector<WebResourceRequestedHandler> resourceHandlers_;
  std::vector<WebMessageHandler> messageHandlers_;
  std::vector<NavigationCompletedHandler> navigationHandlers_;
  std::vector<SenderHandler> titleHandlers_;
  std::vector<SenderHandler> sourceHandlers_;
  std::vector<LoadProgressHandler> progressHandlers_;
  PageEvents events_;
  PageOpener opener_;
  bool loading_ = false;
  QUrl mainFrameTarget_;  // where the page's own last navigation went
  // Files on their way, by path: the engine reports each by its path.
  std::multimap<QString, FileCompletion> pdfs_;
  std::multimap<QString, FileCompletion> saves_;
};

// The script world id QtWebEngine uses for `world`.
quint32 ScriptWorldId(ScriptWorld world);

}  // namespace zelm
