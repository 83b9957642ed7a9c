// ZelmSetup's entry point. Everything the installer decides is in the core
// (setup/); this file hands it the files linked into this executable, the
// environment, and message boxes drawn by Qt.
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>

#include <optional>
#include <string_view>

#include "qt/qt_translations.h"
#include "setup/setup_program.h"
#include "setup/spawn_launcher.h"
#include "setup/webengine_runtime.h"

// Linked in at build time (cmake/EmbedFiles.cmake).
extern "C" const unsigned char zelm_payload_browser_start[];
extern "C" const unsigned char zelm_payload_browser_end[];
extern "C" const unsigned char zelm_payload_licence_start[];
extern "C" const unsigned char zelm_payload_licence_end[];

extern char** environ;

namespace {

std::string_view Embedded(const unsigned char* start, const unsigned char* end) {
  return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start)};
}

// The application object is made only when the first box is shown, so a
// silent run needs no display at all.
class QtSetupDialogs : public zelm::SetupDialogs {
 public:
  QtSetupDialogs(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  bool Show(const zelm::MessageBoxRequest& box) override {
    if (!app_) {
      app_.emplace(argc_, argv_);
      zelm::InstallPortugueseTranslations(*app_);
    }
    const bool yesNo = box.buttons == zelm::BoxButtons::YesNo;
    const QMessageBox::Icon icon = box.icon == zelm::BoxIcon::Error      ? QMessageBox::Critical
                                   : box.icon == zelm::BoxIcon::Question ? QMessageBox::Question
                                                                         : QMessageBox::Information;
    QMessageBox message(icon, QString::fromStdString(box.title), QString::fromStdString(box.text),
                        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    if (yesNo) message.setDefaultButton(QMessageBox::Yes);
    return message.exec() == QMessageBox::Yes;
  }

 private:
  int& argc_;
  char** argv_;
  std::optional<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt may take its own options out of argv.
  const std::string commandLine = zelm::JoinCommandLine(argc, argv);
  const zelm::Environment environment = zelm::EnvironmentFromEnvp(environ);
  QtSetupDialogs dialogs(argc, argv);
  zelm::SpawnLauncher launcher(environ);
  const std::string qtHelpers = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath).toStdString();
  const zelm::SetupContext context{
      environment,
      {Embedded(zelm_payload_browser_start, zelm_payload_browser_end),
       Embedded(zelm_payload_licence_start, zelm_payload_licence_end)},
      "/proc/self/exe",
      zelm::WebEngineProcessCandidates(environment, qtHelpers),
      dialogs,
      launcher};
  return zelm::RunSetup(commandLine, context);
}
