#include "app/overlays.h"

#include <algorithm>

#include "app/app_texts.h"
#include "app/shell_geometry.h"
#include "ui/chrome_metrics.h"
#include "ui/chrome_texts.h"

namespace zelm {
namespace {

constexpr int kHeaderButtonWidth = 36;
constexpr int kHeaderButtonsWidth = 3 * kHeaderButtonWidth;
constexpr int kPeekLength = 44;
constexpr int kPeekThickness = 4;
constexpr TextFormat kHeaderTitleFormat{12.0f, 500, TextAlign::Leading, true};

bool PeekBand(const AppSettings& s, const Rect& client, int x, int y) {
  switch (s.tabBarPosition) {
    case TabBarPosition::Right: return x >= client.right - 8;
    case TabBarPosition::Top: return y < 9;
    case TabBarPosition::Bottom: return y >= client.bottom - 8;
    case TabBarPosition::Left:
    default: return x < 9;
  }
}

bool LeftChrome(const AppSettings& s, const Rect& client, int x, int y) {
  const int w = static_cast<int>(ClampedSidebarWidth(s));
  const int h = static_cast<int>(ClampedBarHeight(s));
  switch (s.tabBarPosition) {
    case TabBarPosition::Right: return x < client.right - w - 12;
    case TabBarPosition::Top: return y > h + 12;
    case TabBarPosition::Bottom: return y < client.bottom - h - 12;
    case TabBarPosition::Left:
    default: return x > w + 12;
  }
}

}  // namespace

std::u16string_view WindowTitle(bool isPrivate) { return isPrivate ? texts::kPrivateWindowTitle : texts::kProductName; }

Rect HeaderOverlayRect(const Rect& content) {
  const int width = std::max(content.Width(), 120);
  return {content.left, 0, content.left + width, kHeaderOverlayHeight};
}

std::optional<PeekHandlePlacement> PlacePeekHandle(const AppSettings& settings, bool peeking,
                                                   int clientWidth, int clientHeight) {
  if (settings.sidebarVisible || peeking) return std::nullopt;
  const int alongX = (clientWidth - kPeekLength) / 2;
  const int alongY = (clientHeight - kPeekLength) / 2;
  const auto vertical = [](int x, int y) {
    return PeekHandlePlacement{{x, y, x + kPeekThickness, y + kPeekLength}, true};
  };
  const auto horizontal = [](int x, int y) {
    return PeekHandlePlacement{{x, y, x + kPeekLength, y + kPeekThickness}, false};
  };
  switch (settings.tabBarPosition) {
    case TabBarPosition::Right: return vertical(clientWidth - 7, alongY);
    case TabBarPosition::Top: return horizontal(alongX, 3);
    case TabBarPosition::Bottom: return horizontal(alongX, clientHeight - 7);
    case TabBarPosition::Left:
    default: return vertical(3, alongY);
  }
}

std::optional<Rect> DropOverlayRect(const Rect& content, int zone) {
  Rect r = content;
  const int midX = content.left + std::max(content.Width(), 0) / 2;
  const int midY = content.top + std::max(content.Height(), 0) / 2;
  switch (zone) {
    case 1: r.right = midX; break;
    case 2: r.left = midX; break;
    case 3: r.bottom = midY; break;
    case 4: r.top = midY; break;
    default: return std::nullopt;
  }
  r = {r.left + 8, r.top + 8, r.right - 8, r.bottom - 8};
  if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
  return r;
}

int HeaderButtonAt(int width, int x) {
  if (x >= width - kHeaderButtonWidth) return 3;
  if (x >= width - 2 * kHeaderButtonWidth) return 2;
  if (x >= width - kHeaderButtonsWidth) return 1;
  return 0;
}

HeaderAction HeaderPressAction(int width, int x) {
  return x < width - kHeaderButtonsWidth ? HeaderAction::MoveWindow : HeaderAction::None;
}

HeaderAction HeaderReleaseAction(int width, int x) {
  switch (HeaderButtonAt(width, x)) {
    case 1: return HeaderAction::Minimize;
    case 2: return HeaderAction::ToggleMaximized;
    case 3: return HeaderAction::Close;
    default: return HeaderAction::None;
  }
}

HeaderAction HeaderDoubleClickAction(int width, int x) {
  return x < width - kHeaderButtonsWidth ? HeaderAction::ToggleMaximized : HeaderAction::None;
}

HitRegions HeaderOverlayTips(int width, int height, bool maximized) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const auto column = [&](int button) {
    const float left = w - static_cast<float>((4 - button) * kHeaderButtonWidth);
    return RectF{left, 0, left + kHeaderButtonWidth - 1, h};
  };
  return {
      {column(1), HitKind::HitMinimize, 0, std::u16string(texts::kTipMinimize)},
      {column(2), HitKind::HitMaximize, 0, std::u16string(maximized ? texts::kTipRestore : texts::kTipMaximize)},
      {column(3), HitKind::HitClose, 0, std::u16string(texts::kTipCloseWindow)},
      {{0, 0, std::max(w - kHeaderButtonsWidth - 1, 0.0f), h},
       HitKind::HitMoveWindow,
       0,
       std::u16string(texts::kTipMoveWindow)},
  };
}

void PaintHeaderOverlay(Canvas& canvas, int width, int height, const ThemePalette& palette,
                        int hotButton, std::u16string_view title) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  canvas.FillRect({0, 0, w, h}, palette.panelBackground);
  canvas.DrawLine({0, h - 0.5f}, {w, h - 0.5f}, palette.border, 1);
  const float titleRight = static_cast<float>(std::max(width - 116, 12));
  canvas.DrawText(title, kHeaderTitleFormat, {12, 0, titleRight, h}, palette.mutedText);

  for (int button = 1; button <= 3; ++button) {
    const int left = width - (4 - button) * kHeaderButtonWidth;
    const int right = left + kHeaderButtonWidth;
    const bool hot = button == hotButton;
    if (hot) {
      canvas.FillRect({float(left), 0, float(right), h - 1},
                      button == 3 ? palette.danger : palette.hoverFill);
    }
    const Color glyph = hot && button == 3 ? 0xFFFFFF : palette.mutedText;
    // Pixel centres, so that one-pixel strokes cover whole pixels.
    const int middle = (left + right) / 2, centre = (height - 1) / 2;
    const float cx = static_cast<float>(middle) + 0.5f;
    const float cy = static_cast<float>(centre) + 0.5f;
    switch (button) {
      case 1: canvas.DrawLine({cx - 5.5f, cy}, {cx + 4.5f, cy}, glyph, 1); break;
      case 2: canvas.OutlineRect({cx - 4, cy - 4, cx + 4, cy + 4}, glyph, 1); break;
      default:
        canvas.DrawLine({cx - 4, cy - 4}, {cx + 4, cy + 4}, glyph, 1);
        canvas.DrawLine({cx + 4, cy - 4}, {cx - 4, cy + 4}, glyph, 1);
        break;
    }
  }
}

void PaintPeekHandle(Canvas& canvas, const PeekHandlePlacement& handle, const ThemePalette& palette) {
  const RectF pill{0, 0, float(handle.rect.Width()), float(handle.rect.Height())};
  canvas.FillRoundedRect(pill, 2, palette.mutedText);
}

void PaintDropOverlay(Canvas& canvas, int width, int height, const ThemePalette& palette) {
  // The whole box is one translucent accent: an outline in the same colour
  // would not show.
  canvas.FillRect({0, 0, float(width), float(height)}, palette.accent);
}

HoverState DecideHover(const HoverInput& input, const AppSettings& settings, HoverState current) {
  if (input.resizing || input.settingsPopupOpen || !input.windowExists || input.minimized) return current;
  // In the background the overlays may still go away, but never appear.
  if (!input.inFront && !current.peeking && !current.headerShown) return current;
  if (!input.cursorX || !input.cursorY) return current;
  const int x = *input.cursorX, y = *input.cursorY;
  const Rect& client = input.client;
  HoverState next = current;

  if (!settings.sidebarVisible) {
    if (current.peeking) {
      const bool outsideWindow = x < client.left - 12 || x > client.right + 12 ||
                                 y < client.top - 12 || y > client.bottom + 12;
      if (outsideWindow || LeftChrome(settings, client, x, y)) next.peeking = false;
    } else {
      const bool inside = x >= client.left && x <= client.right && y >= client.top && y <= client.bottom;
      if (inside && PeekBand(settings, client, x, y)) next.peeking = true;
    }
  }

  if (settings.tabBarPosition == TabBarPosition::Top) {
    next.headerShown = false;
    return next;
  }
  const Rect content = ComputeContentRect(client, settings, settings.sidebarVisible || next.peeking);
  const bool inColumns = x >= content.left && x <= content.right;
  if (!current.headerShown) {
    next.headerShown = input.inFront && inColumns && y >= client.top && y <= client.top + 6;
  } else {
    next.headerShown = inColumns && y >= client.top - 4 && y <= client.top + 38;
  }
  return next;
}

}  // namespace zelm
