// ZelmBrowser: starts one browser process (a normal window, a private
// window, or a scripted scenario, as the command line says).
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "app/address_tabs.h"
#include "app/browser_app.h"
#include "app/download_folder.h"
#include "app/overlays.h"
#include "app/scenario_runner.h"
#include "app/single_instance.h"
#include "base/utf.h"
#include "qt/browser/browser_window.h"
#include "qt/browser/command_bar_popup.h"
#include "qt/browser/desktop_notifications.h"
#include "qt/browser/download_overlays.h"
#include "qt/browser/page_overlays.h"
#include "qt/browser/prompt_card_widget.h"
#include "qt/browser/session_lock_watcher.h"
#include "qt/browser/settings_popup_window.h"
#include "qt/browser/vault_overlays.h"
#include "qt/engine_menu_translations.h"
#include "qt/qt_chrome_style.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_translations.h"
#include "qt/web/browser_scheme.h"
#include "qt/web/qt_list_fetcher.h"
#include "qt/web/qt_web_engine.h"
#include "web/memory_sampler.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM (logout, kill) and SIGINT close the window the normal way, so the
// session is saved. The handler only wakes the event loop.
void CloseOnTerminationSignals(QWidget& window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte;
    [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
    window.close();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

zelm::SteadyNanos SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Later starts on the data folder hand their addresses here: they open as
// tabs and the window comes forward.
void ServeLaterStarts(zelm::InstanceOwner& owner, zelm::BrowserApp& browser, zelm::BrowserWindow& window) {
  if (owner.ListenFd() < 0) return;
  auto* notifier = new QSocketNotifier(owner.ListenFd(), QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&owner, &browser, &window] {
    owner.ServePending([&browser, &window](const zelm::InstanceRequest& request) {
      if (zelm::OpenAddressTabs(browser, request.addresses, SteadyNow())) window.Invalidate();
      window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
      window.show();
      window.raise();
      window.activateWindow();
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "Zelm Browser cannot open its window: no display was found (DISPLAY and "
                 "WAYLAND_DISPLAY are not set).\n");
    return 1;
  }
  const zelm::CommandLine commandLine = zelm::SplitCommandLine({argv + 1, argv + argc});
  const zelm::LaunchOptions options = zelm::ParseLaunchOptions(commandLine.optionTail);
  const zelm::DataPaths paths = zelm::DeriveDataPaths();

  // Private windows and scenarios write nothing, so they hold nothing.
  std::unique_ptr<zelm::InstanceOwner> instance;
  if (!options.isPrivate && options.scenario == zelm::ScenarioKind::None) {
    zelm::DataFolderClaim claim = zelm::ClaimDataFolder(paths.userDataFolder);
    if (claim.outcome == zelm::DataFolderClaim::Outcome::HeldByAnother) {
      // Another process holds the folder: it opens the addresses, this
      // one ends without touching a file.
      const zelm::HandOffOutcome handed = zelm::HandOffAddresses(paths.userDataFolder, commandLine.addresses);
      if (!handed.message.empty()) std::fprintf(stderr, "%s\n", handed.message.c_str());
      return handed.exitCode;
    }
    if (!claim.problem.empty()) std::fprintf(stderr, "Zelm Browser: %s\n", claim.problem.c_str());
    instance = std::move(claim.owner);
  }

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  zelm::RegisterBrowserSchemes();
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZelmBrowser");
  zelm::InstallPortugueseTranslations(app);
  zelm::InstallEngineMenuTranslations(app);

  zelm::QtWebEngine engine;
  zelm::BrowserWindow window(zelm::ToQString(zelm::WindowTitle(options.isPrivate)));
  zelm::CommandBarPopup commandBar(window);
  zelm::SettingsPopupWindow settingsPopup(window);
  zelm::QtDialogs dialogs(window, [&window]() -> const zelm::ThemePalette& { return window.CurrentPalette(); });
  zelm::QtListFetcher listFetcher;
  zelm::BrowserApp browser(options, paths,
                           {engine, window, static_cast<QWidget*>(&window), SteadyNow,
                            [] { return zelm::CollectMemoryStats(); }, dialogs, commandBar, settingsPopup,
                            &listFetcher,
                            zelm::DownloadFolderOfUser(), zelm::ShowDesktopNotification,
                            [] { return zelm::ReadSystemMemory(); }});
  commandBar.Attach(browser.GetCommandBar());
  settingsPopup.Attach(browser.GetSettingsPopup());
  browser.Start();
  browser.AttachVaultViews(*new zelm::VaultOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Flows()));
  browser.Tools().AttachView(*new zelm::PageOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Tools()));
  browser.GetDownloads().AttachView(*new zelm::DownloadOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.GetDownloads(),
      [&browser] { return browser.GetShell().ComputeContentRect(); }));
  browser.Prompts().AttachView(*new zelm::PromptCardWidget(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Prompts()));
  new zelm::SessionLockWatcher(&window, [&browser] { browser.LockVault(); });
  // Also for whoever started the browser from a terminal or a script.
  if (!browser.Content().notice.empty()) {
    std::fprintf(stderr, "%s\n", zelm::Utf16ToUtf8(browser.Content().notice, zelm::UtfRule::Lenient).c_str());
  }
  window.Attach(browser.GetShell(),
                {
                    .paint = [&browser](zelm::Canvas& canvas, float w, float h) { browser.Paint(canvas, w, h); },
                    .openCommandBar = [&browser](bool newTab) { browser.OpenCommandBar(newTab); },
                    .openSettings = [&browser] { browser.OpenSettingsModal(); },
                    .closing = [&browser] { browser.Shutdown(); },
                    .key = [&browser](zelm::ShortcutKey key,
                                      zelm::KeyModifiers mods) { return browser.OnKey(key, mods); },
                    .zoomWheel = [&browser](int direction) { browser.Tools().OnZoomWheel(direction); },
                    .rightPress = [&browser](zelm::Point p) { browser.OnRightPress(p); },
                    .moved = [&browser] { browser.OnWindowMoved(); },
                    .palette = [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); },
                });
  window.show();
  browser.GetShell().PlaceOverlays();  // the peek handle needs a shown window
  CloseOnTerminationSignals(window);
  if (options.scenario == zelm::ScenarioKind::None) {
    zelm::OpenAddressTabs(browser, commandLine.addresses, SteadyNow());
  }
  if (instance) ServeLaterStarts(*instance, browser, window);

  QTimer statsTimer, lifecycleTimer, hoverTimer, saveTimer;
  QObject::connect(&statsTimer, &QTimer::timeout, [&browser] { browser.OnStatsTimer(); });
  QObject::connect(&lifecycleTimer, &QTimer::timeout, [&browser] { browser.OnLifecycleTimer(); });
  QObject::connect(&hoverTimer, &QTimer::timeout,
                   [&browser, &window] { browser.OnHoverTimer(window.IsInFront(), window.CursorPosition()); });
  statsTimer.start(1500);
  lifecycleTimer.start(5000);
  hoverTimer.start(90);
  QObject::connect(&saveTimer, &QTimer::timeout, [&browser] { browser.OnSaveTimer(); });
  saveTimer.start(zelm::kSessionSaveIntervalMs);

  // A scripted scenario ends by leaving the loop directly: the window's
  // close handling (session save, host shutdown) must not run.
  QTimer scenarioTimer;
  zelm::ScenarioRunner scenario(browser, {
                                             .clock = SteadyNow,
                                             .sampleMemory = [] { return zelm::CollectMemoryStats(); },
                                             .repaint = [&window] { window.Invalidate(); },
                                             .stopTimer = [&scenarioTimer] { scenarioTimer.stop(); },
                                             .startTimer = [&scenarioTimer](int ms) { scenarioTimer.start(ms); },
                                             .quit = [] { QCoreApplication::exit(0); },
                                         });
  QObject::connect(&scenarioTimer, &QTimer::timeout, [&scenario] { scenario.OnTimer(); });
  if (options.scenario != zelm::ScenarioKind::None) scenarioTimer.start(zelm::kFirstScenarioTickMs);

  return app.exec();
}
