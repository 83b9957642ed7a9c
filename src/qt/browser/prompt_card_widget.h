// The card a page's question is asked on (a permission, an untrusted
// certificate), a child widget over the web views painted by the core. It
// takes the keyboard while shown: Escape refuses, Enter takes the safe
// answer of a warning. Presses and keys reach the card's answers only
// through its input protection.
#pragma once

#include <QWidget>

#include "app/page_prompts.h"
#include "qt/browser/overlay_widgets.h"

namespace zelm {

class PromptCardWidget final : public QWidget, public PromptCardView {
  Q_OBJECT

 public:
  PromptCardWidget(QWidget& window, PaletteSource palette, PagePrompts& prompts);

  void ShowPromptCard(const PromptCard& card) override;
  void HidePromptCard() override;

 protected:
  // Tooltips come from the core's regions of what is under the cursor.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PaletteSource palette_;
  PagePrompts& prompts_;
  PromptCard card_;
  PromptButton hovered_ = PromptButton::None;
};

}  // namespace zelm
