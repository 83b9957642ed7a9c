#include "ui/draw_icon.h"

#include <algorithm>

namespace zelm {

void DrawIcon(Canvas& canvas, HitKind kind, const RectF& rect, Color color) {
  const float cx = (rect.left + rect.right) / 2;
  const float cy = (rect.top + rect.bottom) / 2;
  const float w = rect.Width();
  auto line = [&](float x1, float y1, float x2, float y2, float stroke) {
    canvas.DrawLine({x1, y1}, {x2, y2}, color, stroke);
  };
  switch (kind) {
    case HitKind::HitBack:
      line(cx + 2.5f, cy - 4.5f, cx - 2.5f, cy, 1.4f);
      line(cx - 2.5f, cy, cx + 2.5f, cy + 4.5f, 1.4f);
      break;
    case HitKind::HitForward:
      line(cx - 2.5f, cy - 4.5f, cx + 2.5f, cy, 1.4f);
      line(cx + 2.5f, cy, cx - 2.5f, cy + 4.5f, 1.4f);
      break;
    case HitKind::HitReload:
      canvas.OutlineEllipse({cx, cy}, 4.5f, 4.5f, color, 1.4f);
      line(cx + 2, cy - 5.5f, cx + 5, cy - 2.5f, 1.4f);
      break;
    case HitKind::HitToggleSidebar:
      canvas.OutlineRoundedRect({cx - 6, cy - 4.5f, cx + 6, cy + 4.5f}, 1.5f, color, 1.4f);
      line(cx - 1.5f, cy - 4.5f, cx - 1.5f, cy + 4.5f, 1.4f);
      break;
    case HitKind::HitSettings:
      for (float dy : {-3.5f, 0.0f, 3.5f}) line(cx - 5.5f, cy + dy, cx + 5.5f, cy + dy, 1.2f);
      canvas.FillEllipse({cx - 2, cy - 3.5f}, 1.8f, 1.8f, color);
      canvas.FillEllipse({cx + 2.5f, cy}, 1.8f, 1.8f, color);
      canvas.FillEllipse({cx - 1, cy + 3.5f}, 1.8f, 1.8f, color);
      break;
    case HitKind::HitNewTab:
      line(cx - 4.5f, cy, cx + 4.5f, cy, 1.4f);
      line(cx, cy - 4.5f, cx, cy + 4.5f, 1.4f);
      break;
    case HitKind::HitMinimize: {
      const float d = std::min(0.28f * w, 4.5f);
      line(cx - d, cy + 0.5f, cx + d, cy + 0.5f, 1.3f);
      break;
    }
    case HitKind::HitMaximize: {
      const float d = std::min(0.25f * w, 4.0f);
      canvas.OutlineRect({cx - d, cy - d, cx + d, cy + d}, color, 1.25f);
      break;
    }
    case HitKind::HitClose:
    case HitKind::HitNoticeClose: {
      const float d = std::min(0.25f * w, 4.0f);
      line(cx - d, cy - d, cx + d, cy + d, 1.35f);
      line(cx + d, cy - d, cx - d, cy + d, 1.35f);
      break;
    }
    default:
      break;
  }
}

}  // namespace zelm
