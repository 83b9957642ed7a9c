// One paint of the main window's chrome through the QPainter canvas on a
// 1280 x 760 image, with a 100-tab and a 1,000-tab space: the full sidebar,
// the icon column and the tab bar. Each iteration opens a painter and
// canvas as a paint event would; with 1,000 tabs the last one is shown and
// revealed, so the lists are scrolled to their end.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/main_window_paint.h"
#include "qt/chrome_sample_model.h"
#include "qt/qpainter_canvas.h"

namespace zelm {
namespace {

// The 100-tab sample with loose tabs added up to `tabs`, the last one shown.
BrowserState MakeSpaceOf(int tabs) {
  BrowserState state = sample::MakeHundredTabSpace();
  Space& space = *state.ActiveSpace();
  for (int i = 100; i < tabs; ++i) {
    const std::string n = std::to_string(i);
    state.AddTab(space.id, u"Page title number " + std::u16string(n.begin(), n.end()), u"https://example.com/page",
                 false);
  }
  if (tabs > 100) {
    for (Tab& tab : space.tabs) tab.visible = false;
    space.tabs.back().visible = true;
    space.tabs.back().state = TabState::Loaded;
    space.activeTabId = space.tabs.back().id;
  }
  return state;
}

void PaintChrome(benchmark::State& bench, TabBarPosition position, int tabs = 100, int sidebarWidth = 244) {
  const BrowserState state = MakeSpaceOf(tabs);
  AppSettings settings;
  settings.tabBarPosition = position;
  settings.sidebarWidth = sidebarWidth;
  ChromeInput input;
  const Space& space = *state.ActiveSpace();
  input.scroll.reveal = space.activeTabId.value_or(0);
  input.hoveredTabId = space.tabs[24].id;  // a loose row, with its close button when it is drawn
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
void BM_SidebarChromePaint1000Tabs(benchmark::State& bench) { PaintChrome(bench, TabBarPosition::Left, 1000); }
void BM_CompactSidebarChromePaint1000Tabs(benchmark::State& bench) {
  PaintChrome(bench, TabBarPosition::Left, 1000, 60);
}
void BM_TabBarChromePaint1000Tabs(benchmark::State& bench) { PaintChrome(bench, TabBarPosition::Top, 1000); }

BENCHMARK(BM_SidebarChromePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabBarChromePaint)->Unit(benchmark::kMicrosecond);
// Medians over repetitions: the machine is shared.
BENCHMARK(BM_SidebarChromePaint1000Tabs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompactSidebarChromePaint1000Tabs)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TabBarChromePaint1000Tabs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
