// The downloads' pieces of the main window: the indicator and the list,
// child widgets over the web views drawn by the core. Clicks go to the
// core; opening a file or its folder goes to the desktop.
#pragma once

#include <QObject>
#include <QWidget>

#include "app/downloads.h"
#include "qt/browser/overlay_widgets.h"

namespace zelm {

class DownloadIndicatorWidget final : public QWidget {
  Q_OBJECT

 public:
  DownloadIndicatorWidget(QWidget& window, PaletteSource palette, Downloads& downloads);

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  PaletteSource palette_;
  Downloads& downloads_;
};

class DownloadPanelWidget final : public QWidget {
  Q_OBJECT

 public:
  DownloadPanelWidget(QWidget& window, PaletteSource palette, Downloads& downloads);
  void Place(DownloadPanelLayout layout);

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PaletteSource palette_;
  Downloads& downloads_;
  DownloadPanelLayout layout_;
  int hovered_ = -1;  // index into layout_.buttons
};

class DownloadOverlays final : public QObject, public DownloadsView {
  Q_OBJECT

 public:
  DownloadOverlays(QWidget& window, PaletteSource palette, Downloads& downloads, std::function<Rect()> contentRect);

  void ShowIndicator(const Rect& rect) override;
  void HideIndicator() override;
  void ShowPanel(const Rect& rect) override;
  void HidePanel() override;
  void OpenFile(const std::string& path) override;
  void OpenFolderOf(const std::string& path) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  Downloads& downloads_;
  std::function<Rect()> contentRect_;
  DownloadIndicatorWidget* indicator_;
  DownloadPanelWidget* panel_;
};

}  // namespace zelm
