#include "qt/browser/command_bar_popup.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"

namespace zelm {

CommandBarPopup::CommandBarPopup(QWidget& owner)
    : QWidget(&owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner), edit_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("ZelmCommandBarPopup"));
  resize(540, kCommandBarHeight);
  edit_->setFrame(false);
  edit_->setFont(ChromeFont(16));
  edit_->installEventFilter(this);
  edit_->setGeometry(16, 12, 508, 22);
  // Only what the user types is searched for, not the text the bar opens with.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (bar_) bar_->OnTextEdited(ToU16(text));
  });
}

void CommandBarPopup::ShowMatches(const std::vector<CommandBarRow>& rows, int selected) {
  rows_ = rows;
  selected_ = selected;
  update();
}

bool CommandBarPopup::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, MatchRowTips(static_cast<float>(width()), rows_), *static_cast<QHelpEvent*>(event),
                    palette_);
  return true;
}

void CommandBarPopup::mousePressEvent(QMouseEvent* event) {
  const int row = MatchRowAt(static_cast<int>(event->position().y()), rows_.size());
  if (bar_ && row >= 0 && event->button() == Qt::LeftButton) {
    bar_->OnMatchClicked(row);
    return;
  }
  QWidget::mousePressEvent(event);
}

void CommandBarPopup::ApplyPalette(const ThemePalette& palette) {
  palette_ = palette;
  QPalette colours = edit_->palette();
  colours.setColor(QPalette::Base, FromByteSwapped(palette.gdiBackground));
  colours.setColor(QPalette::Text, FromByteSwapped(palette.gdiText));
  colours.setColor(QPalette::Highlight, ToQColor(palette.accent));
  colours.setColor(QPalette::HighlightedText, QColor(Qt::white));
  edit_->setPalette(colours);
  update();
}

void CommandBarPopup::Place(const CommandBarPlacement& p) {
  setGeometry(QRect(owner_.mapToGlobal(QPoint(p.x, p.y)), QSize(p.width, p.height)));
  edit_->setGeometry(p.edit.left, p.edit.top, p.edit.Width(), p.edit.Height());
}

void CommandBarPopup::Show(const std::u16string& text) {
  edit_->setText(ToQString(text));
  edit_->selectAll();
  show();
  raise();
  edit_->setFocus(Qt::PopupFocusReason);
}

void CommandBarPopup::Hide() {
  hiding_ = true;
  hide();
  hiding_ = false;
}

bool CommandBarPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && bar_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      bar_->OnEnter(ToU16(edit_->text()));
      return true;
    }
    if (key == Qt::Key_Escape) {
      bar_->OnEscape();
      return true;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && bar_->OnArrow(key == Qt::Key_Down ? 1 : -1)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CommandBarPopup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromByteSwapped(palette_.gdiBackground));
  painter.setPen(ToQColor(palette_.border));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  QPainterCanvas canvas(painter);
  PaintMatchRows(canvas, palette_, static_cast<float>(width()), rows_, selected_);
}

void CommandBarPopup::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Qt closes a popup on a click outside it: that is the deactivation.
  if (!hiding_ && bar_) bar_->OnDeactivated();
}

}  // namespace zelm
