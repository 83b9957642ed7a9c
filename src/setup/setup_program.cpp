#include "setup/setup_program.h"

#include <unistd.h>

#include "model/safe_file.h"
#include "setup/setup_entries.h"
#include "setup/setup_files.h"
#include "setup/setup_paths.h"
#include "setup/webengine_runtime.h"

namespace zelm {
namespace {

constexpr const char* kBoxTitle = "Zelm Browser Setup";

std::string InstalledMessage(const std::string& installFolder, bool runtimePresent) {
  std::string text = "Zelm Browser instalado com sucesso em:\n" + installFolder;
  if (!runtimePresent) {
    text +=
        "\n\nAviso: QtWebEngine Runtime (QtWebEngineProcess) nao detectado. "
        "Instale com: sudo apt install libqt6webenginecore6-bin";
  }
  text += "\n\nDeseja abrir o Zelm Browser agora?";
  return text;
}

// The uninstaller is a copy of this very program. When it already is that
// file (someone ran "Uninstall" without "--uninstall") nothing is copied.
// The copy is renamed into place, so a running uninstaller does not stop it.
void InstallUninstaller(const std::string& self, const std::string& uninstallerPath) {
  if (IsSameFile(self, uninstallerPath)) return;
  std::string program;
  if (!ReadWholeFile(self, program)) return;
  ReplaceFileSafely(uninstallerPath, program, 0755);
}

}  // namespace

SetupOptions ParseSetupOptions(std::string_view commandLine) {
  SetupOptions options;
  options.uninstall = commandLine.find("--uninstall") != std::string_view::npos;
  options.silent = commandLine.find("--silent") != std::string_view::npos;
  return options;
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += argv[i];
  }
  return line;
}

int RunSetup(std::string_view commandLine, const SetupContext& context) {
  const SetupOptions options = ParseSetupOptions(commandLine);
  return options.uninstall ? RunUninstallation(options.silent, context)
                           : RunInstallation(options.silent, context);
}

int RunInstallation(bool silent, const SetupContext& context) {
  const auto paths = DeriveSetupPaths(context.environment);
  if (!paths) return kSetupExitNoDataFolder;

  if (!WriteFileInPlace(paths->browserPath, context.payload.browser, 0755)) {
    // Almost always a browser that is still running from this folder.
    if (!silent) {
      context.dialogs.Show({BoxIcon::Error, BoxButtons::Ok, kBoxTitle,
                            "Falha ao extrair ZelmBrowser. Feche o navegador se estiver aberto."});
    }
    return kSetupExitBrowserNotWritten;
  }
  // Everything after the browser itself is a convenience: a failure is
  // quiet and the installation goes on.
  WriteFileInPlace(paths->licencePath, context.payload.licence, 0644);
  InstallUninstaller(context.selfExecutable, paths->uninstallerPath);
  ReplaceFileSafely(paths->menuEntryPath, DesktopEntryText(*paths));
  ReplaceFileSafely(paths->registrationPath,
                    RegistrationText(*paths, EstimatedSizeKiB(FileSize(paths->browserPath))));

  if (silent) return kSetupExitOk;
  const bool runtimePresent = IsWebEngineRuntimePresent(context.runtimeCandidates);
  if (context.dialogs.Show({BoxIcon::Information, BoxButtons::YesNo, kBoxTitle,
                            InstalledMessage(paths->installFolder, runtimePresent)})) {
    context.launcher.Start(paths->browserPath, paths->installFolder);
  }
  return kSetupExitOk;
}

int RunUninstallation(bool silent, const SetupContext& context) {
  const auto paths = DeriveSetupPaths(context.environment);
  if (!paths) return kSetupExitNoDataFolder;

  // The uninstaller itself, the install folder and the browser's data
  // folder inside it stay: a later installation finds the user's session,
  // vault and web data again. Every deletion may fail quietly.
  for (const std::string* path :
       {&paths->menuEntryPath, &paths->desktopEntryPath, &paths->browserPath, &paths->licencePath,
        &paths->registrationPath}) {
    ::unlink(path->c_str());
  }
  ::rmdir(ParentFolder(paths->registrationPath).c_str());  // only when nothing else is in it

  if (!silent) {
    context.dialogs.Show(
        {BoxIcon::Information, BoxButtons::Ok, kBoxTitle, "Zelm Browser foi desinstalado com sucesso."});
  }
  return kSetupExitOk;
}

}  // namespace zelm
