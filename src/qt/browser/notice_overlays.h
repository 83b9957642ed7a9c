// The notice line's pieces beside the main window's own paint: the passing
// status text, a child widget over the pages drawn by the core, the
// window's accessible description (what the notice line says), and the
// desktop's file manager for a notice's folder.
#pragma once

#include <QObject>
#include <QWidget>

#include "app/browser_app.h"
#include "qt/browser/overlay_widgets.h"

namespace zelm {

class NoticeOverlays final : public QObject, public NoticeView {
  Q_OBJECT

 public:
  NoticeOverlays(QWidget& window, PaletteSource palette);

  void ShowStatus(const Rect& rect, const std::u16string& text) override;
  void HideStatus() override;
  void Announce(const std::u16string& text) override;
  void OpenFolder(const std::string& folder) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::u16string text_;  // the bubble paints it
  QWidget* bubble_;
};

}  // namespace zelm
