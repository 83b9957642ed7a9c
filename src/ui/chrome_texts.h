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
inline constexpr std::u16string_view kUltraLightIsolationNote = u"Divide processos: menos isolamento entre sites";
inline constexpr std::u16string_view kAdblock = u"Adblocker padr\u00E3o";
inline constexpr std::u16string_view kAdblockNote = u"Bloqueia an\u00FAncios e rastreadores nativamente no QtWebEngine";
inline constexpr std::u16string_view kSleepDelays = u"Sleep leve / Descarregar";
inline constexpr std::u16string_view kPinsLightSleep = u"Pins entram em sleep leve";
inline constexpr std::u16string_view kPinsUnload = u"Pins descarregam ap\u00F3s inatividade";
inline constexpr std::u16string_view kHiddenPageBudget = u"Limitar abas ocultas ativas";
// "Além de 6, descarta as antigas; voltam como estavam"
std::u16string HiddenPageBudgetNote(std::int32_t budget);
inline constexpr std::u16string_view kSessionSection = u"SESS\u00C3O";
inline constexpr std::u16string_view kPersistLooseTabs = u"Persistir abas fora de folders";
std::u16string Minutes(std::int32_t minutes);
// "RAM: 412.3 MB Priv (WS 530.0 MB)  ·  5 processos  ·  17 bloqueados";
// the sizes come already written with their one decimal digit.
std::u16string StatsLine(std::u16string_view privateMB, std::u16string_view workingSetMB, std::uint64_t processes,
                         std::uint64_t blocked);
inline constexpr std::u16string_view kListSeparator = u"  \u00B7  ";
inline constexpr std::u16string_view kListUnavailable = u" indispon\u00EDvel";
std::u16string ListRules(std::uint64_t rules);
std::u16string ListUpdated(unsigned day, unsigned month, int year);  // " (dd/mm/yyyy)"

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
