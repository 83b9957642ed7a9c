#include "qt/browser/download_overlays.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"

namespace zelm {
namespace {

void SetUp(QWidget& widget, const char* name) {
  SetUpOverlay(widget, name);
  widget.setCursor(Qt::PointingHandCursor);
}

}  // namespace

DownloadIndicatorWidget::DownloadIndicatorWidget(QWidget& window, PaletteSource palette, Downloads& downloads)
    : QWidget(&window), palette_(std::move(palette)), downloads_(downloads) {
  SetUp(*this, "ZelmDownloadIndicator");
}

bool DownloadIndicatorWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, DownloadIndicatorTips(width(), height(), downloads_.Entries()),
                    *static_cast<QHelpEvent*>(event), palette_());
  return true;
}

void DownloadIndicatorWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintDownloadIndicator(canvas, palette_(), width(), height(), downloads_.Entries());
}

void DownloadIndicatorWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) downloads_.TogglePanel();
}

DownloadPanelWidget::DownloadPanelWidget(QWidget& window, PaletteSource palette, Downloads& downloads)
    : QWidget(&window), palette_(std::move(palette)), downloads_(downloads) {
  SetUp(*this, "ZelmDownloadPanel");
  setCursor(Qt::ArrowCursor);
  setMouseTracking(true);
}

void DownloadPanelWidget::Place(DownloadPanelLayout layout) {
  layout_ = std::move(layout);
  if (hovered_ >= static_cast<int>(layout_.buttons.size())) hovered_ = -1;
  zelm::PlaceOverlay(*this, layout_.panel);
}

bool DownloadPanelWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, DownloadPanelTips(layout_, downloads_.Entries()), *static_cast<QHelpEvent*>(event),
                    palette_());
  return true;
}

void DownloadPanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintDownloadPanel(canvas, palette_(), layout_, downloads_.Entries(),
                     hovered_ >= 0 ? &layout_.buttons[static_cast<std::size_t>(hovered_)] : nullptr);
}

void DownloadPanelWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const DownloadButton* button = DownloadButtonAt(layout_, p.x(), p.y());
  const int hovered = button ? static_cast<int>(button - layout_.buttons.data()) : -1;
  setCursor(button ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (hovered == hovered_) return;
  hovered_ = hovered;
  update();
}

void DownloadPanelWidget::leaveEvent(QEvent* event) {
  hovered_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void DownloadPanelWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // A copy: the click may change the list and with it the layout.
  if (const DownloadButton* button = DownloadButtonAt(layout_, p.x(), p.y())) {
    RunDownloadButton(downloads_, DownloadButton(*button));
  }
}

DownloadOverlays::DownloadOverlays(QWidget& window, PaletteSource palette, Downloads& downloads,
                                   std::function<Rect()> contentRect)
    : QObject(&window),
      window_(window),
      downloads_(downloads),
      contentRect_(std::move(contentRect)),
      indicator_(new DownloadIndicatorWidget(window, palette, downloads)),
      panel_(new DownloadPanelWidget(window, palette, downloads)) {
  window.installEventFilter(this);
}

void DownloadOverlays::ShowIndicator(const Rect& rect) { PlaceOverlay(*indicator_, rect); }
void DownloadOverlays::HideIndicator() { indicator_->hide(); }

void DownloadOverlays::ShowPanel(const Rect&) {
  panel_->Place(LayoutDownloadPanel(contentRect_(), downloads_.Entries()));
}

void DownloadOverlays::HidePanel() { panel_->hide(); }

void DownloadOverlays::OpenFile(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void DownloadOverlays::OpenFolderOf(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absolutePath()));
}

bool DownloadOverlays::eventFilter(QObject* watched, QEvent* event) {
  // A web view made later would otherwise cover them.
  if (watched == &window_ && event->type() == QEvent::ChildAdded) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          for (QWidget* overlay : {static_cast<QWidget*>(indicator_), static_cast<QWidget*>(panel_)}) {
            if (overlay->isVisible()) overlay->raise();
          }
        },
        Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelm
