#include "qt/web/qt_web_view.h"

#include "qt/qt_printer_choice.h"

#include <QAction>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QStringView>
#include <QAuthenticator>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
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

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "qt/web/message_bridge.h"
#include "qt/web/profile_store.h"
#include "qt/web/qt_download.h"
#include "qt/web/request_filter.h"
#include "qt/web/script_dialog_page.h"

namespace zelm {
namespace {

QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// Without a trim, the process keeps most of the heap of a destroyed page,
// view or discarded document. The engine tears them down over the following
// seconds (the renderer host, shared buffers, the compositor's tiles), so a
// trim right away finds much of that still in use: a second one, once
// releasing has been quiet for a moment, returns the rest.
void TrimHeapAfterRelease() {
  static QPointer<QTimer> settled;
  if (!settled) {
    settled = new QTimer(QCoreApplication::instance());
    settled->setSingleShot(true);
    settled->setInterval(std::chrono::seconds(2));
    QObject::connect(settled, &QTimer::timeout, [] { malloc_trim(0); });
  }
  // Hiding or closing many pages at once (leaving a space) asks many times
  // in one pass of the event loop: one trim answers them all.
  static bool trimQueued = false;
  if (!trimQueued) {
    trimQueued = true;
    QTimer::singleShot(0, [] {
      trimQueued = false;
      malloc_trim(0);
    });
  }
  settled->start();
}

// Reports the user's presses and keys in a page's view. They reach the
// view's child that draws the page (its focus proxy), which the engine makes
// as it sets the page up, so every child the view gets is watched too.
class ViewInputWatcher final : public QObject {
 public:
  ViewInputWatcher(QWidget& view, std::function<void()> report) : QObject(&view), report_(std::move(report)) {
    Watch(view);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
          Watch(*static_cast<QWidget*>(child));
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin: report_(); break;
      case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) report_();
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Watch(QWidget& widget) {
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>()) child->installEventFilter(this);
  }

  std::function<void()> report_;
};

// The schemes the engine shows pages of itself; an address of any other
// is for a program of the desktop.
bool IsEngineScheme(const QString& scheme) {
  static const QStringList kSchemes = {
      QStringLiteral("http"),   QStringLiteral("https"),    QStringLiteral("file"),       QStringLiteral("data"),
      QStringLiteral("blob"),   QStringLiteral("about"),    QStringLiteral("qrc"),        QStringLiteral("view-source"),
      QStringLiteral("chrome"), QStringLiteral("devtools"), QStringLiteral("filesystem"), QStringLiteral("javascript")};
  return kSchemes.contains(scheme.toLower());
}

}  // namespace

quint32 ScriptWorldId(ScriptWorld world) {
  return world == ScriptWorld::Page ? QWebEngineScript::MainWorld
                                    : QWebEngineScript::ApplicationWorld;
}

std::unique_ptr<QtWebPage> QtWebPage::Create(QWidget& parent, QWebEngineProfile& profile,
                                             std::shared_ptr<ProfileStore> store) {
  auto* page = new ScriptDialogPage(&profile);
  ShareStoreWith(*page, store);
  auto* filter = new RequestFilter(page);
  page->setUrlRequestInterceptor(filter);
  MessageBridge& bridge = InstallMessageBridge(*page, ScriptWorldId(ScriptWorld::Isolated));

  // Pop-ups need a user gesture (a click, a key); scripts alone open none.
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

  page->setParent(&parent);
  page->setVisible(false);
  return std::unique_ptr<QtWebPage>(new QtWebPage(*page, *filter, bridge, parent, profile, std::move(store)));
}

QtWebPage::QtWebPage(QWebEnginePage& page, RequestFilter& filter, MessageBridge& bridge, QWidget& parent,
                     QWebEngineProfile& profile, std::shared_ptr<ProfileStore> store)
    : page_(&page),
      filter_(&filter),
      bridge_(&bridge),
      parent_(&parent),
      profile_(&profile),
      store_(std::move(store)),
      relay_(std::make_unique<QObject>()) {
  ConnectLoading(page);
  ConnectDownloads(page);
  ConnectPrompts(page);
  // Direct: the request exists only while the signal runs, and the new
  // page must adopt it then.
  QObject::connect(
      &page, &QWebEnginePage::newWindowRequested, relay_.get(),
      [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); }, Qt::DirectConnection);
  QObject::connect(
      &page, &QWebEnginePage::windowCloseRequested, relay_.get(), [this] { Raise(events_.closeRequested); },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::renderProcessTerminated, relay_.get(), [this] { Raise(events_.renderProcessGone); },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::printRequested, relay_.get(), [this] { Raise(events_.printRequested); },
      Qt::QueuedConnection);
  if (auto* dialogs = dynamic_cast<ScriptDialogPage*>(&page)) {
    dialogs->SetSink([this](const ScriptDialog& dialog) {
      if (!events_.scriptDialog) return ScriptDialogAnswer{};
      const auto ask = events_.scriptDialog;  // the dialog's own event loop may replace the set
      return ask(dialog);
    });
  }
  filter.SetSink([this](WebRequest& request) { Raise<WebRequest&>(events_.requestStarted, request); });
  bridge.SetSink([this](const WebMessage& message) { Raise<const WebMessage&>(events_.messageReceived, message); });
}

void QtWebPage::ConnectLoading(QWebEnginePage& page) {
  // Queued: no handler may run inside the call that caused its event,
  // whatever the engine reports synchronously.
  QObject::connect(
      &page, &QWebEnginePage::urlChanged, relay_.get(),
      [this](const QUrl& url) {
        Raise<const std::u16string&>(events_.urlChanged, url.toString(QUrl::FullyEncoded).toStdU16String());
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::titleChanged, relay_.get(),
      [this](const QString& title) { Raise<const std::u16string&>(events_.titleChanged, title.toStdU16String()); },
      Qt::QueuedConnection);
  // One completion per navigation. loadFinished alone is not enough: the
  // error page shown for a failed navigation can finish as a success.
  QObject::connect(
      &page, &QWebEnginePage::loadingChanged, relay_.get(),
      [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
        // An error page's own load follows the failure already reported.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && info.isErrorPage()) return;
        Raise(events_.loadFinished, info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
      },
      Qt::QueuedConnection);
  // The loading line follows the load: started, how far, ended however it
  // ended (a late progress report after the end changes nothing).
  QObject::connect(
      &page, &QWebEnginePage::loadingChanged, relay_.get(),
      [this](const QWebEngineLoadingInfo& info) {
        loading_ = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        Raise(events_.loadProgress, loading_, std::int32_t{loading_ ? 0 : 100});
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::loadProgress, relay_.get(),
      [this](int progress) {
        if (loading_) Raise(events_.loadProgress, true, std::int32_t{progress});
      },
      Qt::QueuedConnection);
  QObject::connect(
      &page, &QWebEnginePage::pdfPrintingFinished, relay_.get(),
      [this](const QString& filePath, bool success) { Finish(pdfs_, filePath, success); }, Qt::QueuedConnection);
}

void QtWebPage::ConnectDownloads(QWebEnginePage& page) {
  // A complete page is written as a download the engine accepts by itself;
  // every other download of this page (a link, "Salvar link como", the
  // menu's "Salvar página") is the browser's to accept, here and now, or
  // the engine drops it.
  QObject::connect(page.profile(), &QWebEngineProfile::downloadRequested, relay_.get(),
                   [this](QWebEngineDownloadRequest* download) {
                     if (!download || download->page() != page_) return;
                     if (download->state() == QWebEngineDownloadRequest::DownloadRequested) {
                       // The receiver may close this page (a tab left blank by the file).
                       Raise(events_.downloadRequested,
                             std::unique_ptr<DownloadTransfer>(std::make_unique<QtDownloadTransfer>(*download)));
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

void QtWebPage::ConnectPrompts(QWebEnginePage& page) {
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
                     if (!IsEngineScheme(request.url().scheme())) return AskExternalScheme(request);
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

void QtWebPage::AskSignIn(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
  if (!events_.signInRequired) return AnswerSignIn(authenticator, std::nullopt);
  events_.signInRequired({url.toString(QUrl::FullyEncoded).toStdU16String(), authenticator->realm().toStdU16String(),
                          mainFrameTarget_.toString(QUrl::FullyEncoded).toStdU16String(), proxyHost.toStdU16String(),
                          [authenticator](const std::optional<SignInCredentials>& credentials) {
                            AnswerSignIn(authenticator, credentials);
                          }});
}

void QtWebPage::AskExternalScheme(QWebEngineNavigationRequest& request) {
  // Accepted, the engine hands the address to the desktop at once (it asks
  // nothing, and only with a user gesture); refused here, it opens only
  // when the browser's question is answered yes.
  request.reject();
  const QUrl url = request.url();
  QMetaObject::invokeMethod(
      relay_.get(),
      [this, url] {
        Raise(events_.externalSchemeRequested, ExternalSchemeRequest{url.toString(QUrl::FullyEncoded).toStdU16String(),
                                                                     [url] { QDesktopServices::openUrl(url); }});
      },
      Qt::QueuedConnection);
}

QtWebPage::~QtWebPage() { Detach(); }

void QtWebPage::Detach() {
  relay_.reset();
  if (auto* dialogs = dynamic_cast<ScriptDialogPage*>(page_.data())) dialogs->SetSink({});
  if (filter_) filter_->SetSink({});
  if (bridge_) bridge_->SetSink({});
}

template <typename... Args>
void QtWebPage::Raise(const std::function<void(Args...)>& event, Args... args) {
  if (!event) return;
  const std::function<void(Args...)> handler = event;
  handler(std::forward<Args>(args)...);
}

void QtWebPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  if (!events_.newWindowRequested) return;  // not opened: the engine refuses it
  using Destination = QWebEngineNewWindowRequest::DestinationType;
  NewWindowRequest asked;
  asked.url = request.requestedUrl().toString(QUrl::FullyEncoded).toStdU16String();
  asked.background = request.destination() == Destination::InNewBackgroundTab;
  asked.userInitiated = request.isUserInitiated();
  // The new window's page: same window, same profile (off the record stays
  // off the record), adopting the request so the opener keeps its link.
  asked.open = [this, &request]() -> std::unique_ptr<WebPage> {
    if (!parent_ || !profile_) return nullptr;
    std::unique_ptr<QtWebPage> opened = Create(*parent_, *profile_, store_);
    request.openIn(opened->page_);
    return opened;
  };
  Raise<NewWindowRequest&>(events_.newWindowRequested, asked);
}

void QtWebPage::AddDocumentScript(std::u16string_view script, ScriptWorld world, ScriptFrames frames) {
  if (!page_) return;
  QWebEngineScript documentScript;
  documentScript.setSourceCode(ToQString(script));
  documentScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  documentScript.setWorldId(ScriptWorldId(world));
  documentScript.setRunsOnSubFrames(frames == ScriptFrames::All);
  page_->scripts().insert(documentScript);
}

void QtWebPage::Finish(std::multimap<QString, FileCompletion>& pending, const QString& path, bool written) {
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

void QtWebPage::Navigate(std::u16string_view url) {
  if (page_) page_->load(QUrl(ToQString(url)));
}

std::optional<std::string> QtWebPage::SaveHistory() {
  if (!page_) return std::nullopt;
  QByteArray saved;
  QDataStream stream(&saved, QIODevice::WriteOnly);
  stream << *page_->history();
  if (stream.status() != QDataStream::Ok) return std::nullopt;
  return saved.toStdString();
}

bool QtWebPage::RestoreHistory(std::string_view saved) {
  if (!page_) return false;
  QDataStream stream(QByteArray(saved.data(), static_cast<qsizetype>(saved.size())));
  stream >> *page_->history();
  return stream.status() == QDataStream::Ok;
}

void QtWebPage::ExecuteScript(std::u16string_view script, ScriptWorld world) {
  if (page_) page_->runJavaScript(ToQString(script), ScriptWorldId(world));
}

std::u16string QtWebPage::Url() const {
  return page_ ? page_->url().toString(QUrl::FullyEncoded).toStdU16String() : std::u16string();
}

std::u16string QtWebPage::Title() const { return page_ ? page_->title().toStdU16String() : std::u16string(); }

bool QtWebPage::CanGoBack() const { return page_ && page_->history()->canGoBack(); }

bool QtWebPage::CanGoForward() const { return page_ && page_->history()->canGoForward(); }

void QtWebPage::GoBack() {
  if (page_) page_->triggerAction(QWebEnginePage::Back);
}

void QtWebPage::GoForward() {
  if (page_) page_->triggerAction(QWebEnginePage::Forward);
}

void QtWebPage::Reload() {
  if (page_) page_->triggerAction(QWebEnginePage::Reload);
}

void QtWebPage::RequestClose() {
  if (page_) page_->triggerAction(QWebEnginePage::RequestClose);
}

void QtWebPage::Stop() {
  if (page_) page_->triggerAction(QWebEnginePage::Stop);
}

void QtWebPage::FindText(std::u16string_view text, bool backward, FindCompletion done) {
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

void QtWebPage::SetZoomFactor(double factor) {
  if (page_) page_->setZoomFactor(factor);
}

void QtWebPage::Print(const PrintJob& job, FileCompletion done) {
  if (!page_) return;
  const auto* choice = dynamic_cast<const QtPrinterChoice*>(job.printer.get());
  if (!job.pdfPath.empty()) {
    const QString file = QString::fromStdString(job.pdfPath);
    pdfs_.emplace(file, std::move(done));
    // The page's own print layout on the dialog's paper, as text a PDF
    // reader can search.
    if (choice) {
      page_->printToPdf(file, choice->printer.pageLayout(), choice->printer.pageRanges());
    } else {
      page_->printToPdf(file);
    }
    return;
  }
  // Only a shown page has a view to print from, and one print at a time.
  if (!choice || !view_ || printing_) {
    QMetaObject::invokeMethod(
        relay_.get(),
        [done = std::move(done)] {
          if (done) done(false);
        },
        Qt::QueuedConnection);
    return;
  }
  printing_ = job.printer;
  printDone_ = std::move(done);
  QObject::connect(
      view_.data(), &QWebEngineView::printFinished, relay_.get(), [this](bool success) { FinishPrint(success); },
      Qt::SingleShotConnection);
  view_->print(&choice->printer);
}

void QtWebPage::FinishPrint(bool success) {
  if (!printing_) return;
  printing_.reset();
  FileCompletion done = std::move(printDone_);
  printDone_ = nullptr;
  if (dropAfterPrint_ && view_ && !view_->isVisible()) DropView();
  dropAfterPrint_ = false;
  if (done) done(success);
}

void QtWebPage::SavePage(const std::string& path, SavePageFormat format, FileCompletion done) {
  if (!page_) return;
  const QString file = QString::fromStdString(path);
  saves_.emplace(file, std::move(done));
  const auto qtFormat = format == SavePageFormat::HtmlOnly     ? QWebEngineDownloadRequest::SingleHtmlSaveFormat
                        : format == SavePageFormat::SingleFile ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
                                                               : QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
  page_->save(file, qtFormat);
}

void QtWebPage::ShowPageMenu(const QPoint& at) {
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
  // An item chosen is the user's doing in this page, however long the menu
  // stayed open.
  QObject::connect(menu, &QMenu::triggered, relay_.get(), [this] { Raise(events_.userInput); });
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(view_->mapToGlobal(at));
}

void QtWebPage::SetVisible(bool visible) {
  if (!page_) return;
  if (!visible) {
    DropView();
    return;
  }
  if (!view_) {
    view_ = new QWebEngineView(page_, parent_);
    // The browser's page menu (ShowPageMenu) in place of the engine's own.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_, &QWidget::customContextMenuRequested, relay_.get(),
                     [this](const QPoint& at) { ShowPageMenu(at); });
    new ViewInputWatcher(*view_, [this, alive = std::weak_ptr<const bool>(alive_)] {
      if (!alive.expired()) Raise(events_.userInput);
    });
    PlaceView();
  }
  view_->show();
  // A page frozen while hidden runs again as soon as it is shown.
  if (page_->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
  }
}

void QtWebPage::DropView() {
  if (!view_) return;
  view_->hide();
  page_->setVisible(false);
  // A print on paper draws through its view until the printer has every
  // page; the view goes when the print ends.
  if (printing_) {
    dropAfterPrint_ = true;
    return;
  }
  // The view keeps a frame of the window's size (and the GL surfaces
  // behind it) for as long as it exists, shown or not: a hidden page goes
  // without one and gets a new view when it is shown again.
  QWebEngineView* view = view_;
  view_ = nullptr;
  view->deleteLater();
  TrimHeapAfterRelease();
}

void QtWebPage::SetBounds(const Rect& bounds) {
  bounds_ = bounds;
  PlaceView();
}

void QtWebPage::PlaceView() {
  if (!view_) return;
  view_->setGeometry(bounds_.left, bounds_.top, std::max(0, bounds_.right - bounds_.left),
                     std::max(0, bounds_.bottom - bounds_.top));
}

void QtWebPage::Focus() {
  if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void QtWebPage::Freeze(std::function<void(bool frozen)> done) {
  // The engine refuses to freeze a visible page too, but with a warning.
  bool frozen = false;
  if (page_ && !page_->isVisible()) {
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    frozen = page_->lifecycleState() == QWebEnginePage::LifecycleState::Frozen;
  }
  if (done) QTimer::singleShot(0, [done = std::move(done), frozen] { done(frozen); });
}

bool QtWebPage::IsAudible() const { return page_ && page_->recentlyAudible(); }

bool QtWebPage::Discard() {
  if (!page_ || page_->isVisible()) return false;
  page_->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
  if (page_->lifecycleState() != QWebEnginePage::LifecycleState::Discarded) return false;
  TrimHeapAfterRelease();
  return true;
}

void QtWebPage::Thaw() {
  if (page_) page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void QtWebPage::Close() {
  if (!page_) return;
  Detach();
  if (printing_ && view_) {
    // The page goes now, printed or not; the printer lives as long as the
    // view that may still draw on it.
    QObject::connect(view_, &QObject::destroyed, [keep = printing_] {});
    printing_.reset();
    printDone_ = nullptr;
  }
  DropView();
  QObject::connect(page_, &QObject::destroyed, [] { TrimHeapAfterRelease(); });
  page_->deleteLater();
  page_ = nullptr;
}

}  // namespace zelm
