// Renders the chrome of a sample window to PNG files, so the drawing can be
// looked at without running the browser:
//   zelm_render_chrome [output folder]   (default: chrome_png)
// Each layout is drawn in both themes with a hovered tab and a selection.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "app/main_window_paint.h"
#include "app/popup_stats.h"
#include "qt/chrome_sample_model.h"
#include "qt/qpainter_canvas.h"
#include "ui/settings_popup.h"
#include "ui/settings_popup_paint.h"

namespace zelm {
namespace {

// Where web views would cover the content area.
constexpr QRgb kPageStandIn = 0xFFB8BCC4;

struct Layout {
  const char* name;
  TabBarPosition position;
  std::int32_t sidebarWidth;
  std::int32_t barHeight;
  bool split;     // two tabs shown side by side, so a gutter is drawn
  bool webViews;  // false shows the empty-content card
  HitKind hoverKind;  // with a tab kind, the sample's hovered tab; with the gutter, gutter 1
};

const Layout kLayouts[] = {
    {"sidebar_left", TabBarPosition::Left, 244, 42, true, true, HitKind::HitTabClose},
    {"sidebar_right", TabBarPosition::Right, 260, 42, false, false, HitKind::HitClose},
    {"compact_left", TabBarPosition::Left, 64, 42, true, true, HitKind::HitSplitGutter},
    {"compact_right", TabBarPosition::Right, 84, 42, false, false, HitKind::HitSettings},
    {"bar_top", TabBarPosition::Top, 244, 42, true, true, HitKind::HitTab},
    {"bar_bottom", TabBarPosition::Bottom, 244, 42, false, false, HitKind::HitAddress},
    {"bar_top_compact", TabBarPosition::Top, 244, 36, false, true, HitKind::HitTab},
    {"bar_bottom_compact", TabBarPosition::Bottom, 244, 38, true, true, HitKind::HitSplitGutter},
};

ChromeInput InputFor(const Layout& layout, const sample::SampleWindow& w) {
  ChromeInput input;
  input.selection = {w.selectedA, w.selectedB};
  input.hoverKind = layout.hoverKind;
  switch (layout.hoverKind) {
    case HitKind::HitTab:
    case HitKind::HitTabClose:
      input.hoveredTabId = w.hovered;
      input.hoverId = w.hovered;
      break;
    case HitKind::HitSplitGutter:
      input.hoverId = 1;
      break;
    default:
      break;
  }
  return input;
}

bool Save(const QImage& image, const QString& folder, const std::string& name) {
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
    return false;
  }
  std::printf("%s\n", path.toLocal8Bit().constData());
  return true;
}

bool RenderWindow(const Layout& layout, Theme theme, const QString& folder) {
  sample::SampleWindow w = sample::MakeSampleWindow();
  if (layout.split) w.state.JoinTabsAsSplit({w.splitA, w.splitB}, 0);
  AppSettings settings;
  settings.theme = theme;
  settings.tabBarPosition = layout.position;
  settings.sidebarWidth = layout.sidebarWidth;
  settings.horizontalBarHeight = layout.barHeight;
  const ChromeInput input = InputFor(layout, w);
  const ThemePalette palette = MakePalette(theme);

  QImage image(1280, 760, QImage::Format_RGB32);
  image.fill(kPageStandIn);
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  HitRegions regions;
  PaintMainWindow(canvas, {1280, 760, w.state, settings, palette, input, layout.webViews},
                  regions);
  painter.end();
  return Save(image, folder,
              std::string(layout.name) + (theme == Theme::Dark ? "_dark" : "_light"));
}

bool RenderPopup(Theme theme, const QString& folder) {
  SettingsPopup popup;
  AppSettings settings;
  settings.theme = theme;
  settings.tabBarPosition = TabBarPosition::Top;
  settings.sidebarVisible = false;
  MemoryStats stats;
  stats.totalPrivateMB = 412.34;
  stats.totalWorkingSetMB = 530.0;
  stats.webViewProcessCount = 5;
  OpenSettingsPopup(popup, settings, MakePopupStats(stats, 1234), {});
  popup.hoverIndex = 11;  // the unload-delay stepper
  const int height = static_cast<int>(SettingsPopupHeight(popup));
  QImage image(kSettingsPopupWidth, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  PaintSettingsPopup(popup, canvas, kSettingsPopupWidth, height);
  painter.end();
  return Save(image, folder, std::string("popup") + (theme == Theme::Dark ? "_dark" : "_light"));
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chrome_png");
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (zelm::Theme theme : {zelm::Theme::Light, zelm::Theme::Dark}) {
    for (const auto& layout : zelm::kLayouts) ok &= zelm::RenderWindow(layout, theme, folder);
    ok &= zelm::RenderPopup(theme, folder);
  }
  return ok ? 0 : 1;
}
