#include "qt/browser/page_overlays.h"

#include <QApplication>
#include <QChildEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/page_progress.h"
#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"

namespace zelm {
namespace {

// A widget that only paints through the core.
class PaintedOverlay final : public QWidget {
 public:
  PaintedOverlay(QWidget& window, const char* name, std::function<void(Canvas&, int, int)> paint)
      : QWidget(&window), paint_(std::move(paint)) {
    SetUpOverlay(*this, name);
    // Clicks go through to the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPainterCanvas canvas(painter);
    paint_(canvas, width(), height());
  }

 private:
  std::function<void(Canvas&, int, int)> paint_;
};

}  // namespace

FindBarWidget::FindBarWidget(QWidget& window, PaletteSource palette, PageTools& tools)
    : QWidget(&window), palette_(std::move(palette)), tools_(tools), edit_(new QLineEdit(this)) {
  SetUpOverlay(*this, "ZelmFindBar");
  setMouseTracking(true);
  // The browser's own keys pass the edit box by; these are the bar's.
  setProperty("zelmOwnKeys", true);
  edit_->setObjectName(QStringLiteral("ZelmFindEdit"));
  edit_->setFrame(false);
  edit_->setFont(ChromeFont(13));
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { tools_.OnFindTextEdited(ToU16(text)); });
}

void FindBarWidget::ApplyPalette() {
  const ThemePalette& p = palette_();
  QPalette colours = edit_->palette();
  colours.setColor(QPalette::Base, ToQColor(p.controlFill));
  colours.setColor(QPalette::Text, ToQColor(p.text));
  colours.setColor(QPalette::Highlight, ToQColor(p.accent));
  colours.setColor(QPalette::HighlightedText, QColor(Qt::white));
  edit_->setPalette(colours);
}

void FindBarWidget::Place(const FindBarLayout& layout, const FindBarState& state, bool focus) {
  layout_ = layout;
  state_ = state;
  ApplyPalette();
  const QString text = ToQString(state.text);
  if (edit_->text() != text) edit_->setText(text);
  edit_->setGeometry(layout.edit.left, layout.edit.top, layout.edit.Width(), layout.edit.Height());
  zelm::PlaceOverlay(*this, layout.bar);
  if (focus) {
    window()->activateWindow();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
  }
}

bool FindBarWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_F3: tools_.OnFindStep(shift); return true;
      case Qt::Key_Escape: tools_.OnFindClose(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool FindBarWidget::event(QEvent* event) {
  // The edit box's own tooltip events come here too: it has none of its own.
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowRegionTooltip(*this, FindBarTips(layout_), *static_cast<QHelpEvent*>(event), palette_());
  return true;
}

void FindBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterCanvas canvas(painter);
  PaintFindBar(canvas, palette_(), layout_, state_, hovered_);
}

void FindBarWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const FindBarButton hovered = FindBarButtonAt(layout_, p.x(), p.y());
  if (hovered == hovered_) return;
  hovered_ = hovered;
  update();
}

void FindBarWidget::leaveEvent(QEvent* event) {
  hovered_ = FindBarButton::None;
  update();
  QWidget::leaveEvent(event);
}

void FindBarWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  switch (FindBarButtonAt(layout_, p.x(), p.y())) {
    case FindBarButton::Previous: tools_.OnFindStep(true); break;
    case FindBarButton::Next: tools_.OnFindStep(false); break;
    case FindBarButton::Close: tools_.OnFindClose(); break;
    case FindBarButton::None: edit_->setFocus(Qt::MouseFocusReason); break;
  }
}

PageOverlays::PageOverlays(QWidget& window, PaletteSource palette, PageTools& tools)
    : QObject(&window),
      window_(window),
      findBar_(new FindBarWidget(window, palette, tools)),
      zoomIndicator_(new PaintedOverlay(window, "ZelmZoomIndicator",
                                        [this, palette](Canvas& canvas, int w, int h) {
                                          PaintZoomIndicator(canvas, palette(), w, h, zoomPercent_);
                                        })),
      progressLine_(new PaintedOverlay(window, "ZelmProgressLine", [this, palette](Canvas& canvas, int w, int h) {
        PaintProgressLine(canvas, palette(), w, h, progressPercent_);
      })) {
  zoomTimer_.setSingleShot(true);
  connect(&zoomTimer_, &QTimer::timeout, zoomIndicator_, &QWidget::hide);
  window.installEventFilter(this);
}

void PageOverlays::ShowFindBar(const FindBarLayout& layout, const FindBarState& state, bool focus) {
  findBar_->Place(layout, state, focus);
}

void PageOverlays::HideFindBar() {
  findBar_->hide();
}

void PageOverlays::FlashZoomIndicator(const Rect& rect, int percent) {
  zoomPercent_ = percent;
  PlaceOverlay(*zoomIndicator_, rect);
  zoomTimer_.start(kZoomIndicatorMs);
}

void PageOverlays::ShowProgressLine(const Rect& rect, int percent) {
  progressPercent_ = percent;
  PlaceOverlay(*progressLine_, rect);
}

void PageOverlays::HideProgressLine() { progressLine_->hide(); }

bool PageOverlays::eventFilter(QObject* watched, QEvent* event) {
  // A web view made later would otherwise cover them.
  if (watched == &window_ && event->type() == QEvent::ChildAdded) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          for (QWidget* overlay : {static_cast<QWidget*>(findBar_), zoomIndicator_, progressLine_}) {
            if (overlay->isVisible()) overlay->raise();
          }
        },
        Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelm
