#include "qt/browser/notice_overlays.h"

#include <QDesktopServices>
#include <QEvent>
#include <QPainter>
#include <QUrl>

#include "qt/qpainter_canvas.h"
#include "qt/qt_chrome_style.h"
#include "ui/notice_line.h"

namespace zelm {
namespace {

class StatusBubble final : public QWidget {
 public:
  StatusBubble(QWidget& window, PaletteSource palette, const std::u16string& text)
      : QWidget(&window), palette_(std::move(palette)), text_(text) {
    SetUpOverlay(*this, "ZelmStatusBubble");
    // Clicks go through to the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QPainterCanvas canvas(painter);
    PaintStatusBubble(canvas, palette_(), width(), height(), text_);
  }

 private:
  PaletteSource palette_;
  const std::u16string& text_;
};

}  // namespace

NoticeOverlays::NoticeOverlays(QWidget& window, PaletteSource palette)
    : QObject(&window), window_(window), bubble_(new StatusBubble(window, std::move(palette), text_)) {
  window.installEventFilter(this);
}

void NoticeOverlays::ShowStatus(const Rect& rect, const std::u16string& text) {
  const QRect wanted(rect.left, rect.top, rect.Width(), rect.Height());
  if (bubble_->isVisible() && bubble_->geometry() == wanted && text == text_) return;
  text_ = text;
  PlaceOverlay(*bubble_, rect);
}

void NoticeOverlays::HideStatus() { bubble_->hide(); }

void NoticeOverlays::Announce(const std::u16string& text) { window_.setAccessibleDescription(ToQString(text)); }

void NoticeOverlays::OpenFolder(const std::string& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

bool NoticeOverlays::eventFilter(QObject* watched, QEvent* event) {
  // A web view made later would otherwise cover the bubble.
  if (watched == &window_ && event->type() == QEvent::ChildAdded) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (bubble_->isVisible()) bubble_->raise();
        },
        Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelm
