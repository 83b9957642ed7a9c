#include "qt/browser/browser_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QHelpEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QQuickWidget>

#include "qt/browser/overlay_widgets.h"
#include "qt/qt_chrome_style.h"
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

ShortcutKey ShortcutKeyOf(int key) {
  switch (key) {
    case Qt::Key_T: return ShortcutKey::T;
    case Qt::Key_L: return ShortcutKey::L;
    case Qt::Key_B: return ShortcutKey::B;
    case Qt::Key_W: return ShortcutKey::W;
    case Qt::Key_R: return ShortcutKey::R;
    case Qt::Key_N: return ShortcutKey::N;
    case Qt::Key_K: return ShortcutKey::K;
    case Qt::Key_D: return ShortcutKey::D;
    case Qt::Key_P: return ShortcutKey::P;
    case Qt::Key_F5: return ShortcutKey::F5;
    case Qt::Key_Comma: return ShortcutKey::Comma;
    case Qt::Key_Left: return ShortcutKey::Left;
    case Qt::Key_Right: return ShortcutKey::Right;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ShortcutKey::Tab;
    case Qt::Key_PageUp: return ShortcutKey::PageUp;
    case Qt::Key_PageDown: return ShortcutKey::PageDown;
    case Qt::Key_1: return ShortcutKey::Digit1;
    case Qt::Key_2: return ShortcutKey::Digit2;
    case Qt::Key_3: return ShortcutKey::Digit3;
    case Qt::Key_4: return ShortcutKey::Digit4;
    case Qt::Key_5: return ShortcutKey::Digit5;
    case Qt::Key_6: return ShortcutKey::Digit6;
    case Qt::Key_7: return ShortcutKey::Digit7;
    case Qt::Key_8: return ShortcutKey::Digit8;
    case Qt::Key_9: return ShortcutKey::Digit9;
    case Qt::Key_0: return ShortcutKey::Digit0;
    case Qt::Key_F: return ShortcutKey::F;
    case Qt::Key_U: return ShortcutKey::U;
    case Qt::Key_S: return ShortcutKey::S;
    case Qt::Key_F3: return ShortcutKey::F3;
    case Qt::Key_Plus: return ShortcutKey::Plus;
    case Qt::Key_Minus: return ShortcutKey::Minus;
    case Qt::Key_Equal: return ShortcutKey::Equal;
    case Qt::Key_Escape: return ShortcutKey::Escape;
    case Qt::Key_F11: return ShortcutKey::F11;
    case Qt::Key_Q: return ShortcutKey::Q;
    default: return ShortcutKey::Other;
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
  // Controls explain themselves to a pointer resting on them, also while
  // another window has the keyboard (Qt's default shows tooltips only in
  // the active window; its overlays and popups are covered too).
  setAttribute(Qt::WA_AlwaysShowToolTips);
  resize(1280, 760);

  const PaletteSource palette = [this]() -> const ThemePalette& { return CurrentPalette(); };
  header_ = new HeaderOverlay(*this, palette, [this](HeaderAction action) { OnHeaderAction(action); });
  peekHandle_ = new PeekHandle(*this, palette);
  dropOverlay_ = new DropOverlay(*this, palette);
  qApp->installEventFilter(this);
  // Qt picks a window's surface once, when it makes the native window: a
  // plain raster one unless a child draws through the GPU. The first web
  // view is such a child, and adding it to a raster window makes Qt throw
  // the native window away and make a new one (gone for a moment, the
  // keyboard focus and keys pressed then lost). A hidden child of that
  // kind, there from the start, gives the window its GPU surface at once;
  // hidden, it never renders.
  (new QQuickWidget(this))->hide();
}

const ThemePalette& BrowserWindow::CurrentPalette() const {
  return callbacks_.palette ? callbacks_.palette() : lightPalette_;
}

void BrowserWindow::FocusMainWindow() {
  activateWindow();
  setFocus(Qt::MouseFocusReason);
}

Point BrowserWindow::CursorPosition() const { return ToPoint(mapFromGlobal(QCursor::pos())); }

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

void BrowserWindow::SetWindowMode(WindowMode mode) {
  switch (mode) {
    case WindowMode::Normal: showNormal(); break;
    case WindowMode::Maximized: showMaximized(); break;
    case WindowMode::FullScreen: showFullScreen(); break;
  }
}

void BrowserWindow::ShowDropOverlay(int zone, const Rect& content) {
  const std::optional<Rect> r = DropOverlayRect(content, zone);
  if (!r) {
    dropOverlay_->hide();
    return;
  }
  dropOverlay_->setGeometry(r->left, r->top, r->Width(), r->Height());
  dropOverlay_->raise();
  dropOverlay_->show();
  dropOverlay_->update();
}

void BrowserWindow::OpenCommandBar(bool newTab) {
  if (callbacks_.openCommandBar) callbacks_.openCommandBar(newTab);
}

void BrowserWindow::OpenSettings() {
  if (callbacks_.openSettings) callbacks_.openSettings();
}

void BrowserWindow::PlaceOverlays(const OverlayPlacement& placement) {
  if (placement.header) {
    const Rect& r = *placement.header;
    header_->setGeometry(r.left, r.top, r.Width(), r.Height());
    header_->raise();
    header_->show();
    header_->update();
  } else {
    header_->hide();
  }
  if (placement.peekHandle) {
    peekHandle_->Place(*placement.peekHandle);
    peekHandle_->raise();
    peekHandle_->show();
  } else {
    peekHandle_->hide();
  }
}

void BrowserWindow::RaiseOverlays() {
  peekHandle_->raise();
  header_->raise();
  dropOverlay_->raise();
}

void BrowserWindow::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A web view made later would otherwise cover the overlays.
  if (event->added() && header_ && event->child()->isWidgetType()) {
    QMetaObject::invokeMethod(this, &BrowserWindow::RaiseOverlays, Qt::QueuedConnection);
  }
}

namespace {

void AddMenuItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      menu.addSeparator();
    } else if (!item.children.empty()) {
      AddMenuItems(*menu.addMenu(ToQString(item.text)), item.children);
    } else {
      menu.addAction(ToQString(item.text))->setData(item.id);
    }
  }
}

// The in-place name editor: Enter or leaving it keeps the text, Escape
// drops it. It deletes itself once it has answered.
class NameEditor final : public QLineEdit {
 public:
  NameEditor(QWidget& parent, std::function<void(const std::u16string&)> done)
      : QLineEdit(&parent), done_(std::move(done)) {}

  void Finish(bool keep) {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    hide();
    deleteLater();
    if (keep) done(ToU16(text()));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return Finish(true);
    if (event->key() == Qt::Key_Escape) return Finish(false);
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    Finish(true);
  }

 private:
  std::function<void(const std::u16string&)> done_;
};

}  // namespace

int BrowserWindow::ShowContextMenu(const std::vector<MenuItem>& items, int x, int y) {
  QMenu menu(this);
  AddMenuItems(menu, items);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(x, y)));
  return chosen ? chosen->data().toInt() : 0;
}

void BrowserWindow::EditInPlace(const Rect& rect, const std::u16string& text,
                                std::function<void(const std::u16string&)> done) {
  if (nameEditor_) static_cast<NameEditor*>(nameEditor_)->Finish(true);
  auto* editor = new NameEditor(*this, std::move(done));
  nameEditor_ = editor;
  connect(editor, &QObject::destroyed, this, [this, editor] {
    if (nameEditor_ == editor) nameEditor_ = nullptr;
  });
  const ThemePalette& p = CurrentPalette();
  editor->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1.5px solid %3; "
                                       "border-radius: 6px; padding: 0 6px; }")
                            .arg(ToQColor(p.raisedFill).name(), ToQColor(p.text).name(), ToQColor(p.accent).name()));
  editor->setFont(ChromeFont(12));
  editor->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  editor->setText(ToQString(text));
  editor->selectAll();
  editor->show();
  editor->raise();
  activateWindow();
  editor->setFocus(Qt::OtherFocusReason);
}

void BrowserWindow::wheelEvent(QWheelEvent* event) {
  PaintIfStale();
  if (!shell_) return QWidget::wheelEvent(event);
  // A touchpad reports pixels; a wheel notch (120) moves three rows' worth.
  QPointF delta = event->pixelDelta();
  if (delta.isNull()) delta = QPointF(event->angleDelta()) * (48.0 / 120.0);
  if (event->inverted()) delta = -delta;
  shell_->OnWheel(ToPoint(event->position()), static_cast<float>(-delta.x()), static_cast<float>(-delta.y()));
  event->accept();
}

namespace {

// The find bar's edit box keeps Enter, Escape and F3 for itself.
bool KeptByOverlay(const QWidget& widget, int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && key != Qt::Key_F3) return false;
  for (const QWidget* w = &widget; w; w = w->parentWidget()) {
    if (w->property("zelmOwnKeys").toBool()) return true;
  }
  return false;
}

}  // namespace

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (!shell_ || watched == this || !watched->isWidgetType() ||
      (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Wheel)) {
    return QWidget::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  if (!isAncestorOf(widget) || widget == nameEditor_) return QWidget::eventFilter(watched, event);
  if (type == QEvent::Wheel) {
    // Ctrl+wheel zooms through the browser, so the level is the one it
    // remembers and shows; the engine would zoom on its own otherwise.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    if (!wheel->modifiers().testFlag(Qt::ControlModifier) || !callbacks_.zoomWheel) {
      return QWidget::eventFilter(watched, event);
    }
    if (delta != 0) callbacks_.zoomWheel(delta > 0 ? 1 : -1);
    return true;
  }
  if (type == QEvent::MouseButtonPress) {
    PaintIfStale();
    const auto* press = static_cast<QMouseEvent*>(event);
    shell_->OnContentPress(ToPoint(mapFromGlobal(press->globalPosition())));
    return QWidget::eventFilter(watched, event);
  }
  // The browser's shortcuts reach it while a page has the keyboard; the
  // page keeps every other key.
  const auto* key = static_cast<QKeyEvent*>(event);
  if (KeptByOverlay(*widget, key->key())) return QWidget::eventFilter(watched, event);
  const auto mods = key->modifiers();
  const ShortcutKey shortcut = ShortcutKeyOf(key->key());
  const KeyModifiers modifiers{mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                               mods.testFlag(Qt::AltModifier)};
  if (!callbacks_.key || ShortcutCommand(shortcut, modifiers) == ShellCommand::None ||
      !callbacks_.key(shortcut, modifiers)) {
    return QWidget::eventFilter(watched, event);
  }
  return true;
}

void BrowserWindow::OnHeaderAction(HeaderAction action) {
  switch (action) {
    case HeaderAction::MoveWindow:
      if (windowHandle()) windowHandle()->startSystemMove();
      break;
    case HeaderAction::Minimize: showMinimized(); break;
    case HeaderAction::ToggleMaximized: ToggleMaximized(); break;
    case HeaderAction::Close: close(); break;
    case HeaderAction::None: break;
  }
}

void BrowserWindow::keyPressEvent(QKeyEvent* event) {
  if (!callbacks_.key) return QWidget::keyPressEvent(event);
  const auto mods = event->modifiers();
  callbacks_.key(ShortcutKeyOf(event->key()), {mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                                               mods.testFlag(Qt::AltModifier)});
}

void BrowserWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (callbacks_.moved) callbacks_.moved();
}

bool BrowserWindow::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !shell_) return QWidget::event(event);
  PaintIfStale();
  ShowRegionTooltip(*this, shell_->State().hitRegions, *static_cast<QHelpEvent*>(event), CurrentPalette());
  return true;
}

void BrowserWindow::PaintIfStale() {
  if (regionsStale_) repaint();
}

void BrowserWindow::paintEvent(QPaintEvent*) {
  regionsStale_ = false;
  if (!callbacks_.paint) return;
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  callbacks_.paint(canvas, static_cast<float>(width()), static_cast<float>(height()));
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (shell_) shell_->UpdateLayout();
  Invalidate();
}

void BrowserWindow::mousePressEvent(QMouseEvent* event) {
  PaintIfStale();
  if (event->button() == Qt::RightButton && callbacks_.rightPress) {
    callbacks_.rightPress(ToPoint(event->position()));
    return;
  }
  if (shell_ && event->button() == Qt::MiddleButton) {
    shell_->OnMiddlePress(ToPoint(event->position()));
    return;
  }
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
  shell_->OnLeftPress(p, {.ctrl = mods.testFlag(Qt::ControlModifier), .shift = mods.testFlag(Qt::ShiftModifier)});
}

void BrowserWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  PaintIfStale();
  // A double click on the caption strip maximises, as on a title bar; the
  // second press of a double click elsewhere does nothing.
  if (shell_ && event->button() == Qt::LeftButton &&
      shell_->HitTestFrame(ToPoint(event->position())) == FrameHit::Caption) {
    ToggleMaximized();
  }
}

void BrowserWindow::mouseMoveEvent(QMouseEvent* event) {
  PaintIfStale();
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
  PaintIfStale();
  if (!shell_ || event->button() != Qt::LeftButton) return;
  shell_->OnLeftRelease();
  UpdateCursor(ToPoint(event->position()));
}

void BrowserWindow::changeEvent(QEvent* event) {
  // Losing activation takes the mouse away: a pending press or drag ends
  // without activating anything, as when the capture is lost. The header
  // overlay goes with it.
  if (shell_ && event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    releaseMouse();
    shell_->OnCaptureLost();
    shell_->OnWindowDeactivated();
  }
  QWidget::changeEvent(event);
}

void BrowserWindow::CloseUnattended() {
  unattended_ = true;
  close();
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  if (!closed_ && !unattended_ && callbacks_.mayClose && !callbacks_.mayClose()) {
    event->ignore();
    return;
  }
  if (!closed_ && callbacks_.closing) {
    closed_ = true;
    callbacks_.closing();
  }
  event->accept();
}

}  // namespace zelm
