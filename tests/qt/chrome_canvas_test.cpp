// The QPainter canvas on an image: exact fills, antialiased corners, text
// clipped to its box, aligned and centred as its format says, and trimming
// measured with the real font.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "qt/qpainter_canvas.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The bounding box of every non-white pixel, or an empty rect.
QRect InkBounds(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kWhite) box = box.united(QRect(x, y, 1, 1));
  return box;
}

class ChromeQPainterCanvas : public ::testing::Test {
 protected:
  ChromeQPainterCanvas() : image(200, 60, QImage::Format_RGB32) { image.fill(kWhite); }
  template <typename Draw>
  void Paint(Draw draw) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    draw(canvas);
  }
  QImage image;
};

TEST_F(ChromeQPainterCanvas, FillsAreExactAndRoundedCornersAntialiased) {
  Paint([](QPainterCanvas& c) {
    c.FillRect({10, 10, 40, 40}, 0x123456);
    c.FillRoundedRect({60, 10, 100, 50}, 9, 0x007AFF);
  });
  EXPECT_EQ(image.pixel(25, 25), 0xFF123456u);
  EXPECT_EQ(image.pixel(9, 25), kWhite);
  EXPECT_EQ(image.pixel(80, 30), 0xFF007AFFu);
  EXPECT_EQ(image.pixel(60, 10), kWhite) << "the corner is cut";
  const QRgb edge = image.pixel(62, 12);
  EXPECT_NE(edge, kWhite);
  EXPECT_NE(edge, 0xFF007AFFu) << "partly covered pixels are blended";
}

TEST_F(ChromeQPainterCanvas, TextStaysInsideItsBox) {
  const RectF box{50, 20, 90, 40};
  Paint([&](QPainterCanvas& c) {
    c.DrawText(u"A very long label that overflows", popupLabelFormat, box, 0x000000);
  });
  const QRect ink = InkBounds(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 50);
  EXPECT_LE(ink.right(), 89);
  EXPECT_GE(ink.top(), 20);
  EXPECT_LE(ink.bottom(), 39);
}

TEST_F(ChromeQPainterCanvas, AlignmentAndVerticalCentring) {
  struct Case {
    TextFormat format;
    bool centred;
  };
  for (const Case c : {Case{smallCenteredFormat, true}, Case{bodyFormat, false}}) {
    image.fill(kWhite);
    Paint([&](QPainterCanvas& canvas) { canvas.DrawText(u"HH", c.format, {20, 10, 180, 50}, 0x000000); });
    const QRect ink = InkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    const double midY = (ink.top() + ink.bottom() + 1) / 2.0;
    EXPECT_NEAR(midY, 30, 2.5) << "capitals sit around the box's middle";
    if (c.centred) {
      EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100, 1.5);
    } else {
      EXPECT_LE(ink.left(), 23);
      EXPECT_GE(ink.left(), 20);
    }
  }
}

TEST_F(ChromeQPainterCanvas, TrimmingUsesTheRealFont) {
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  const std::u16string title = u"An extraordinarily long page title that cannot fit";
  const std::u16string trimmed = TrimWithEllipsis(title, smallFormat, 100, canvas);
  EXPECT_EQ(trimmed.back(), u'\u2026');
  EXPECT_EQ(title.compare(0, trimmed.size() - 1, trimmed, 0, trimmed.size() - 1), 0);
  EXPECT_LE(canvas.MeasureText(trimmed, smallFormat), 100);
  // One more character would not have fitted.
  std::u16string longer = title.substr(0, trimmed.size());
  longer.push_back(u'\u2026');
  EXPECT_GT(canvas.MeasureText(longer, smallFormat), 100);
}

TEST_F(ChromeQPainterCanvas, FontsArePixelSizedSansSerif) {
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  const QFontInfo body(canvas.FontFor(bodyFormat));
  const QFontInfo bold(canvas.FontFor(bodyBoldCenteredFormat));
  EXPECT_EQ(body.pixelSize(), 13);
  EXPECT_GE(bold.weight(), QFont::DemiBold);
  EXPECT_LT(body.weight(), QFont::DemiBold);
  // Wider text for the larger format at the same content.
  EXPECT_GT(canvas.MeasureText(u"Configurações", popupTitleFormat),
            canvas.MeasureText(u"Configurações", popupSectionFormat));
  // "Segoe UI" where it is installed, else whatever face the system's
  // general family resolves to.
  const QFont system(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  const QString expected = QFontDatabase::families().contains(QStringLiteral("Segoe UI"))
                               ? QStringLiteral("Segoe UI")
                               : QFontInfo(system).family();
  EXPECT_EQ(body.family().toStdString(), expected.toStdString());
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
