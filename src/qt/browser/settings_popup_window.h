// The settings popup's window: paints the application's SettingsPopup and
// hands it the mouse. A click outside closes it (a Qt popup), as do Escape
// and the close pill.
#pragma once

#include <QWidget>

#include "app/browser_app.h"
#include "ui/settings_popup.h"

namespace zelm {

class SettingsPopupWindow final : public QWidget, public SettingsPopupView {
  Q_OBJECT

 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 613;

  explicit SettingsPopupWindow(QWidget& owner);
  void Attach(SettingsPopup& popup) { popup_ = &popup; }

  // SettingsPopupView
  bool Show() override;
  void Repaint() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget& owner_;
  SettingsPopup* popup_ = nullptr;
};

}  // namespace zelm
