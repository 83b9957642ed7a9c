// One paint of the main window's chrome through the QPainter canvas on a
// 1280 x 760 image, with a 100-tab space: the full sidebar and the tab bar.
// Each iteration opens a painter and canvas as a paint event would.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/main_window_paint.h"
#include "qt/chrome_sample_model.h"
#include "qt/qpainter_canvas.h"

namespace zelm {
namespace {

void PaintChrome(benchmark::State& bench, TabBarPosition position) {
  const BrowserState state = sample::MakeHundredTabSpace();
  AppSettings settings;
  settings.tabBarPosition = position;
  ChromeInput input;
  const Space& space = *state.ActiveSpace();
  input.hoveredTabId = space.tabs[24].id;  // a drawn loose row, with its close button
  input.hoverKind = HitKind::HitTab;
  input.hoverId = input.hoveredTabId;
  input.selection = {space.tabs[22].id, space.tabs[23].id};
  const ThemePalette palette = MakePalette(Theme::Light);
  QImage image(1280, 760, QImage::Format_RGB32);
  image.fill(Qt::white);
  HitRegions regions;
  for (auto _ : bench) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    PaintMainWindow(canvas, {1280, 760, state, settings, palette, input, true}, regions);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  bench.counters["regions"] = static_cast<double>(regions.size());
}

void BM_SidebarChromePaint(benchmark::State& bench) { PaintChrome(bench, TabBarPosition::Left); }
void BM_TabBarChromePaint(benchmark::State& bench) { PaintChrome(bench, TabBarPosition::Top); }

BENCHMARK(BM_SidebarChromePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabBarChromePaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts need a GUI application
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
