// The frameless main window: Qt events in, shell calls out. It paints the
// chrome through the core's drawing code and hosts the web views as child
// widgets placed by the web content host.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/shell.h"
#include "app/shell_ports.h"

namespace zelm {

class Canvas;

class BrowserWindow : public QWidget, public ShellWindow {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(Canvas&, float width, float height)> paint;
    std::function<void(bool newTab)> openCommandBar;
    std::function<void()> openSettings;
    std::function<void()> closing;  // the window is about to close: save and shut down
  };

  explicit BrowserWindow(const QString& title);

  void Attach(Shell& shell, Callbacks callbacks);

  // ShellWindow
  bool Exists() const override { return true; }
  IntRect ClientRect() const override { return {0, 0, width(), height()}; }
  bool IsMaximized() const override { return isMaximized(); }
  void Invalidate() override { update(); }
  void RedrawNow() override { repaint(); }
  void FocusMainWindow() override { setFocus(Qt::MouseFocusReason); }
  void CaptureMouse() override { grabMouse(); }
  void ReleaseMouse() override { releaseMouse(); }
  void SetCursor(CursorShape shape) override;
  void Minimize() override { showMinimized(); }
  void ToggleMaximized() override;
  void RequestClose() override { close(); }
  void ShowDropOverlay(int zone, const IntRect& contentRect) override;
  void OpenCommandBar(bool newTab) override;
  void OpenSettings() override;
  void PlaceOverlays(const IntRect& contentRect) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Point ToPoint(const QPointF& p) const { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }
  void UpdateCursor(Point p);

  Shell* shell_ = nullptr;
  Callbacks callbacks_;
  QWidget* dropOverlay_ = nullptr;
  bool closed_ = false;
};

}  // namespace zelm
