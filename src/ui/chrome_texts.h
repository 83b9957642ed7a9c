// Every text the chrome draws (bars, sidebar, settings, cards, the login
// bar and list), in the interface's language. Fixed texts are constants;
// texts that carry a name or a number are functions, so a translation can
// order its words freely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelm::texts {

// Address field and sidebar.
inline constexpr std::u16string_view kAddressPlaceholder = u"Search or enter URL...";
inline constexpr std::u16string_view kTabBarAddress = u"URL / Search";
inline constexpr std::u16string_view kSidebarNewTab = u"+  New tab";
inline constexpr std::u16string_view kSidebarTitle = u"Zelm";
inline constexpr std::u16string_view kCloseTabMark = u"\u00D7";

// The settings popup.
inline constexpr std::u16string_view kSettingsTitle = u"Configura\u00E7\u00F5es";
inline constexpr std::u16string_view kSettingsClose = u"x";
inline constexpr std::u16string_view kOn = u"ON";
inline constexpr std::u16string_view kOff = u"OFF";
inline constexpr std::u16string_view kAppearanceSection = u"APAR\u00CANCIA";
inline constexpr std::u16string_view kTheme = u"Tema";
inline constexpr std::u16string_view kLightTheme = u"Claro";
inline constexpr std::u16string_view kDarkTheme = u"Escuro";
inline constexpr std::u16string_view kBarPosition = u"Posi\u00E7\u00E3o da barra";
inline constexpr std::u16string_view kBarPositions[] = {u"Esq", u"Dir", u"Cima", u"Baixo"};
inline constexpr std::u16string_view kAutoHide = u"Auto-ocultar sidebar";
inline constexpr std::u16string_view kAutoHideNote = u"Aparece automaticamente ao encostar o mouse na borda";
inline constexpr std::u16string_view kPerformanceSection = u"DESEMPENHO & MEM\u00D3RIA";
inline constexpr std::u16string_view kUltraLight = u"Modo Ultraleve";
inline constexpr std::u16string_view kUltraLightNote = u"Otimiza sites pesados (ex. YouTube) mantendo a URL original";
inline constexpr std::u16string_view kAdblock = u"Adblocker padr\u00E3o";
inline constexpr std::u16string_view kAdblockNote = u"Bloqueia an\u00FAncios e rastreadores nativamente no QtWebEngine";
inline constexpr std::u16string_view kSleepDelays = u"Sleep leve / Descarregar";
inline constexpr std::u16string_view kPinsLightSleep = u"Pins entram em sleep leve";
inline constexpr std::u16string_view kPinsUnload = u"Pins descarregam ap\u00F3s inatividade";
inline constexpr std::u16string_view kSessionSection = u"SESS\u00C3O";
inline constexpr std::u16string_view kPersistLooseTabs = u"Persistir abas fora de folders";
std::u16string Minutes(std::int32_t minutes);
// "RAM: 412.3 MB Priv (WS 530.0 MB)  ·  5 processos  ·  17 bloqueados";
// the sizes come already written with their one decimal digit.
std::u16string StatsLine(std::u16string_view privateMB, std::u16string_view workingSetMB, std::uint64_t processes,
                         std::uint64_t blocked);
// One note line per filter list under the ad-block toggle: the list's name,
// then ": 52310 regras, de 13/12/2026 (h\u00E1 3 dias)", or why it is not in use;
// a second line when its last update failed.
inline constexpr std::u16string_view kListNameEnd = u":";
inline constexpr std::u16string_view kListUnavailable = u" indispon\u00EDvel";
std::u16string ListRules(std::uint64_t rules);
std::u16string ListMade(unsigned day, unsigned month, int year, std::int64_t ageDays);  // ", de dd/mm/yyyy (há N dias)"
std::u16string ListRefused(std::u16string_view reason);                                 // " recusada: " + reason
inline constexpr std::u16string_view kListInsecureAddress = u"endere\u00E7o sem https";
inline constexpr std::u16string_view kListBadAddress = u"endere\u00E7o inv\u00E1lido";
std::u16string ListUpdateFailed(std::u16string_view reason);  // "  atualização falhou: " + reason
inline constexpr std::u16string_view kListNoAnswer = u"sem resposta do servidor";
std::u16string ListHttpStatus(std::int64_t status);  // "o servidor respondeu 503"
inline constexpr std::u16string_view kListIncomplete = u"download incompleto";
inline constexpr std::u16string_view kListTooLarge = u"maior que 64 MB";
inline constexpr std::u16string_view kListTooManyLines = u"mais de 2 milh\u00F5es de linhas";
inline constexpr std::u16string_view kListNotAList = u"n\u00E3o \u00E9 uma lista de filtros";
std::u16string ListTooFewRules(std::int64_t rules, std::int64_t before);   // "poucas regras (20, antes 40)"
std::u16string ListTooManyRules(std::int64_t rules, std::int64_t before);  // "regras demais (...)"
inline constexpr std::u16string_view kListCannotWrite = u"n\u00E3o foi poss\u00EDvel gravar a lista";
// The window's notices of the same.
std::u16string ListRefusedNotice(std::u16string_view name, std::u16string_view reason);
std::u16string ListNotUpdatedNotice(std::u16string_view name, std::u16string_view reason);

// A page whose renderer died.
inline constexpr std::u16string_view kCrashTitle = u"Esta p\u00E1gina parou de funcionar";
inline constexpr std::u16string_view kCrashNote = u"O processo da p\u00E1gina terminou; as outras abas seguem abertas.";
inline constexpr std::u16string_view kCrashReload = u"Recarregar";

// Saving and filling logins.
inline constexpr std::u16string_view kYes = u"Sim";
inline constexpr std::u16string_view kNo = u"N\u00e3o";
inline constexpr std::u16string_view kNoUserName = u"(sem usuario)";
inline constexpr std::u16string_view kUnlockVault = u"Desbloquear cofre\u2026";
std::u16string SaveLoginQuestion(std::u16string_view site, std::u16string_view user);

// The master password dialog.
inline constexpr std::u16string_view kCreateMasterPasswordTitle = u"Criar Senha Mestra \u2014 Zelm Browser";
inline constexpr std::u16string_view kEnterMasterPasswordTitle = u"Senha Mestra \u2014 Zelm Browser";
inline constexpr std::u16string_view kCreateAndSave = u"Criar e Salvar";
inline constexpr std::u16string_view kConfirmMasterPassword = u"Confirmar";
inline constexpr std::u16string_view kCancelMasterPassword = u"Cancelar";
inline constexpr std::u16string_view kRepeatMasterPassword = u"Confirme a senha mestra:";
inline constexpr std::u16string_view kMasterPasswordsDiffer = u"As senhas n\u00e3o coincidem.";

// The vault manager: its columns, and each saved login as one line of them
// with the password masked.
inline constexpr std::u16string_view kVaultManagerTitle = u"Cofre de Senhas \u2014 Zelm Browser";
inline constexpr std::u16string_view kVaultManagerHeader = u"Site   |   Usuario   |   Senha (AES-256-GCM local)";
inline constexpr std::u16string_view kVaultColumnGap = u"   |   ";
inline constexpr std::u16string_view kMaskedPassword = u"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
inline constexpr std::u16string_view kCopyPassword = u"Copiar senha";
inline constexpr std::u16string_view kRemoveLogin = u"Remover";
inline constexpr std::u16string_view kCloseVaultManager = u"Fechar";

}  // namespace zelm::texts
