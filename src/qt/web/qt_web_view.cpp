#include "qt/web/qt_web_view.h"

#include <QAction>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QObject>
#include <QStringView>
#include <QAuthenticator>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

#include "qt/web/message_bridge.h"
#include "qt/web/qt_download.h"
#include "qt/web/request_filter.h"
#include "qt/web/script_dialog_page.h"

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
  // A complete page is written as a download the engine accepts by itself;
  // every other download of this page (a link, "Salvar link como", the
  // menu's "Salvar página") is the browser's to accept, here and now, or
  // the engine drops it.
  QObject::connect(page.profile(), &QWebEngineProfile::downloadRequested, relay_.get(),
                   [this](QWebEngineDownloadRequest* download) {
                     if (!download || download->page() != page_) return;
                     if (download->state() == QWebEngineDownloadRequest::DownloadRequested) {
                       if (events_.downloadRequested) {
                         events_.downloadRequested(std::make_unique<QtDownloadTransfer>(*download));
                       }
                       return;
                     }
                     if (!download->isSavePageDownload()) return;
                     const QString path =
                         QDir(download->downloadDirectory()).filePath(download->downloadFileName());
                     QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, relay_.get(),
                                      [this, download, path] {
                                        if (!download->isFinished()) return;
                                        Finish(saves_, path, download->state() ==
                                                                 QWebEngineDownloadRequest::DownloadCompleted);
                                      });
                   });
  ConnectPrompts(page);
  // Direct: the request exists only while the signal runs, and the new
  // page must adopt it then.
  QObject::connect(&page, &QWebEnginePage::newWindowRequested, relay_.get(),
                   [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); },
                   Qt::DirectConnection);
  QObject::connect(&page, &QWebEnginePage::windowCloseRequested, relay_.get(),
                   [this] { RaiseEvent(events_.closeRequested); }, Qt::QueuedConnection);
  QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, relay_.get(),
                   [this] { RaiseEvent(events_.renderProcessGone); }, Qt::QueuedConnection);
  QObject::connect(&view, &QWidget::customContextMenuRequested, relay_.get(),
                   [this](const QPoint& at) { ShowPageMenu(at); });
  if (auto* dialogs = dynamic_cast<ScriptDialogPage*>(&page)) {
    dialogs->SetSink([this](const ScriptDialog& dialog) {
      if (!events_.scriptDialog) return ScriptDialogAnswer{};
      const auto ask = events_.scriptDialog;  // the dialog's own event loop may replace the set
      return ask(dialog);
    });
  }
  filter.SetSink([this](WebResourceRequest& request) { Raise(resourceHandlers_, request); });
  bridge.SetSink([this](const WebMessage& message) { Raise(messageHandlers_, message); });
}

namespace {

std::optional<SitePermission> PermissionOf(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::Geolocation: return SitePermission::Geolocation;
    case QWebEnginePage::Notifications: return SitePermission::Notifications;
    case QWebEnginePage::MediaVideoCapture: return SitePermission::Camera;
    case QWebEnginePage::MediaAudioCapture: return SitePermission::Microphone;
    case QWebEnginePage::MediaAudioVideoCapture: return SitePermission::CameraAndMicrophone;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture: return SitePermission::ScreenCapture;
    case QWebEnginePage::MouseLock: return SitePermission::PointerLock;
  }
  return std::nullopt;
}

void AnswerSignIn(QAuthenticator* authenticator, const std::optional<SignInCredentials>& credentials) {
  if (!credentials) {
    // A null authenticator cancels: the engine shows the server's page.
    *authenticator = QAuthenticator();
    return;
  }
  authenticator->setUser(ToQString(credentials->user));
  authenticator->setPassword(ToQString(credentials->password));
}

}  // namespace

void QtWebView::ConnectPrompts(QWebEnginePage& page) {
  // Off by default in the engine, which then refuses the page itself; with
  // them on, the request reaches the browser and the user decides.
  page.settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  page.settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
  QObject::connect(
      &page, &QWebEnginePage::featurePermissionRequested, relay_.get(),
      [this](const QUrl& origin, QWebEnginePage::Feature feature) {
        const QPointer<QWebEnginePage> asking = page_;
        const auto answer = [asking, origin, feature](bool allowed) {
          if (asking) {
            asking->setFeaturePermission(origin, feature,
                                         allowed ? QWebEnginePage::PermissionGrantedByUser
                                                 : QWebEnginePage::PermissionDeniedByUser);
          }
        };
        const std::optional<SitePermission> permission = PermissionOf(feature);
        if (!permission || !events_.permissionRequested) return answer(false);
        events_.permissionRequested(
            {origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdU16String(),
             *permission, answer});
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::fullScreenRequested, relay_.get(),
      [this](QWebEngineFullScreenRequest request) {
        const QPointer<QWebEnginePage> asking = page_;
        FullscreenRequest event{request.toggleOn(),
                                [request](bool accepted) mutable {
                                  if (accepted) {
                                    request.accept();
                                  } else {
                                    request.reject();
                                  }
                                },
                                [asking] {
                                  if (asking) asking->triggerAction(QWebEnginePage::ExitFullScreen);
                                }};
        if (!events_.fullscreenRequested) return event.accept(false);
        events_.fullscreenRequested(std::move(event));
      },
      Qt::QueuedConnection);
  // The engine names no frame in a certificate error: it is the page's own
  // when it is for the address the page is going to.
  QObject::connect(&page, &QWebEnginePage::navigationRequested, relay_.get(),
                   [this](QWebEngineNavigationRequest& request) {
                     if (request.isMainFrame()) mainFrameTarget_ = request.url();
                   });
  QObject::connect(&page, &QWebEnginePage::certificateError, relay_.get(),
                   [this](const QWebEngineCertificateError& reported) {
                     // Deferred in the signal, answered when the user chose.
                     QWebEngineCertificateError error = reported;
                     error.defer();
                     CertificateProblem problem{
                         error.url().toString(QUrl::FullyEncoded).toStdU16String(),
                         error.description().toStdU16String(),
                         static_cast<std::int32_t>(error.type()),
                         error.url().adjusted(QUrl::RemoveFragment) == mainFrameTarget_.adjusted(QUrl::RemoveFragment),
                         error.isOverridable(),
                         [error](bool accept) mutable {
                           if (accept) {
                             error.acceptCertificate();
                           } else {
                             error.rejectCertificate();
                           }
                         }};
                     QMetaObject::invokeMethod(
                         relay_.get(),
                         [this, problem = std::move(problem)]() mutable {
                           if (!events_.certificateError) return problem.proceed(false);
                           events_.certificateError(std::move(problem));
                         },
                         Qt::QueuedConnection);
                   });
  // The engine wants the answer before the signal returns: the dialog is
  // modal inside it.
  QObject::connect(&page, &QWebEnginePage::authenticationRequired, relay_.get(),
                   [this](const QUrl& url, QAuthenticator* authenticator) { AskSignIn(url, authenticator, {}); });
  QObject::connect(&page, &QWebEnginePage::proxyAuthenticationRequired, relay_.get(),
                   [this](const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
                     AskSignIn(url, authenticator, proxyHost);
                   });
}

void QtWebView::AskSignIn(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
  if (!events_.signInRequired) return AnswerSignIn(authenticator, std::nullopt);
  events_.signInRequired({url.toString(QUrl::FullyEncoded).toStdU16String(), authenticator->realm().toStdU16String(),
                          proxyHost.toStdU16String(),
                          [authenticator](const std::optional<SignInCredentials>& credentials) {
                            AnswerSignIn(authenticator, credentials);
                          }});
}

QtWebView::~QtWebView() { Detach(); }

void QtWebView::Detach() {
  relay_.reset();
  if (auto* dialogs = dynamic_cast<ScriptDialogPage*>(page_.data())) dialogs->SetSink({});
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

template <typename... Args>
void QtWebView::RaiseEvent(const std::function<void(Args...)>& event, Args... args) {
  if (!event) return;
  // By copy: the handler may replace the set or release this view.
  const std::function<void(Args...)> handler = event;
  handler(args...);
}

void QtWebView::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  if (!events_.newWindowRequested || !opener_) return;  // not opened: the engine refuses it
  using Destination = QWebEngineNewWindowRequest::DestinationType;
  NewWindowRequest asked;
  asked.url = request.requestedUrl().toString(QUrl::FullyEncoded).toStdU16String();
  asked.background = request.destination() == Destination::InNewBackgroundTab;
  asked.userInitiated = request.isUserInitiated();
  asked.open = [this, &request]() -> std::unique_ptr<WebController> { return opener_(request); };
  RaiseEvent<NewWindowRequest&>(events_.newWindowRequested, asked);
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

void QtWebView::RequestClose() {
  if (page_) page_->triggerAction(QWebEnginePage::RequestClose);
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
  if (view_) view_->setContextMenuPolicy(enabled ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void QtWebView::ShowPageMenu(const QPoint& at) {
  if (!view_ || !page_) return;
  QMenu* menu = view_->createStandardContextMenu();
  // The menu's "new tab" opens behind the page, as a middle-click does; the
  // engine's own item would take the view.
  QAction* newTab = page_->action(QWebEnginePage::OpenLinkInNewTab);
  if (menu->actions().contains(newTab)) {
    QAction* behind = page_->action(QWebEnginePage::OpenLinkInNewBackgroundTab);
    behind->setText(newTab->text());
    menu->insertAction(newTab, behind);
    menu->removeAction(newTab);
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(view_->mapToGlobal(at));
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
