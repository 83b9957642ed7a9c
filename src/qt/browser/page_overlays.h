// The page tools' pieces of the main window: the find bar, the zoom
// indicator and the loading line, child widgets over the web views drawn
// by the core. The find bar's edit box is the one real editor among them;
// its Enter, Shift+Enter, F3 and Escape go to the core.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "app/page_tools.h"
#include "qt/browser/overlay_widgets.h"

namespace zelm {

class FindBarWidget final : public QWidget {
  Q_OBJECT

 public:
  FindBarWidget(QWidget& window, PaletteSource palette, PageTools& tools);
  void Place(const FindBarLayout& layout, const FindBarState& state, bool focus);

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ApplyPalette();

  PaletteSource palette_;
  PageTools& tools_;
  QLineEdit* edit_;
  FindBarLayout layout_;
  FindBarState state_;
  FindBarButton hovered_ = FindBarButton::None;
};

class PageOverlays final : public QObject, public PageOverlayView {
  Q_OBJECT

 public:
  PageOverlays(QWidget& window, PaletteSource palette, PageTools& tools);

  void ShowFindBar(const FindBarLayout& layout, const FindBarState& state, bool focus) override;
  void HideFindBar() override;
  void FlashZoomIndicator(const Rect& rect, int percent) override;
  void ShowProgressLine(const Rect& rect, int percent) override;
  void HideProgressLine() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  FindBarWidget* findBar_;
  QWidget* zoomIndicator_;
  QWidget* progressLine_;
  QTimer zoomTimer_;
  int zoomPercent_ = 100;
  int progressPercent_ = 0;
};

}  // namespace zelm
