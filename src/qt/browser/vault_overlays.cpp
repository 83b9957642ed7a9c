#include "qt/browser/vault_overlays.h"

#include <QApplication>
#include <QChildEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

#include "qt/qt_chrome_style.h"
#include "qt/qpainter_canvas.h"
#include "qt/qt_user_input.h"

namespace zelm {
namespace {

// The suggestion list and the save bar follow the mouse; like every
// overlay they never take the focus from the page's field.
void SetUpTracking(QWidget& widget, const char* name) {
  SetUpOverlay(widget, name);
  widget.setMouseTracking(true);
}

std::optional<SuggestionKey> KeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Up: return SuggestionKey::Up;
    case Qt::Key_Down: return SuggestionKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter: return SuggestionKey::Enter;
    case Qt::Key_Escape: return SuggestionKey::Escape;
    default: return std::nullopt;
  }
}

QPoint At(const QMouseEvent& event) { return event.position().toPoint(); }

}  // namespace

SuggestionPopup::SuggestionPopup(QWidget& window, PaletteSource palette, VaultFlows& flows)
    : QWidget(&window), palette_(std::move(palette)), flows_(flows) {
  SetUpTracking(*this, "ZelmSuggestionPopup");
}

void SuggestionPopup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  flows_.Suggestions().Paint(canvas, palette_(), static_cast<float>(width()));
}

void SuggestionPopup::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = At(*event);
  if (flows_.HoverSuggestion({p.x(), p.y()}, width())) update();
}

void SuggestionPopup::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = At(*event);
  flows_.OnSuggestionPress(flows_.Suggestions().RowAt(p.x(), p.y(), width()), *UserInputOf(*event));
}

void SuggestionPopup::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

SaveLoginBarWidget::SaveLoginBarWidget(QWidget& window, PaletteSource palette, VaultFlows& flows)
    : QWidget(&window), palette_(std::move(palette)), flows_(flows) {
  SetUpTracking(*this, "ZelmSaveLoginBar");
}

void SaveLoginBarWidget::Place(const SaveBarLayout& layout) {
  layout_ = layout;
  setGeometry(layout.bar.left, layout.bar.top, layout.bar.Width(), layout.bar.Height());
  update();
}

bool SaveLoginBarWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, SaveBarTips(layout_, flows_.SaveQuestion()), *static_cast<QHelpEvent*>(event), palette_());
  return true;
}

void SaveLoginBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintSaveBar(canvas, palette_(), layout_, flows_.SaveQuestion(), hovered_);
}

void SaveLoginBarWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = At(*event);
  const SaveBarButton hovered = SaveBarButtonAt(layout_, p.x(), p.y());
  if (hovered == hovered_) return;
  hovered_ = hovered;
  update();
}

void SaveLoginBarWidget::leaveEvent(QEvent* event) {
  hovered_ = SaveBarButton::None;
  update();
  QWidget::leaveEvent(event);
}

void SaveLoginBarWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = At(*event);
  switch (SaveBarButtonAt(layout_, p.x(), p.y())) {
    case SaveBarButton::Yes: flows_.OnSaveBarPress(true, *UserInputOf(*event)); break;
    case SaveBarButton::No: flows_.OnSaveBarPress(false, *UserInputOf(*event)); break;
    case SaveBarButton::None: break;
  }
}

void SaveLoginBarWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

VaultOverlays::VaultOverlays(QWidget& window, PaletteSource palette, VaultFlows& flows)
    : QObject(&window),
      window_(window),
      flows_(flows),
      popup_(new SuggestionPopup(window, palette, flows)),
      bar_(new SaveLoginBarWidget(window, palette, flows)) {
  qApp->installEventFilter(this);
}

void VaultOverlays::ShowSuggestions(const Rect& box) {
  popup_->setGeometry(box.left, box.top, box.Width(), box.Height());
  popup_->show();
  popup_->raise();
  popup_->update();
}

void VaultOverlays::HideSuggestions() { popup_->hide(); }

void VaultOverlays::ShowSaveBar(const SaveBarLayout& layout) {
  bar_->Place(layout);
  bar_->show();
  bar_->raise();
}

void VaultOverlays::HideSaveBar() { bar_->hide(); }

bool VaultOverlays::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      // A web view made later would otherwise cover them.
      if (watched == &window_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (popup_->isVisible()) popup_->raise();
              if (bar_->isVisible()) bar_->raise();
            },
            Qt::QueuedConnection);
      }
      break;
    case QEvent::KeyPress:
      if (popup_->isVisible()) {
        const std::optional<SuggestionKey> key = KeyOf(*static_cast<QKeyEvent*>(event));
        if (key && flows_.OnSuggestionKey(*key, *UserInputOf(*event))) return true;
      }
      break;
    case QEvent::MouseButtonPress:
      if (popup_->isVisible() && watched != popup_ && watched->isWidgetType()) flows_.CloseSuggestions();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelm
