// Prints where the chrome registers its clickable regions for a saved
// session, so end-to-end tests can click a tab row the way a user would.
// Usage: zelm_chrome_regions SESSION_JSON WIDTH HEIGHT
// Output: one line per region, "KIND ID LEFT TOP RIGHT BOTTOM".
#include <cstdio>
#include <cstdlib>

#include "app/main_window_paint.h"
#include "model/session_file.h"
#include "ui/theme_palette.h"

namespace {

// Draws nothing; the regions do not depend on what the pixels look like,
// only on text widths, which are estimated at the body font's average.
class NullCanvas : public zelm::Canvas {
 public:
  void Clear(zelm::Color) override {}
  void FillRect(const zelm::RectF&, zelm::Color) override {}
  void OutlineRect(const zelm::RectF&, zelm::Color, float) override {}
  void FillRoundedRect(const zelm::RectF&, float, zelm::Color) override {}
  void OutlineRoundedRect(const zelm::RectF&, float, zelm::Color, float) override {}
  void DrawLine(zelm::PointF, zelm::PointF, zelm::Color, float) override {}
  void FillEllipse(zelm::PointF, float, float, zelm::Color) override {}
  void OutlineEllipse(zelm::PointF, float, float, zelm::Color, float) override {}
  void PushClip(const zelm::RectF&) override {}
  void PopClip() override {}
  float MeasureText(std::u16string_view text, const zelm::TextFormat& format) override {
    return static_cast<float>(text.size()) * format.size * 0.55f;
  }

 protected:
  void DrawTextLine(std::u16string_view, const zelm::TextFormat&, const zelm::RectF&, zelm::Color) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SESSION_JSON WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  zelm::BrowserState state;
  zelm::AppSettings settings;
  if (!zelm::LoadSession(argv[1], state, settings, 0)) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  NullCanvas canvas;
  const zelm::ThemePalette palette = zelm::MakePalette(settings.theme);
  const zelm::ChromeInput input;
  const zelm::MainWindowPaint paint{std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr), state, settings,
                                    palette, input, false};
  zelm::HitRegions regions;
  zelm::PaintMainWindow(canvas, paint, regions);
  for (const auto& r : regions) {
    std::printf("%d %llu %.1f %.1f %.1f %.1f\n", static_cast<int>(r.kind), static_cast<unsigned long long>(r.id),
                r.box.left, r.box.top, r.box.right, r.box.bottom);
  }
  return 0;
}
