// The overlays of the main window as child widgets stacked over the web
// views: the header overlay (title and window buttons), the peek handle
// and the drop overlay. They draw through the core and only forward the
// header's mouse to it; the other two let the mouse through.
#pragma once

#include <QWidget>

#include <functional>

#include "app/overlays.h"
#include "app/page_fullscreen.h"
#include "ui/theme_palette.h"

namespace zelm {

using PaletteSource = std::function<const ThemePalette&()>;

// Names an overlay the core draws (tests and tools find it by name), keeps
// it opaque and out of the keyboard's way, and hides it until placed.
void SetUpOverlay(QWidget& widget, const char* name);
// Puts an overlay at `r` in the window, above the web views, and shows it.
void PlaceOverlay(QWidget& widget, const Rect& r);

class HeaderOverlay final : public QWidget {
  Q_OBJECT

 public:
  HeaderOverlay(QWidget& window, PaletteSource palette, std::function<void(HeaderAction)> act);

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  PaletteSource palette_;
  std::function<void(HeaderAction)> act_;
  int hotButton_ = 0;  // 0 none, 1 minimise, 2 maximise, 3 close
};

class PeekHandle final : public QWidget {
  Q_OBJECT

 public:
  PeekHandle(QWidget& window, PaletteSource palette);
  void Place(const PeekHandlePlacement& placement);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaletteSource palette_;
  PeekHandlePlacement placement_;
};

// The notice over a page that took the screen: a window of its own, above
// the fullscreen window and never taking the mouse or the keyboard, named
// by what it says so that it reads out as it shows.
class FullscreenNoticeWindow final : public QWidget, public FullscreenNoticeView {
  Q_OBJECT

 public:
  FullscreenNoticeWindow(QWidget& window, PaletteSource palette);
  void ShowFullscreenNotice(const FullscreenNotice& notice) override;
  void HideFullscreenNotice() override { hide(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget& window_;
  PaletteSource palette_;
  FullscreenNotice notice_;
};

class DropOverlay final : public QWidget {
  Q_OBJECT

 public:
  DropOverlay(QWidget& window, PaletteSource palette);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PaletteSource palette_;
};

}  // namespace zelm
