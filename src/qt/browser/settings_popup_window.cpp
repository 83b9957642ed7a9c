#include "qt/browser/settings_popup_window.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"
#include "ui/settings_popup_paint.h"
#include "ui/vault_dialogs.h"

namespace zelm {

SettingsPopupWindow::SettingsPopupWindow(QWidget& owner)
    : QWidget(&owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
  setObjectName(QStringLiteral("ZelmSettingsModalPopup"));
  setWindowTitle(QStringLiteral("Settings"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  resize(kWidth, Height());
}

int SettingsPopupWindow::Height() const {
  return static_cast<int>(popup_ ? SettingsPopupHeight(*popup_) : kSettingsPopupBaseHeight);
}

void SettingsPopupWindow::Repaint() {
  // A list loaded or updated may add a line.
  if (height() != Height()) resize(kWidth, Height());
  update();
}

bool SettingsPopupWindow::Show() {
  const QRect frame = owner_.frameGeometry();
  const Rect box = CenteredOver(Rect::Sized(frame.x(), frame.y(), frame.width(), frame.height()), kWidth, Height());
  setGeometry(box.left, box.top, kWidth, Height());
  show();
  raise();
  activateWindow();
  setFocus(Qt::PopupFocusReason);
  update();
  return true;
}

bool SettingsPopupWindow::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !popup_) return QWidget::event(event);
  ShowRegionTooltip(*this, popup_->controls, *static_cast<QHelpEvent*>(event), popup_->palette);
  return true;
}

void SettingsPopupWindow::paintEvent(QPaintEvent*) {
  if (!popup_) return;
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintSettingsPopup(*popup_, canvas, static_cast<float>(width()), static_cast<float>(height()));
}

void SettingsPopupWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  if (popup_ && UpdatePopupHover(*popup_, static_cast<float>(p.x()), static_cast<float>(p.y()))) update();
}

void SettingsPopupWindow::mousePressEvent(QMouseEvent* event) {
  // A press outside the window reaches a popup too; Qt then closes it.
  if (!rect().contains(event->position().toPoint())) return QWidget::mousePressEvent(event);
  if (!popup_ || event->button() != Qt::LeftButton) return;
  const QPointF p = event->position();
  switch (ClickSettingsPopup(*popup_, static_cast<float>(p.x()), static_cast<float>(p.y()))) {
    case PopupClick::Closed: hide(); break;
    case PopupClick::Applied: update(); break;
    case PopupClick::None: break;
  }
}

void SettingsPopupWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsPopupWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // However it went (Escape, the close pill, a click elsewhere), the popup
  // is closed and the main window has the keyboard again.
  if (popup_) CloseSettingsPopup(*popup_);
  owner_.activateWindow();
  owner_.setFocus(Qt::PopupFocusReason);
}

}  // namespace zelm
