// Every text the installer and the uninstaller show, in the interface's
// language (UTF-8, as the message boxes take it).
#pragma once

#include <string>
#include <string_view>

namespace zelm::texts {

inline constexpr const char* kSetupTitle = "Zelm Browser Setup";
inline constexpr std::string_view kExtractFailed = "Falha ao extrair ZelmBrowser. Feche o navegador se estiver aberto.";
inline constexpr std::string_view kRemoveQuestion = "Remover o Zelm Browser?";
inline constexpr std::string_view kUninstalled = "Zelm Browser foi desinstalado com sucesso.";
inline constexpr std::u16string_view kNotInstalledContent = u"o conte\u00fado n\u00e3o \u00e9 o que foi instalado";

inline std::string Installed(std::string_view folder, bool runtimePresent) {
  std::string text = "Zelm Browser instalado com sucesso em:\n" + std::string(folder);
  if (!runtimePresent) {
    text +=
        "\n\nAviso: QtWebEngine Runtime (QtWebEngineProcess) nao detectado. "
        "Instale com: sudo apt install libqt6webenginecore6-bin";
  }
  return text + "\n\nDeseja abrir o Zelm Browser agora?";
}

inline std::string InstallRefused(std::string_view target) {
  return "Instalação cancelada: " + std::string(target) + ". Nada foi alterado; remova-o e tente de novo.";
}

inline std::string UninstalledButKept(std::string_view keptList) {
  return "Zelm Browser foi desinstalado, mas estes arquivos foram mantidos porque não são os que a "
         "instalação criou:" +
         std::string(keptList);
}

// Follows the uninstaller's last message when the browser's data stayed.
inline std::string DataKept(std::string_view folder) {
  return "\n\nSeus dados (sessão, cofre de senhas e dados dos sites) continuam em:\n" + std::string(folder);
}

// "path (reason)", one per refused or kept file.
inline std::string FileWithReason(std::string_view path, std::string_view reason) {
  return std::string(path) + " (" + std::string(reason) + ")";
}

}  // namespace zelm::texts
