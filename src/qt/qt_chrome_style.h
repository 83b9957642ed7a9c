// Conversions between the core's colours and texts and Qt's, and the
// chrome's font, shared by the popups, overlays and dialogs.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

class QHelpEvent;
class QWidget;

namespace zelm {

inline QColor ToQColor(Color rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

// A palette entry stored in 0x00BBGGRR order.
inline QColor FromByteSwapped(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// Shows the tooltip of the region under a tooltip event's point in the
// theme's colours, only while the cursor stays on that region, or hides any
// tooltip shown.
void ShowRegionTooltip(QWidget& widget, const HitRegions& regions, const QHelpEvent& help, const ThemePalette& palette);

// "Segoe UI", or the system's sans-serif face where it is missing.
QFont ChromeFont(int pixelSize, int weight = 400);

}  // namespace zelm
