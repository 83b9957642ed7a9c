#include "qt/qt_chrome_style.h"

#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include <QFontDatabase>

namespace zelm {

QFont ChromeFont(int pixelSize, int weight) {
  QFont font;
  font.setFamilies({QStringLiteral("Segoe UI"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

void ShowRegionTooltip(QWidget& widget, const HitRegions& regions, const QHelpEvent& help,
                       const ThemePalette& palette) {
  const auto region = FindHitRegion(regions, static_cast<float>(help.pos().x()), static_cast<float>(help.pos().y()));
  if (!region || region->tooltip.empty()) {
    QToolTip::hideText();
    return;
  }
  // Qt's yellow note would stand out of a dark window.
  QPalette colours = QToolTip::palette();
  colours.setColor(QPalette::ToolTipBase, ToQColor(palette.raisedFill));
  colours.setColor(QPalette::ToolTipText, ToQColor(palette.text));
  colours.setColor(QPalette::WindowText, ToQColor(palette.text));
  colours.setColor(QPalette::Window, ToQColor(palette.raisedFill));
  QToolTip::setPalette(colours);
  QToolTip::setFont(ChromeFont(12));
  const RectF& b = region->box;
  const QRect area(static_cast<int>(b.left), static_cast<int>(b.top), static_cast<int>(b.Width()) + 1,
                   static_cast<int>(b.Height()) + 1);
  QToolTip::showText(help.globalPos(), ToQString(region->tooltip), &widget, area);
}

}  // namespace zelm
