#include "qt/web/qt_web_controller.h"

#include <malloc.h>

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "qt/web/message_bridge.h"
#include "qt/web/profile_store.h"
#include "qt/web/request_filter.h"
#include "qt/web/script_dialog_page.h"

namespace zelm {

std::unique_ptr<QtWebController> QtWebController::Create(QWidget& parent,
                                                         QWebEngineProfile& profile,
                                                         std::shared_ptr<ProfileStore> store) {
  auto* page = new ScriptDialogPage(&profile);
  ShareStoreWith(*page, store);
  auto* filter = new RequestFilter(page);
  page->setUrlRequestInterceptor(filter);
  MessageBridge& bridge = InstallMessageBridge(*page, ScriptWorldId(ScriptWorld::Isolated));

  // Pop-ups need a user gesture (a click, a key); scripts alone open none.
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

  auto* view = new QWebEngineView(page, &parent);
  page->setParent(view);  // the page goes with its view
  view->hide();
  auto webView = std::make_unique<QtWebView>(*view, *page, *filter, bridge);
  // A new window's page: same window, same profile (off the record stays
  // off the record), adopting the request so the opener keeps its link.
  QPointer<QWidget> owner = &parent;
  QPointer<QWebEngineProfile> pageProfile = &profile;
  webView->SetPageOpener([owner, pageProfile, store](QWebEngineNewWindowRequest& request)
                             -> std::unique_ptr<WebController> {
    if (!owner || !pageProfile) return nullptr;
    std::unique_ptr<QtWebController> opened = Create(*owner, *pageProfile, store);
    request.openIn(opened->view_->page());
    return opened;
  });
  return std::unique_ptr<QtWebController>(new QtWebController(*view, std::move(webView)));
}

QtWebController::QtWebController(QWebEngineView& view, std::unique_ptr<QtWebView> webView)
    : view_(&view), webView_(std::move(webView)) {}

void QtWebController::SetIsVisible(bool visible) {
  if (!view_) return;
  view_->setVisible(visible);
  // A page frozen while hidden runs again as soon as it is shown.
  QWebEnginePage* page = view_->page();
  if (visible && page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
    page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void QtWebController::SetBounds(const Rect& bounds) {
  if (!view_) return;
  view_->setGeometry(bounds.left, bounds.top, std::max(0, bounds.right - bounds.left),
                     std::max(0, bounds.bottom - bounds.top));
}

void QtWebController::MoveFocus() {
  if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void QtWebController::Close() {
  if (!view_) return;
  webView_->Detach();
  // Without the trim, the process keeps most of a destroyed page's heap.
  QObject::connect(view_->page(), &QObject::destroyed,
                   [] { QTimer::singleShot(0, [] { malloc_trim(0); }); });
  view_->hide();
  view_->deleteLater();
  view_ = nullptr;
}

}  // namespace zelm
