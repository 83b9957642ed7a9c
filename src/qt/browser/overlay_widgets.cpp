#include "qt/browser/overlay_widgets.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"

namespace zelm {

void SetUpOverlay(QWidget& widget, const char* name) {
  widget.setObjectName(QString::fromLatin1(name));
  widget.setAttribute(Qt::WA_OpaquePaintEvent);
  widget.setFocusPolicy(Qt::NoFocus);
  widget.hide();
}

void PlaceOverlay(QWidget& widget, const Rect& r) {
  widget.setGeometry(r.left, r.top, r.Width(), r.Height());
  widget.raise();
  widget.show();
  widget.update();
}

HeaderOverlay::HeaderOverlay(QWidget& window, PaletteSource palette, std::function<void(HeaderAction)> act)
    : QWidget(&window), palette_(std::move(palette)), act_(std::move(act)) {
  setObjectName(QStringLiteral("ZelmHeaderOverlay"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

bool HeaderOverlay::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, HeaderOverlayTips(width(), height(), window()->isMaximized()),
                    *static_cast<QHelpEvent*>(event), palette_());
  return true;
}

void HeaderOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  const std::u16string title = window()->windowTitle().toStdU16String();
  PaintHeaderOverlay(canvas, width(), height(), palette_(), hotButton_, title);
}

void HeaderOverlay::mouseMoveEvent(QMouseEvent* event) {
  const int hot = HeaderButtonAt(width(), static_cast<int>(event->position().x()));
  if (hot == hotButton_) return;
  hotButton_ = hot;
  update();
}

void HeaderOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) act_(HeaderPressAction(width(), static_cast<int>(event->position().x())));
}

void HeaderOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) act_(HeaderReleaseAction(width(), static_cast<int>(event->position().x())));
}

void HeaderOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    act_(HeaderDoubleClickAction(width(), static_cast<int>(event->position().x())));
  }
}

void HeaderOverlay::hideEvent(QHideEvent* event) {
  hotButton_ = 0;
  QWidget::hideEvent(event);
}

PeekHandle::PeekHandle(QWidget& window, PaletteSource palette) : QWidget(&window), palette_(std::move(palette)) {
  setObjectName(QStringLiteral("ZelmPeekHandle"));
  // Peeking starts from the cursor position alone; clicks go through.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void PeekHandle::Place(const PeekHandlePlacement& placement) {
  placement_ = placement;
  const Rect& r = placement.rect;
  setGeometry(r.left, r.top, r.Width(), r.Height());
  update();
}

void PeekHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(kPeekHandleAlpha / 255.0);
  QPainterCanvas canvas(painter);
  PaintPeekHandle(canvas, placement_, palette_());
}

FullscreenNoticeWindow::FullscreenNoticeWindow(QWidget& window, PaletteSource palette)
    : QWidget(&window,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      window_(window),
      palette_(std::move(palette)) {
  setObjectName(QStringLiteral("ZelmFullscreenNotice"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FullscreenNoticeWindow::ShowFullscreenNotice(const FullscreenNotice& notice) {
  notice_ = notice;
  QStringList lines;
  for (const std::u16string& line : notice.lines) lines << QString::fromStdU16String(line);
  setWindowTitle(lines.join(QStringLiteral(" \u2014 ")));
  setAccessibleName(windowTitle());
  const Rect& r = notice.rect;
  setGeometry(QRect(window_.mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height())));
  show();
  raise();
  update();
}

void FullscreenNoticeWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintFullscreenNotice(canvas, palette_(), notice_);
}

DropOverlay::DropOverlay(QWidget& window, PaletteSource palette) : QWidget(&window), palette_(std::move(palette)) {
  setObjectName(QStringLiteral("ZelmDropOverlayClass"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void DropOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(kDropOverlayAlpha / 255.0);
  QPainterCanvas canvas(painter);
  PaintDropOverlay(canvas, width(), height(), palette_());
}

}  // namespace zelm
