#include "qt/browser/browser_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "qt/qpainter_canvas.h"

namespace zelm {
namespace {

Qt::Edges EdgesOf(FrameHit hit) {
  switch (hit) {
    case FrameHit::Left: return Qt::LeftEdge;
    case FrameHit::Right: return Qt::RightEdge;
    case FrameHit::Top: return Qt::TopEdge;
    case FrameHit::Bottom: return Qt::BottomEdge;
    case FrameHit::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case FrameHit::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case FrameHit::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case FrameHit::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
  }
}

Qt::CursorShape CursorOfFrame(FrameHit hit) {
  switch (hit) {
    case FrameHit::Left:
    case FrameHit::Right: return Qt::SizeHorCursor;
    case FrameHit::Top:
    case FrameHit::Bottom: return Qt::SizeVerCursor;
    case FrameHit::TopLeft:
    case FrameHit::BottomRight: return Qt::SizeFDiagCursor;
    case FrameHit::TopRight:
    case FrameHit::BottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

BrowserWindow::BrowserWindow(const QString& title) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(title);
  setObjectName("ZelmBrowserWindowClass");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The chrome paints every pixel it owns; no background erase between frames.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(1280, 760);

  dropOverlay_ = new QWidget(this);
  dropOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dropOverlay_->hide();
}

void BrowserWindow::Attach(Shell& shell, Callbacks callbacks) {
  shell_ = &shell;
  callbacks_ = std::move(callbacks);
}

void BrowserWindow::SetCursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hand: setCursor(Qt::PointingHandCursor); break;
    case CursorShape::SizeWestEast: setCursor(Qt::SizeHorCursor); break;
    case CursorShape::SizeNorthSouth: setCursor(Qt::SizeVerCursor); break;
    case CursorShape::Default: unsetCursor(); break;
  }
}

void BrowserWindow::ToggleMaximized() { isMaximized() ? showNormal() : showMaximized(); }

void BrowserWindow::ShowDropOverlay(int zone, const IntRect& content) {
  if (zone == 0) {
    dropOverlay_->hide();
    return;
  }
  // Half of the content on the side the tab will land, inset by 8.
  QRect r(content.left, content.top, content.Width(), content.Height());
  const int halfW = r.width() / 2, halfH = r.height() / 2;
  switch (zone) {
    case 1: r.setWidth(halfW); break;
    case 2: r.setLeft(r.left() + halfW); break;
    case 3: r.setHeight(halfH); break;
    case 4: r.setTop(r.top() + halfH); break;
  }
  r.adjust(8, 8, -8, -8);
  dropOverlay_->setGeometry(r);
  dropOverlay_->setStyleSheet("background-color: rgba(62, 111, 255, 60); border: 2px solid rgb(62, 111, 255);");
  dropOverlay_->raise();
  dropOverlay_->show();
}

void BrowserWindow::OpenCommandBar(bool newTab) {
  if (callbacks_.openCommandBar) callbacks_.openCommandBar(newTab);
}

void BrowserWindow::OpenSettings() {
  if (callbacks_.openSettings) callbacks_.openSettings();
}

void BrowserWindow::PlaceOverlays(const IntRect&) {}

void BrowserWindow::paintEvent(QPaintEvent*) {
  if (!callbacks_.paint) return;
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  callbacks_.paint(canvas, static_cast<float>(width()), static_cast<float>(height()));
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (shell_) shell_->UpdateLayout();
  update();
}

void BrowserWindow::mousePressEvent(QMouseEvent* event) {
  if (!shell_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const Point p = ToPoint(event->position());
  const FrameHit hit = shell_->HitTestFrame(p);
  if (hit == FrameHit::Caption) {
    if (windowHandle()) windowHandle()->startSystemMove();
    return;
  }
  if (hit != FrameHit::Client) {
    if (windowHandle()) windowHandle()->startSystemResize(EdgesOf(hit));
    return;
  }
  const auto mods = event->modifiers();
  shell_->OnLeftPress(p, {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier)});
}

void BrowserWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click on the caption strip maximises, as on a title bar; the
  // second press of a double click elsewhere does nothing.
  if (shell_ && event->button() == Qt::LeftButton &&
      shell_->HitTestFrame(ToPoint(event->position())) == FrameHit::Caption) {
    ToggleMaximized();
  }
}

void BrowserWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!shell_) return;
  const Point p = ToPoint(event->position());
  shell_->OnMouseMove(p);
  UpdateCursor(p);
}

void BrowserWindow::UpdateCursor(Point p) {
  const FrameHit hit = shell_->HitTestFrame(p);
  if (hit != FrameHit::Client && hit != FrameHit::Caption && !shell_->State().dragging) {
    setCursor(CursorOfFrame(hit));
    return;
  }
  SetCursor(shell_->CursorAt(p));
}

void BrowserWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!shell_ || event->button() != Qt::LeftButton) return;
  shell_->OnLeftRelease();
  UpdateCursor(ToPoint(event->position()));
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  if (!closed_ && callbacks_.closing) {
    closed_ = true;
    callbacks_.closing();
  }
  event->accept();
}

}  // namespace zelm
