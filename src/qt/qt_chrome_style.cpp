#include "qt/qt_chrome_style.h"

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

}  // namespace zelm
