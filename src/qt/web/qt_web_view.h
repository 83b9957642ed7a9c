// One tab's page: a QWebEnginePage, a child of the main window, seen through
// the engine interface, and a QWebEngineView for it while it is shown. It
// only borrows the Qt objects (both belong to the window); once it is
// released, the page and its view may live on but raise nothing more, and
// once it is closed, calls on it do nothing or report nothing.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

#include "web/engine.h"

class QAuthenticator;
class QObject;
class QPoint;
class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace zelm {

class MessageBridge;
class ProfileStore;
class RequestFilter;

class QtWebPage final : public WebPage {
 public:
  // A hidden page of `profile` (one of `store`) under `parent`, with its
  // request filter, its message bridge and its settings.
  static std::unique_ptr<QtWebPage> Create(QWidget& parent, QWebEngineProfile& profile,
                                           std::shared_ptr<ProfileStore> store);
  ~QtWebPage() override;
  QtWebPage(const QtWebPage&) = delete;
  QtWebPage& operator=(const QtWebPage&) = delete;

  void SetEvents(PageEvents events) override { events_ = std::move(events); }
  void AddDocumentScript(std::u16string_view script, ScriptWorld world, ScriptFrames frames) override;
  void ExecuteScript(std::u16string_view script, ScriptWorld world) override;

  void Navigate(std::u16string_view url) override;
  std::u16string Url() const override;
  std::u16string Title() const override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  void GoBack() override;
  void GoForward() override;
  void Reload() override;
  void Stop() override;
  std::optional<std::string> SaveHistory() override;
  bool RestoreHistory(std::string_view saved) override;

  void SetVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void Focus() override;
  // Only a hidden page can be frozen or discarded.
  void Freeze(std::function<void(bool frozen)> done) override;
  void Thaw() override;
  bool IsAudible() const override;
  bool Discard() override;
  void RequestClose() override;
  // Deletes the page and its view through the event loop; once they are
  // gone, the heap they freed goes back to the system.
  void Close() override;

  void FindText(std::u16string_view text, bool backward, FindCompletion done) override;
  void SetZoomFactor(double factor) override;
  void Print(const PrintJob& job, FileCompletion done) override;
  void SavePage(const std::string& path, SavePageFormat format, FileCompletion done) override;

 private:
  QtWebPage(QWebEnginePage& page, RequestFilter& filter, MessageBridge& bridge, QWidget& parent,
            QWebEngineProfile& profile, std::shared_ptr<ProfileStore> store);

  // Deletes the view of a page being hidden or closed.
  void DropView();
  void FinishPrint(bool success);
  // Gives the view, if the page has one, the page's bounds.
  void PlaceView();

  // Stops every event of the page from reaching the browser.
  void Detach();
  // The page's state and load to the page events.
  void ConnectLoading(QWebEnginePage& page);
  // Permissions, fullscreen, certificates and sign-in to the page events.
  void ConnectPrompts(QWebEnginePage& page);
  // Downloads, and the complete-page saves among them.
  void ConnectDownloads(QWebEnginePage& page);
  // A site or a proxy (`proxyHost` not empty) asks for a user and a
  // password; the answer must be given before this returns.
  void AskSignIn(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost);
  // The page went to an address of a scheme no page shows.
  void AskExternalScheme(QWebEngineNavigationRequest& request);
  // Hands a finished file to the completion waiting for its path.
  void Finish(std::multimap<QString, FileCompletion>& pending, const QString& path, bool written);
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  // The page menu, with "open link in new tab" opening behind the page.
  void ShowPageMenu(const QPoint& at);
  // Calls a page event if it is set; by copy, as the handler may replace
  // the set or release this page.
  template <typename... Args>
  void Raise(const std::function<void(Args...)>& event, Args... args);

  // Only while the page is shown.
  QPointer<QWebEngineView> view_;
  QPointer<QWebEnginePage> page_;
  QPointer<RequestFilter> filter_;
  QPointer<MessageBridge> bridge_;
  // Where a new window's page goes: the same window and profile.
  QPointer<QWidget> parent_;
  QPointer<QWebEngineProfile> profile_;
  std::shared_ptr<ProfileStore> store_;
  // Receiver of the page's signals: deleting it cuts the connections and
  // drops events already queued for it.
  std::unique_ptr<QObject> relay_;
  // Expires with this object, so a handler may release the page.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  PageEvents events_;
  Rect bounds_;
  bool loading_ = false;
  QUrl mainFrameTarget_;  // where the page's own last navigation went
  // Files on their way, by path: the engine reports each by its path.
  std::multimap<QString, FileCompletion> pdfs_;
  std::multimap<QString, FileCompletion> saves_;
  // A print on paper: the printer lives until the view is done with it,
  // and a page hidden meanwhile keeps its view until then.
  std::shared_ptr<const PrinterChoice> printing_;
  FileCompletion printDone_;
  bool dropAfterPrint_ = false;
};

// The script world id QtWebEngine uses for `world`.
quint32 ScriptWorldId(ScriptWorld world);

}  // namespace zelm
