// The frameless main window: Qt events in, shell calls out. It paints the
// chrome through the core's drawing code and hosts the web views as child
// widgets placed by the web content host.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/overlays.h"
#include "app/shell.h"
#include "app/shell_commands.h"
#include "app/shell_ports.h"
#include "ui/theme_palette.h"

namespace zelm {

class Canvas;
class DropOverlay;
class HeaderOverlay;
class PeekHandle;

class BrowserWindow : public QWidget, public ShellWindow {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(Canvas&, float width, float height)> paint;
    std::function<void(bool newTab)> openCommandBar;
    std::function<void()> openSettings;
    // The user asks to close the window: false keeps it open.
    std::function<bool()> mayClose;
    std::function<void()> closing;  // the window is about to close: save and shut down
    // False when the key did nothing: it goes on to the page.
    std::function<bool(ShortcutKey, KeyModifiers)> key;
    std::function<void(int direction)> zoomWheel;  // Ctrl+wheel over a page
    std::function<void(Point)> rightPress;
    std::function<void()> moved;
    std::function<const ThemePalette&()> palette;  // the current theme's
  };

  explicit BrowserWindow(const QString& title);

  void Attach(Shell& shell, Callbacks callbacks);

  // What the hover tick needs: whether this window is in front, and the
  // cursor in client coordinates.
  bool IsInFront() const { return isActiveWindow(); }
  Point CursorPosition() const;
  const ThemePalette& CurrentPalette() const;

  // ShellWindow
  bool Exists() const override { return true; }
  Rect ClientRect() const override { return {0, 0, width(), height()}; }
  bool IsMaximized() const override { return isMaximized(); }
  bool IsMinimized() const override { return isMinimized(); }
  bool IsShown() const override { return isVisible(); }
  bool IsFullScreen() const override { return isFullScreen(); }
  void SetWindowMode(WindowMode mode) override;
  void Invalidate() override {
    regionsStale_ = true;
    update();
  }
  void RedrawNow() override { repaint(); }
  // Activates the window too: without a window manager nothing else would.
  void FocusMainWindow() override;
  void CaptureMouse() override { grabMouse(); }
  void ReleaseMouse() override { releaseMouse(); }
  void SetCursor(CursorShape shape) override;
  void Minimize() override { showMinimized(); }
  void ToggleMaximized() override;
  void RequestClose() override { close(); }
  // Closes without asking anything: nobody may be there to answer (a
  // signal at logout).
  void CloseUnattended();
  void ShowDropOverlay(int zone, const Rect& contentRect) override;
  void OpenCommandBar(bool newTab) override;
  void OpenSettings() override;
  void PlaceOverlays(const OverlayPlacement& placement) override;
  int ShowContextMenu(const std::vector<MenuItem>& items, int x, int y) override;
  void EditInPlace(const Rect& rect, const std::u16string& text,
                   std::function<void(const std::u16string&)> done) override;

 protected:
  // Tooltips come from the hit region under the cursor.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Presses inside the pages (child widgets of this window) pick the pane.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Point ToPoint(const QPointF& p) const { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }
  void UpdateCursor(Point p);
  void OnHeaderAction(HeaderAction action);
  void RaiseOverlays();

  Shell* shell_ = nullptr;
  Callbacks callbacks_;
  ThemePalette lightPalette_ = MakePalette(Theme::Light);  // until attached
  HeaderOverlay* header_ = nullptr;
  PeekHandle* peekHandle_ = nullptr;
  DropOverlay* dropOverlay_ = nullptr;
  QWidget* nameEditor_ = nullptr;  // the in-place name editor while it is open
  bool closed_ = false;
  bool unattended_ = false;
  // Clicks are resolved against the regions the last paint registered. A
  // change not painted yet (the list scrolled, the space switched) would
  // send the next click to what used to be there, so input first paints.
  bool regionsStale_ = false;
  void PaintIfStale();
};

}  // namespace zelm
