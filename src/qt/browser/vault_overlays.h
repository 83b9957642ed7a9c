// The vault's pieces of the main window: the suggestion list under a login
// field and the save bar across the content. Both are child widgets drawn
// by the core over the web views; page code can neither see nor click
// them. While the list is shown, Up, Down, Enter and Escape go to it
// before the page sees them, and a press anywhere else closes it. Presses
// and keys reach their answers only through the input protection.
#pragma once

#include <QWidget>

#include <functional>

#include "app/vault_flows.h"
#include "qt/browser/overlay_widgets.h"

namespace zelm {

class SuggestionPopup final : public QWidget {
  Q_OBJECT

 public:
  SuggestionPopup(QWidget& window, PaletteSource palette, VaultFlows& flows);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double-click, which the input protection refuses.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  PaletteSource palette_;
  VaultFlows& flows_;
};

class SaveLoginBarWidget final : public QWidget {
  Q_OBJECT

 public:
  SaveLoginBarWidget(QWidget& window, PaletteSource palette, VaultFlows& flows);
  void Place(const SaveBarLayout& layout);

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PaletteSource palette_;
  VaultFlows& flows_;
  SaveBarLayout layout_;
  SaveBarButton hovered_ = SaveBarButton::None;
};

class VaultOverlays final : public QObject, public VaultViews {
  Q_OBJECT

 public:
  VaultOverlays(QWidget& window, PaletteSource palette, VaultFlows& flows);

  void ShowSuggestions(const Rect& box) override;
  void HideSuggestions() override;
  void ShowSaveBar(const SaveBarLayout& layout) override;
  void HideSaveBar() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  VaultFlows& flows_;
  SuggestionPopup* popup_;
  SaveLoginBarWidget* bar_;
};

}  // namespace zelm
