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
// The mark before the host of a page that is not private to its site: over
// plain http, or reached past a certificate warning.
inline constexpr std::u16string_view kNotSecure = u"N\u00E3o seguro";
inline constexpr std::u16string_view kNotSecureHttp = u"N\u00E3o seguro: a conex\u00E3o n\u00E3o \u00E9 criptografada";
inline constexpr std::u16string_view kNotSecureCertificate =
    u"N\u00E3o seguro: o certificado do site n\u00E3o \u00E9 confi\u00E1vel";

// Tooltips: what a control does, with its shortcut, and what a mark means.
inline constexpr std::u16string_view kTipBack = u"Voltar (Alt+\u2190)";
inline constexpr std::u16string_view kTipForward = u"Avan\u00E7ar (Alt+\u2192)";
inline constexpr std::u16string_view kTipReload = u"Recarregar (F5)";
inline constexpr std::u16string_view kTipStop = u"Parar o carregamento (Esc)";
inline constexpr std::u16string_view kTipHideBar = u"Ocultar a barra (Ctrl+B)";
inline constexpr std::u16string_view kTipShowBar = u"Manter a barra vis\u00EDvel (Ctrl+B)";
inline constexpr std::u16string_view kTipSettings = u"Configura\u00E7\u00F5es (Ctrl+,)";
inline constexpr std::u16string_view kTipAddress = u"Endere\u00E7o ou pesquisa (Ctrl+L)";
inline constexpr std::u16string_view kTipNewTab = u"Nova aba (Ctrl+T)";
inline constexpr std::u16string_view kTipCloseTab = u"Fechar aba (Ctrl+W)";
inline constexpr std::u16string_view kTipMinimize = u"Minimizar";
inline constexpr std::u16string_view kTipMaximize = u"Maximizar";
inline constexpr std::u16string_view kTipRestore = u"Restaurar";
inline constexpr std::u16string_view kTipCloseWindow = u"Fechar a janela";
inline constexpr std::u16string_view kTipScrollBack = u"Mostrar as abas anteriores";
inline constexpr std::u16string_view kTipScrollForward = u"Mostrar as abas seguintes";
inline constexpr std::u16string_view kTipSplitGutter = u"Alternar entre lado a lado e empilhado";
inline constexpr std::u16string_view kTipReloadCrashed = u"Recarregar a p\u00E1gina";
inline constexpr std::u16string_view kTipMoveWindow = u"Arraste para mover a janela; clique duplo maximiza";
inline constexpr std::u16string_view kTipCloseNotice = u"Fechar o aviso";
// A tab's state, as its mark says it.
inline constexpr std::u16string_view kTabLoaded = u"\u2022 Ativa: a p\u00E1gina est\u00E1 carregada";
inline constexpr std::u16string_view kTabSleeping = u"\u2218 Em sleep leve: pausada, volta na hora";
inline constexpr std::u16string_view kTabUnloaded = u"Descarregada: carrega de novo ao abrir";
inline constexpr std::u16string_view kTabLoading = u"Carregando\u2026";
inline constexpr std::u16string_view kTabPinned = u"Fixada";
// A folder row, its open mark and its keep-open dot.
inline constexpr std::u16string_view kFolderOpen = u"v aberta: clique para fechar";
inline constexpr std::u16string_view kFolderClosed = u"> fechada: clique para abrir";
inline constexpr std::u16string_view kFolderKeepOpen = u"Manter a pasta aberta ao reabrir o navegador";
inline constexpr std::u16string_view kFolderKeptOpen =
    u"\u25CF Pasta mantida aberta ao reabrir o navegador: clique para deixar de manter";
std::u16string FolderTooltip(std::u16string_view name, bool open);
// The compact column's one chip: the active space, and where a click goes.
std::u16string NextSpaceTooltip(std::u16string_view active, std::u16string_view next);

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
// What a control of the settings popup does, by its id.
std::u16string_view PopupControlTip(std::int32_t id);
// "RAM: 412.3 MB Priv (WS 530.0 MB)  ·  5 processos  ·  17 bloqueados";
// the sizes come already written with their one decimal digit.
std::u16string StatsLine(std::u16string_view privateMB, std::u16string_view workingSetMB, std::uint64_t processes,
                         std::uint64_t blocked);
inline constexpr std::u16string_view kListSeparator = u"  \u00B7  ";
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
inline constexpr std::u16string_view kTipSaveLogin = u"Guardar este login no cofre de senhas";
inline constexpr std::u16string_view kTipDontSaveLogin = u"N\u00E3o guardar este login";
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
