// ZelmBrowser: starts one browser process (a normal window, a private
// window, or a scripted scenario, as the command line says).
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "app/address_tabs.h"
#include "app/app_texts.h"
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
#include "qt/browser/overlay_widgets.h"
#include "qt/browser/notice_overlays.h"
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

// A connected socket pair: the signal handler writes to end 1 and the event loop watches end 0. It
// lives at file scope because a signal handler cannot be given a context. Both ends are -1 until
// the pair is made.
int signalPipe[2] = {-1, -1};

// A signal can interrupt the program anywhere, even inside an allocation, so only
// async-signal-safe calls such as write are allowed here. Qt must not be touched. The byte's value
// means nothing; its arrival is the message.
void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM (logout, kill), SIGINT and SIGHUP (the terminal or the session
// gone) make the last save and close the window without a question:
// nobody may be there to answer. The handler only wakes the event loop.
void CloseOnTerminationSignals(zelm::BrowserApp& browser, zelm::BrowserWindow& window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&browser, &window] {
    char byte;
    [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
    // Saved before the window is touched: closing it still needs the display.
    static_cast<void>(browser.SaveBeforeExit());
    window.CloseUnattended();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// When the display goes away (the X server killed, a logout), the platform
// ends the process with exit() from inside the event loop, past every close
// handler. The last save runs on that way out too, from memory alone.
zelm::BrowserApp* browserAtExit = nullptr;

void SaveAtExit() {
  if (browserAtExit) static_cast<void>(browserAtExit->SaveBeforeExit());
}

// Arms the exit-time save for the browser's lifetime.
class SaveOnExit {
 public:
  explicit SaveOnExit(zelm::BrowserApp& browser) {
    browserAtExit = &browser;
    static const bool registered = std::atexit(SaveAtExit) == 0;
    if (!registered) std::fprintf(stderr, "Zelm Browser: the save at exit could not be armed\n");
  }
  ~SaveOnExit() { browserAtExit = nullptr; }
  SaveOnExit(const SaveOnExit&) = delete;
  SaveOnExit& operator=(const SaveOnExit&) = delete;
};

// A non-empty QT_QPA_PLATFORM is enough on its own, since a platform such as offscreen needs no
// display server. Otherwise DISPLAY or WAYLAND_DISPLAY has to be set.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The steady clock does not jump when the system time is changed. Its values are good for
// measuring intervals, not for telling the time of day.
zelm::SteadyNanos SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Later starts on the data folder hand their addresses here: they open as
// tabs and the window comes forward.
// Connections still being read are looked at again soon, whether or not
// the listener wakes: none is ever waited for.
void ServeLaterStarts(zelm::InstanceOwner& owner, zelm::BrowserApp& browser, zelm::BrowserWindow& window) {
  if (owner.ListenFd() < 0) return;
  auto* notifier = new QSocketNotifier(owner.ListenFd(), QSocketNotifier::Read, &window);
  auto* again = new QTimer(&window);
  again->setSingleShot(true);
  const auto serve = [&owner, &browser, &window, again] {
    const bool reading = owner.ServePending([&browser, &window](const zelm::InstanceRequest& request) {
      if (zelm::OpenAddressTabs(browser, request.addresses, SteadyNow())) window.Invalidate();
      window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
      window.show();
      window.raise();
      window.activateWindow();
    });
    if (reading && !again->isActive()) again->start(50);
  };
  QObject::connect(notifier, &QSocketNotifier::activated, &window, serve);
  QObject::connect(again, &QTimer::timeout, &window, serve);
  // Later starts that came while this one was starting wait in the queue.
  serve();
}

// A start that cannot go on says why on stderr (for a terminal or a
// script) and in a message box (for a start from the desktop), and names
// the addresses it could not open.
int EndWithMessage(int argc, char** argv, const std::u16string& message) {
  std::fprintf(stderr, "%s\n", zelm::Utf16ToUtf8(message, zelm::UtfRule::Strict).c_str());
  QApplication app(argc, argv);
  zelm::InstallPortugueseTranslations(app);
  QMessageBox box(QMessageBox::Warning, zelm::ToQString(zelm::texts::kProductName), zelm::ToQString(message));
  box.setObjectName(QStringLiteral("ZelmStartMessage"));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
  return 1;
}

// Holds the data folder, or hands the addresses to the browser holding it.
// A folder whose owner ended meanwhile is taken over: this start opens
// the addresses itself. Nothing when this process is to end with `exitCode`.
std::optional<std::unique_ptr<zelm::InstanceOwner>> HoldDataFolder(int argc, char** argv, const zelm::DataPaths& paths,
                                                                   const std::vector<std::string>& addresses,
                                                                   int& exitCode) {
  // Each round another start may have taken the folder first; a few rounds
  // settle who holds it.
  for (int round = 0; round < 8; ++round) {
    zelm::DataFolderClaim claim = zelm::ClaimDataFolder(paths.userDataFolder);
    switch (claim.outcome) {
      case zelm::DataFolderClaim::Outcome::Owner:
        if (!claim.problem.empty()) std::fprintf(stderr, "Zelm Browser: %s\n", claim.problem.c_str());
        return std::move(claim.owner);
      case zelm::DataFolderClaim::Outcome::Refused:
        exitCode = EndWithMessage(argc, argv, zelm::RefusedFolderMessage(paths.userDataFolder, *claim.refusal));
        return std::nullopt;
      case zelm::DataFolderClaim::Outcome::Unavailable:
        // A read-only or broken disk: the browser runs, and says in its
        // window why nothing can be saved.
        std::fprintf(stderr, "Zelm Browser: %s\n", claim.problem.c_str());
        return std::unique_ptr<zelm::InstanceOwner>();
      case zelm::DataFolderClaim::Outcome::HeldByAnother: break;
    }
    // Another process holds the folder: it opens the addresses, this one
    // ends without touching a file.
    const zelm::HandOffOutcome handed = zelm::HandOffAddresses(paths.userDataFolder, addresses);
    if (handed.takeOver) continue;
    exitCode = handed.exitCode == 0 ? 0 : EndWithMessage(argc, argv, handed.message);
    return std::nullopt;
  }
  exitCode = EndWithMessage(
      argc, argv,
      zelm::texts::AddressesNotHandedOver(zelm::Utf8ToUtf16(paths.userDataFolder, zelm::UtfRule::Lenient),
                                          zelm::texts::kOwnerNotAnswering, addresses));
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const zelm::CommandLine commandLine = zelm::SplitCommandLine({argv + 1, argv + argc});
  if (commandLine.help) {
    std::fputs(zelm::Utf16ToUtf8(zelm::texts::kUsage, zelm::UtfRule::Lenient).c_str(), stdout);
    return 0;
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "Zelm Browser cannot open its window: no display was found (DISPLAY and "
                 "WAYLAND_DISPLAY are not set).\n");
    return 1;
  }
  const zelm::LaunchOptions options = zelm::ParseLaunchOptions(commandLine.optionTail);
  const zelm::DataPaths paths = zelm::DeriveDataPaths();

  // Qt, and through it the web engine, sees the options and the engine's
  // switches, never an address.
  std::vector<std::string> toolkitArguments{argv[0]};
  toolkitArguments.insert(toolkitArguments.end(), commandLine.toolkitArguments.begin(),
                          commandLine.toolkitArguments.end());
  std::vector<char*> toolkitArgv;
  for (std::string& argument : toolkitArguments) toolkitArgv.push_back(argument.data());
  toolkitArgv.push_back(nullptr);
  int toolkitArgc = static_cast<int>(toolkitArguments.size());

  // Private windows and scenarios write nothing, so they hold nothing.
  std::unique_ptr<zelm::InstanceOwner> instance;
  if (!options.isPrivate && options.scenario == zelm::ScenarioKind::None) {
    int exitCode = 0;
    std::optional<std::unique_ptr<zelm::InstanceOwner>> held =
        HoldDataFolder(toolkitArgc, toolkitArgv.data(), paths, commandLine.addresses, exitCode);
    if (!held) return exitCode;
    instance = std::move(*held);
  }

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  zelm::RegisterBrowserSchemes();
  QApplication app(toolkitArgc, toolkitArgv.data());
  QApplication::setApplicationName("ZelmBrowser");
  zelm::InstallPortugueseTranslations(app);
  zelm::InstallEngineMenuTranslations(app);

  zelm::QtWebEngine engine;
  zelm::BrowserWindow window(zelm::ToQString(zelm::WindowTitle(options.isPrivate)));
  zelm::CommandBarPopup commandBar(window);
  zelm::SettingsPopupWindow settingsPopup(window);
  zelm::QtDialogs dialogs(window, [&window]() -> const zelm::ThemePalette& { return window.CurrentPalette(); });
  zelm::QtListFetcher listFetcher;
  zelm::BrowserApp browser(
      options, paths,
      {engine, window, static_cast<QWidget*>(&window), SteadyNow, [] { return zelm::CollectMemoryStats(); }, dialogs,
       commandBar, settingsPopup, &listFetcher, zelm::DownloadFolderOfUser(), zelm::ShowDesktopNotification,
       [] { return zelm::ReadSystemMemory(); },
       [&window]() -> std::optional<zelm::Point> { return window.CursorPosition(); }});
  commandBar.Attach(browser.GetCommandBar());
  settingsPopup.Attach(browser.GetSettingsPopup());
  browser.AttachNoticeView(
      *new zelm::NoticeOverlays(window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }));
  browser.Start();
  const SaveOnExit saveOnExit(browser);
  browser.AttachVaultViews(*new zelm::VaultOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Flows()));
  browser.Tools().AttachView(*new zelm::PageOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Tools()));
  browser.GetDownloads().AttachView(*new zelm::DownloadOverlays(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.GetDownloads(),
      [&browser] { return browser.GetShell().ComputeContentRect(); }));
  browser.Prompts().AttachView(*new zelm::PromptCardWidget(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }, browser.Prompts()));
  browser.Fullscreen().AttachNoticeView(*new zelm::FullscreenNoticeWindow(
      window, [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); }));
  new zelm::SessionLockWatcher(&window, [&browser] { browser.LockVault(); });
  window.Attach(
      browser.GetShell(),
      {
          .paint = [&browser](zelm::Canvas& canvas, float w, float h) { browser.Paint(canvas, w, h); },
          .openCommandBar = [&browser](bool newTab) { browser.OpenCommandBar(newTab); },
          .openSettings = [&browser] { browser.OpenSettingsModal(); },
          .mayClose = [&browser] { return browser.ConfirmClose(); },
          .closing = [&browser] { browser.Shutdown(); },
          .key = [&browser](zelm::ShortcutKey key, zelm::KeyModifiers mods) { return browser.OnKey(key, mods); },
          .zoomWheel = [&browser](int direction) { browser.Tools().OnZoomWheel(direction); },
          .rightPress = [&browser](zelm::Point p) { browser.OnRightPress(p); },
          .moved = [&browser] { browser.OnWindowMoved(); },
          .palette = [&browser]() -> const zelm::ThemePalette& { return browser.Palette(); },
      });
  window.show();
  browser.GetShell().PlaceOverlays();  // the peek handle needs a shown window
  CloseOnTerminationSignals(browser, window);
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
