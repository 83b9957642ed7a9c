// The native half of a controller: one QWebEngineView, a child of the main
// window, showing one page. Releasing the object leaves the view in the
// window; Close removes it.
#pragma once

#include <QPointer>

#include <memory>

#include "qt/web/qt_web_view.h"
#include "web/engine.h"

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace zelm {

class ProfileStore;

class QtWebController final : public WebController {
 public:
  // A hidden view under `parent` with a page of `profile` (one of `store`),
  // its request filter, its message bridge and its settings.
  static std::unique_ptr<QtWebController> Create(QWidget& parent, QWebEngineProfile& profile,
                                                 std::shared_ptr<ProfileStore> store);

  WebView* CoreWebView() override { return webView_.get(); }
  void SetIsVisible(bool visible) override;
  void SetBounds(const Rect& bounds) override;
  void MoveFocus() override;
  // Deletes the view and its page through the event loop; once they are
  // gone, the heap they freed goes back to the system.
  void Close() override;

 private:
  QtWebController(QWebEngineView& view, std::unique_ptr<QtWebView> webView);

  QPointer<QWebEngineView> view_;
  std::unique_ptr<QtWebView> webView_;
};

}  // namespace zelm
