#include "qt/browser/prompt_card_widget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "qt/qt_chrome_style.h"
#include "qt/qpainter_canvas.h"
#include "qt/qt_user_input.h"

namespace zelm {

PromptCardWidget::PromptCardWidget(QWidget& window, PaletteSource palette, PagePrompts& prompts)
    : QWidget(&window), palette_(std::move(palette)), prompts_(prompts) {
  setObjectName(QStringLiteral("ZelmPromptCard"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Escape and Enter are the card's own, not the browser's shortcuts.
  setProperty("zelmOwnKeys", true);
  hide();
  // A web view made later would otherwise cover the card.
  window.installEventFilter(this);
}

void PromptCardWidget::ShowPromptCard(const PromptCard& card) {
  card_ = card;
  hovered_ = PromptButton::None;
  setGeometry(card.rect.left, card.rect.top, card.rect.Width(), card.rect.Height());
  if (card.warning) {
    clearMask();
  } else {
    // The page shows round the card's rounded corners.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, card.rect.Width(), card.rect.Height()), 10, 10);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
  }
  raise();
  show();
  update();
  window()->activateWindow();
  setFocus(Qt::OtherFocusReason);
}

void PromptCardWidget::HidePromptCard() {
  const bool hadFocus = hasFocus();
  hide();
  // The keyboard goes back to the page the question came from.
  if (hadFocus && parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
}

bool PromptCardWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) {
    QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

bool PromptCardWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, PromptCardTips(card_), *static_cast<QHelpEvent*>(event), palette_());
  return true;
}

void PromptCardWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintPromptCard(canvas, palette_(), card_, hovered_);
}

void PromptCardWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const PromptButton hovered = PromptButtonAt(card_, p.x(), p.y());
  if (hovered == hovered_) return;
  hovered_ = hovered;
  setCursor(hovered == PromptButton::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void PromptCardWidget::leaveEvent(QEvent* event) {
  hovered_ = PromptButton::None;
  update();
  QWidget::leaveEvent(event);
}

void PromptCardWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  prompts_.OnCardInput(PromptButtonAt(card_, p.x(), p.y()), *UserInputOf(*event));
}

void PromptCardWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Never an answer, but the input protection counts it among the presses.
  if (event->button() == Qt::LeftButton) mousePressEvent(event);
}

void PromptCardWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: prompts_.OnCardInput(PromptButton::Refuse, *UserInputOf(*event)); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Only the warning has a safe default; a permission is never given
      // by a stray Enter.
      if (card_.warning) prompts_.OnCardInput(PromptButton::Refuse, *UserInputOf(*event));
      return;
    default: QWidget::keyPressEvent(event);
  }
}

}  // namespace zelm
