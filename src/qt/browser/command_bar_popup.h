// The command bar's popup: a borderless window with one line edit. It
// closes itself on a click outside it (a Qt popup), which the core sees as
// deactivation; Enter and Escape go to the core before the edit sees them.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include "app/command_bar.h"

namespace zelm {

class CommandBarPopup final : public QWidget, public CommandBarView {
  Q_OBJECT

 public:
  explicit CommandBarPopup(QWidget& owner);
  void Attach(CommandBar& bar) { bar_ = &bar; }

  // CommandBarView
  bool Create() override { return true; }
  void ApplyPalette(const ThemePalette& palette) override;
  void Place(const CommandBarPlacement& placement) override;
  void Show(const std::u16string& text) override;
  void Hide() override;
  void ShowMatches(const std::vector<CommandBarRow>& rows, int selected) override;

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget& owner_;
  QLineEdit* edit_;
  CommandBar* bar_ = nullptr;
  ThemePalette palette_ = MakePalette(Theme::Light);
  bool hiding_ = false;  // a hide the core asked for
  std::vector<CommandBarRow> rows_;
  int selected_ = -1;
};

}  // namespace zelm
