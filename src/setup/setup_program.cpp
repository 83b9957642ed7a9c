#include "setup/setup_program.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "base/log.h"
#include "base/safe_file.h"
#include "base/utf.h"
#include "setup/setup_entries.h"
#include "setup/setup_files.h"
#include "setup/setup_paths.h"
#include "setup/setup_texts.h"
#include "setup/webengine_runtime.h"

namespace zelm {
namespace {

// The installed browser is recognised by content; this bounds the read.
constexpr std::uint64_t kMaxRecognisedBytes = 1ull << 30;

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text, UtfRule::Lenient); }

// The first file the installer may not write through, with its reason:
// something that is not a regular file of this user in a file's place, or
// a link in place of the install folder.
std::optional<std::string> RefusedTarget(const SetupPaths& paths) {
  struct stat st {};
  if (::lstat(paths.installFolder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    return texts::FileWithReason(paths.installFolder, Utf8(FileErrorText(ELOOP)));
  }
  for (const std::string* path : {&paths.browserPath, &paths.licencePath, &paths.uninstallerPath,
                                  &paths.menuEntryPath, &paths.registrationPath, &paths.browserHashPath}) {
    if (const FileResult check = CheckReplaceable(*path); !check) {
      return texts::FileWithReason(*path, Utf8(FileErrorText(check.error)));
    }
  }
  return std::nullopt;
}

// Everything after the browser itself is a convenience: a failure is only
// logged and the installation goes on.
void WriteConvenienceFile(const std::string& path, std::string_view content, mode_t mode = 0644) {
  if (const FileResult written = ReplaceFileSafely(path, content, mode); !written) {
    LogFailure("cannot write " + path, written.error);
  }
}

// The uninstaller is a copy of this very program. When it already is that
// file (someone ran "Uninstall" without "--uninstall") nothing is copied.
// The copy is renamed into place, so a running uninstaller does not stop it.
void InstallUninstaller(const std::string& self, const std::string& uninstallerPath) {
  if (IsSameFile(self, uninstallerPath)) return;
  // "/proc/self/exe" is a link by nature; it is the program's own choice,
  // not an outside name, so it is resolved before the no-follow read.
  char resolved[PATH_MAX];
  if (::realpath(self.c_str(), resolved) == nullptr) {
    LogFailure("cannot copy the uninstaller from " + self, errno);
    return;
  }
  std::string program;
  if (const FileResult read = ReadWholeFile(resolved, program); !read) {
    LogFailure("cannot copy the uninstaller from " + std::string(resolved), read.error);
    return;
  }
  WriteConvenienceFile(uninstallerPath, program, 0755);
}

bool IsDesktopEntry(std::string_view content) { return content.substr(0, 16) == "[Desktop Entry]\n"; }

bool IsRegistration(std::string_view content) { return content.substr(0, 14) == "[ZelmBrowser]\n"; }

bool IsHashRecord(std::string_view content) {
  if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
  return content.size() == 64 && content.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The hash recorded at install, "" when there is none to trust.
std::string RecordedBrowserHash(const SetupPaths& paths) {
  std::string text;
  if (!ReadWholeFile(paths.browserHashPath, text, 128) || !IsHashRecord(text)) return {};
  return text.substr(0, 64);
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

  // Nothing is written while any target is something the installer must not
  // write through.
  if (const auto refused = RefusedTarget(*paths)) {
    if (!silent) {
      context.dialogs.Show({BoxIcon::Error, BoxButtons::Ok, texts::kSetupTitle, texts::InstallRefused(*refused)});
    }
    return kSetupExitTargetRefused;
  }
  // A browser that is running from this folder is not replaced under its
  // user: the new copy would only take effect after a restart anyway.
  if (context.payload.browser.empty() || IsRunningProgram(paths->browserPath) ||
      !ReplaceFileSafely(paths->browserPath, context.payload.browser, 0755)) {
    if (!silent) {
      context.dialogs.Show({BoxIcon::Error, BoxButtons::Ok, texts::kSetupTitle, std::string(texts::kExtractFailed)});
    }
    return kSetupExitBrowserNotWritten;
  }
  WriteConvenienceFile(paths->browserHashPath, Sha256Hex(context.payload.browser) + "\n");
  if (!context.payload.licence.empty()) WriteConvenienceFile(paths->licencePath, context.payload.licence);
  InstallUninstaller(context.selfExecutable, paths->uninstallerPath);
  WriteConvenienceFile(paths->menuEntryPath, DesktopEntryText(*paths));
  WriteConvenienceFile(paths->registrationPath,
                       RegistrationText(*paths, EstimatedSizeKiB(FileSize(paths->browserPath))));

  if (silent) return kSetupExitOk;
  const bool runtimePresent = IsWebEngineRuntimePresent(context.runtimeCandidates);
  if (context.dialogs.Show({BoxIcon::Information, BoxButtons::YesNo, texts::kSetupTitle,
                            texts::Installed(paths->installFolder, runtimePresent)})) {
    context.launcher.Start(paths->browserPath, paths->installFolder);
  }
  return kSetupExitOk;
}

int RunUninstallation(bool silent, const SetupContext& context) {
  const auto paths = DeriveSetupPaths(context.environment);
  if (!paths) return kSetupExitNoDataFolder;

  // The uninstaller itself, the install folder and the browser's data
  // folder inside it stay: a later installation finds the user's session,
  // vault and web data again. Only files recognised as the installer's own
  // are removed; anything else under their names is kept and named.
  const std::string browserHash = RecordedBrowserHash(*paths);
  const std::string_view licence = context.payload.licence;
  const struct {
    const std::string& path;
    ContentCheck recognised;
  } files[] = {
      {paths->menuEntryPath, IsDesktopEntry},
      {paths->desktopEntryPath, IsDesktopEntry},
      {paths->browserPath,
       [&browserHash](std::string_view c) { return !browserHash.empty() && Sha256Hex(c) == browserHash; }},
      {paths->licencePath, [licence](std::string_view c) { return !licence.empty() && c == licence; }},
      {paths->registrationPath, IsRegistration},
      {paths->browserHashPath, IsHashRecord},
  };
  std::string kept;
  for (const auto& file : files) {
    const RemovalResult result = RemoveRecognisedFile(file.path, file.recognised, kMaxRecognisedBytes);
    if (result.removal == Removal::Kept) kept += "\n" + texts::FileWithReason(file.path, Utf8(result.reason));
  }
  // Only when nothing else is in it, and never through a link.
  struct stat st {};
  const std::string registrationFolder = ParentFolder(paths->registrationPath);
  if (::lstat(registrationFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::rmdir(registrationFolder.c_str());

  if (!silent) {
    context.dialogs.Show({kept.empty() ? BoxIcon::Information : BoxIcon::Error, BoxButtons::Ok, texts::kSetupTitle,
                          kept.empty() ? std::string(texts::kUninstalled) : texts::UninstalledButKept(kept)});
  }
  return kept.empty() ? kSetupExitOk : kSetupExitFilesKept;
}

}  // namespace zelm
