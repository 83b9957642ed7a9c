#include "qt/web/qt_web_view.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStringView>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

#include "qt/web/message_bridge.h"
#include "qt/web/request_filter.h"

namespace zelm {
namespace {

QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

}  // namespace

quint32 ScriptWorldId(ScriptWorld world) {
  return world == ScriptWorld::Page ? QWebEngineScript::MainWorld
                                    : QWebEngineScript::ApplicationWorld;
}

QtWebView::QtWebView(QWebEngineView& view, QWebEnginePage& page, RequestFilter& filter,
                     MessageBridge& bridge)
    : view_(&view), page_(&page), filter_(&filter), bridge_(&bridge),
      relay_(std::make_unique<QObject>()) {
  // Queued: no handler may run inside the call that caused its event,
  // whatever the engine reports synchronously.
  QObject::connect(&page, &QWebEnginePage::urlChanged, relay_.get(),
                   [this] { Raise(sourceHandlers_); }, Qt::QueuedConnection);
  QObject::connect(&page, &QWebEnginePage::titleChanged, relay_.get(),
                   [this] { Raise(titleHandlers_); }, Qt::QueuedConnection);
  // One completion per navigation. loadFinished alone is not enough: the
  // error page shown for a failed navigation can finish as a success.
  QObject::connect(
      &page, &QWebEnginePage::loadingChanged, relay_.get(),
      [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
        // An error page's own load follows the failure already reported.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && info.isErrorPage()) return;
        bool success = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        Raise(navigationHandlers_, success);
      },
      Qt::QueuedConnection);
  // The loading line follows the load: started, how far, ended however it
  // ended (a late progress report after the end changes nothing).
  QObject::connect(
      &page, &QWebEnginePage::loadingChanged, relay_.get(),
      [this](const QWebEngineLoadingInfo& info) {
        loading_ = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        std::int32_t percent = loading_ ? 0 : 100;
        Raise(progressHandlers_, loading_, percent);
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::loadProgress, relay_.get(),
      [this](int progress) {
        if (!loading_) return;
        std::int32_t percent = progress;
        bool loading = true;
        Raise(progressHandlers_, loading, percent);
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::pdfPrintingFinished, relay_.get(),
      [this](const QString& filePath, bool success) { Finish(pdfs_, filePath, success); }, Qt::QueuedConnection);
  // A complete page is written as a download the engine accepts by itself.
  QObject::connect(page.profile(), &QWebEngineProfile::downloadRequested, relay_.get(),
                   [this](QWebEngineDownloadRequest* download) {
                     if (!download || download->page() != page_ || !download->isSavePageDownload()) return;
                     const QString path =
                         QDir(download->downloadDirectory()).filePath(download->downloadFileName());
                     QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, relay_.get(),
                                      [this, download, path] {
                                        if (!download->isFinished()) return;
                                        Finish(saves_, path, download->state() ==
                                                                 QWebEngineDownloadRequest::DownloadCompleted);
                                      });
                   });
  filter.SetSink([this](WebResourceRequest& request) { Raise(resourceHandlers_, request); });
  bridge.SetSink([this](const WebMessage& message) { Raise(messageHandlers_, message); });
}

QtWebView::~QtWebView() { Detach(); }

void QtWebView::Detach() {
  relay_.reset();
  if (filter_) filter_->SetSink({});
  if (bridge_) bridge_->SetSink({});
}

template <typename Handler, typename... Args>
void QtWebView::Raise(const std::vector<Handler>& handlers, Args&... args) {
  const std::weak_ptr<const bool> alive = alive_;
  // By index and by copy: a handler may add handlers, or release this view.
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    Handler handler = handlers[i];
    handler(*this, args...);
    if (alive.expired()) return;
  }
}

void QtWebView::AddWebResourceRequestedFilter(std::u16string_view uriPattern, WebResourceContext) {
  if (filter_) filter_->AddPattern(std::u16string(uriPattern));
}

void QtWebView::AddScriptToExecuteOnDocumentCreated(std::u16string_view script, ScriptWorld world) {
  if (!page_) return;
  QWebEngineScript documentScript;
  documentScript.setSourceCode(ToQString(script));
  documentScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  documentScript.setWorldId(ScriptWorldId(world));
  documentScript.setRunsOnSubFrames(false);
  page_->scripts().insert(documentScript);
}

void QtWebView::AddWebResourceRequestedHandler(WebResourceRequestedHandler handler) {
  resourceHandlers_.push_back(std::move(handler));
}

void QtWebView::AddWebMessageReceivedHandler(WebMessageHandler handler) {
  messageHandlers_.push_back(std::move(handler));
}

void QtWebView::AddNavigationCompletedHandler(NavigationCompletedHandler handler) {
  navigationHandlers_.push_back(std::move(handler));
}

void QtWebView::AddDocumentTitleChangedHandler(SenderHandler handler) {
  titleHandlers_.push_back(std::move(handler));
}

void QtWebView::AddSourceChangedHandler(SenderHandler handler) {
  sourceHandlers_.push_back(std::move(handler));
}

void QtWebView::SetPageEvents(PageEvents events) { events_ = std::move(events); }

void QtWebView::AddLoadProgressHandler(LoadProgressHandler handler) {
  progressHandlers_.push_back(std::move(handler));
}

void QtWebView::Finish(std::multimap<QString, FileCompletion>& pending, const QString& path, bool written) {
  // Paths compare in their canonical form: the engine may report the
  // folder as it resolved it.
  const QString wanted = QFileInfo(path).absoluteFilePath();
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (QFileInfo(it->first).absoluteFilePath() != wanted) continue;
    FileCompletion done = std::move(it->second);
    pending.erase(it);
    if (done) done(written);
    return;
  }
}

void QtWebView::Navigate(std::u16string_view uri) {
  if (page_) page_->load(QUrl(ToQString(uri)));
}

std::optional<std::string> QtWebView::SaveHistory() {
  if (!page_) return std::nullopt;
  QByteArray saved;
  QDataStream stream(&saved, QIODevice::WriteOnly);
  stream << *page_->history();
  if (stream.status() != QDataStream::Ok) return std::nullopt;
  return saved.toStdString();
}

bool QtWebView::RestoreHistory(std::string_view saved) {
  if (!page_) return false;
  QDataStream stream(QByteArray(saved.data(), static_cast<qsizetype>(saved.size())));
  stream >> *page_->history();
  return stream.status() == QDataStream::Ok;
}

void QtWebView::ExecuteScript(std::u16string_view script, ScriptWorld world) {
  if (page_) page_->runJavaScript(ToQString(script), ScriptWorldId(world));
}

std::optional<std::u16string> QtWebView::Source() {
  if (!page_) return std::nullopt;
  return page_->url().toString(QUrl::FullyEncoded).toStdU16String();
}

std::optional<std::u16string> QtWebView::DocumentTitle() {
  if (!page_) return std::nullopt;
  return page_->title().toStdU16String();
}

std::optional<bool> QtWebView::CanGoBack() {
  if (!page_) return std::nullopt;
  return page_->history()->canGoBack();
}

void QtWebView::GoBack() {
  if (page_) page_->triggerAction(QWebEnginePage::Back);
}

std::optional<bool> QtWebView::CanGoForward() {
  if (!page_) return std::nullopt;
  return page_->history()->canGoForward();
}

void QtWebView::GoForward() {
  if (page_) page_->triggerAction(QWebEnginePage::Forward);
}

void QtWebView::Reload() {
  if (page_) page_->triggerAction(QWebEnginePage::Reload);
}

void QtWebView::Stop() {
  if (page_) page_->triggerAction(QWebEnginePage::Stop);
}

void QtWebView::FindText(std::u16string_view text, bool backward, FindCompletion done) {
  if (!page_) return;
  const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
  if (text.empty()) {
    page_->findText(QString(), flags);
    return;
  }
  // The answer comes later through the event loop; a view gone by then
  // drops it.
  const std::weak_ptr<const bool> alive = alive_;
  page_->findText(ToQString(text), flags, [alive, done = std::move(done)](const QWebEngineFindTextResult& result) {
    if (alive.expired() || !done) return;
    done(FindResult{result.activeMatch(), result.numberOfMatches()});
  });
}

void QtWebView::SetZoomFactor(double factor) {
  if (page_) page_->setZoomFactor(factor);
}

void QtWebView::PrintToPdf(const std::string& path, FileCompletion done) {
  if (!page_) return;
  const QString file = QString::fromStdString(path);
  pdfs_.emplace(file, std::move(done));
  page_->printToPdf(file);
}

void QtWebView::SaveCompletePage(const std::string& path, FileCompletion done) {
  if (!page_) return;
  const QString file = QString::fromStdString(path);
  saves_.emplace(file, std::move(done));
  page_->save(file, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

// QtWebEngine has no per-page switch for either: developer tools open only
// when the program asks for them (or starts with a remote debugging port),
// and it never draws a status bar. Off, the browser's setting, is already
// the engine's behaviour.
void QtWebView::SetAreDevToolsEnabled(bool) {}
void QtWebView::SetIsStatusBarEnabled(bool) {}

void QtWebView::SetAreDefaultContextMenusEnabled(bool enabled) {
  if (view_) view_->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void QtWebView::TrySuspend(std::function<void(bool suspended)> done) {
  // The engine refuses to freeze a visible page too, but with a warning.
  bool suspended = false;
  if (page_ && !page_->isVisible()) {
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    suspended = page_->lifecycleState() == QWebEnginePage::LifecycleState::Frozen;
  }
  if (done) QTimer::singleShot(0, [done = std::move(done), suspended] { done(suspended); });
}

bool QtWebView::Discard() {
  if (!page_ || page_->isVisible()) return false;
  page_->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
  return page_->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void QtWebView::Resume() {
  if (page_) page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

}  // namespace zelm
