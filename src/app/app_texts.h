// Every text the browser's own messages, menus, prompts and cards show, in
// the interface's language. Fixed texts are constants; texts that carry a
// name or a number are functions, so a translation can order its words
// freely. Nothing else in the app layer spells out a user-visible sentence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelm::texts {

// Window and confirmation boxes.
inline constexpr std::u16string_view kProductName = u"Zelm Browser";
inline constexpr std::u16string_view kPrivateWindowTitle = u"Zelm Browser \u2014 Privado";
inline constexpr std::u16string_view kPrivateSpaceName = u"Privado";  // a private window's one space

// What "ZelmBrowser --help" prints.
inline constexpr std::u16string_view kUsage =
    u"Uso: ZelmBrowser [op\u00E7\u00F5es] [endere\u00E7o...] [--webEngineArgs switch... [--] [endere\u00E7o...]]\n"
    u"\n"
    u"Abre cada endere\u00E7o (ou termos de busca) em uma nova aba, a \u00FAltima na frente.\n"
    u"Se o Zelm Browser j\u00E1 estiver aberto com a mesma pasta de dados, os endere\u00E7os\n"
    u"v\u00E3o para a janela aberta.\n"
    u"\n"
    u"Op\u00E7\u00F5es:\n"
    u"  -h, --help        mostra esta ajuda e sai\n"
    u"  --private         abre uma janela privada, que n\u00E3o guarda nada\n"
    u"  --theme=dark      a janela privada usa o tema escuro\n"
    u"  --verify-e003, --verify-e004, --verify-e005, --verify-e006, --benchmark-v1\n"
    u"                    executa um cen\u00E1rio de teste e grava o relat\u00F3rio ao lado do programa\n"
    u"  --webEngineArgs   as palavras seguintes que come\u00E7am com \"--\" v\u00E3o para o motor\n"
    u"                    web (QtWebEngine); \"--\" encerra a lista, e o que vem depois\n"
    u"                    s\u00E3o endere\u00E7os\n"
    u"\n"
    u"Tamb\u00E9m aceita as op\u00E7\u00F5es do Qt, como -platform e -style.\n"
    u"\n"
    u"Os dados (sess\u00E3o, cofre de senhas, listas de bloqueio) ficam em zelm_userdata,\n"
    u"ao lado do programa.\n";

// The empty page's address card and its keyboard hints.
inline constexpr std::u16string_view kEmptyPageAddress = u"Enter a web address or search...";
inline constexpr std::u16string_view kEmptyPageShortcuts =
    u"Ctrl+T Nova aba  \u00B7  Ctrl+L Endere\u00E7o  \u00B7  Ctrl+B Ocultar barra  \u00B7  "
    u"Ctrl+, Configura\u00E7\u00F5es";

// The web engine's failures.
inline constexpr std::u16string_view kEngineNotStarted =
    u"O motor de p\u00e1ginas n\u00e3o p\u00f4de ser iniciado: nenhuma p\u00e1gina abre nesta execu\u00e7\u00e3o.";
inline constexpr std::u16string_view kPageNotMade = u"N\u00e3o foi poss\u00edvel abrir a p\u00e1gina desta aba.";

// Settings changes reported in the status line.
inline constexpr std::u16string_view kUltraLightOn = u"Modo Ultraleve: ON";
inline constexpr std::u16string_view kUltraLightOff = u"Modo Ultraleve: OFF (sem otimizacoes de pagina)";

// The tab context menu.
inline constexpr std::u16string_view kSplitToVertical = u"Splitview: mudar para Vertical";
inline constexpr std::u16string_view kSplitToHorizontal = u"Splitview: mudar para Horizontal";
inline constexpr std::u16string_view kUndoSplit = u"Desfazer Splitview";
inline constexpr std::u16string_view kPinTab = u"Fixar aba";
inline constexpr std::u16string_view kUnpinTab = u"Desafixar aba";
inline constexpr std::u16string_view kKeepTabActive = u"Manter ativa";
inline constexpr std::u16string_view kStopKeepingTabActive = u"Deixar de manter ativa";
inline constexpr std::u16string_view kCloseTab = u"Fechar aba";
inline constexpr std::u16string_view kUnloadSpace = u"Descarregar todas as abas do espaco";
inline constexpr std::u16string_view kOpenVault = u"Cofre de senhas (Ctrl+Shift+K)";
inline constexpr std::u16string_view kNewPrivateWindow = u"Nova janela privada (Ctrl+Shift+N)";
std::u16string JoinTabs(std::size_t count);

// Commands the command bar offers, by name.
inline constexpr std::u16string_view kCommandPrivateWindow = u"Nova janela privada";
inline constexpr std::u16string_view kCommandLockVault = u"Bloquear cofre";
inline constexpr std::u16string_view kCommandVaultManager = u"Abrir o cofre de senhas";
inline constexpr std::u16string_view kCommandAdblockOn = u"Ativar bloqueio de an\u00FAncios";
inline constexpr std::u16string_view kCommandAdblockOff = u"Desativar bloqueio de an\u00FAncios";
inline constexpr std::u16string_view kCommandUltraLightOn = u"Ativar modo ultraleve";
inline constexpr std::u16string_view kCommandUltraLightOff = u"Desativar modo ultraleve";
inline constexpr std::u16string_view kCommandDarkTheme = u"Mudar para o tema escuro";
inline constexpr std::u16string_view kCommandLightTheme = u"Mudar para o tema claro";
// In the order of TabBarPosition: left, right, top, bottom.
inline constexpr std::u16string_view kCommandTabBarAt[] = {u"Barra de abas \u00E0 esquerda",
                                                           u"Barra de abas \u00E0 direita", u"Barra de abas no topo",
                                                           u"Barra de abas embaixo"};
inline constexpr std::u16string_view kCommandReopenTab = u"Reabrir aba fechada";
inline constexpr std::u16string_view kCommandPrint = u"Imprimir p\u00E1gina";
inline constexpr std::u16string_view kCommandSavePage = u"Salvar p\u00E1gina";
inline constexpr std::u16string_view kCommandFind = u"Localizar na p\u00E1gina";
inline constexpr std::u16string_view kCommandZoomReset = u"Redefinir zoom";
inline constexpr std::u16string_view kCommandSplit = u"Dividir a tela com a aba anterior";
inline constexpr std::u16string_view kCommandQuit = u"Sair do Zelm Browser";
inline constexpr std::u16string_view kVaultLocked = u"Cofre bloqueado.";

// Organising spaces and folders.
inline constexpr std::u16string_view kNewSpaceName = u"Novo espa\u00E7o";
inline constexpr std::u16string_view kNewFolderName = u"Nova pasta";
inline constexpr std::u16string_view kMoveTo = u"Mover para\u2026";
inline constexpr std::u16string_view kOutOfFolder = u"Tirar da pasta";
inline constexpr std::u16string_view kRenameFolder = u"Renomear pasta";
inline constexpr std::u16string_view kDeleteFolder = u"Excluir pasta";
std::u16string FolderEntry(std::u16string_view folder);
std::u16string RenameSpace(std::u16string_view space);
std::u16string DeleteSpace(std::u16string_view space);
std::u16string ConfirmDeleteSpace(std::u16string_view space, std::size_t tabs);

// The session file, when it cannot be read or saved.
inline constexpr std::u16string_view kSessionContentDamaged = u"conte\u00fado danificado";
inline constexpr std::u16string_view kSessionEmpty = u"o arquivo est\u00e1 vazio";
inline constexpr std::u16string_view kSessionLeftAsItWas =
    u"O arquivo ficou como estava e nada ser\u00e1 salvo sobre ele.";
std::u16string SessionIgnored(std::u16string_view path, std::u16string_view reason);  // ends in a space
std::u16string SessionCopyKept(std::u16string_view copyPath);
std::u16string SessionNotSaved(std::u16string_view reason);
// A save that fails and is tried again every second.
std::u16string SessionSaveRetrying(std::u16string_view reason);
inline constexpr std::u16string_view kOpenFolder = u"Abrir pasta";
inline constexpr std::u16string_view kSaveSessionCopy = u"Salvar c\u00f3pia\u2026";
inline constexpr std::u16string_view kSaveSessionCopyCaption = u"Salvar uma c\u00f3pia da sess\u00e3o";
inline constexpr std::u16string_view kSessionCopyFileName = u"sessao-zelm.json";
std::u16string SessionCopySaved(std::u16string_view path);
std::u16string SessionCopyNotSaved(std::u16string_view reason);
// Closing the window while the session cannot be written.
std::u16string SessionUnsavedAtClose(std::u16string_view reason);
inline constexpr std::u16string_view kQuitWithoutSaving = u"Sair sem salvar";
inline constexpr std::u16string_view kKeepWindowOpen = u"Cancelar";

// The data folder and the hand-off of addresses to the browser already
// running on it.
std::u16string DataFolderRefused(std::u16string_view folder, std::u16string_view why);
std::u16string BelongsToAnotherUser(std::u16string_view name);
std::u16string WritableByOthers(std::u16string_view name);
std::u16string IsALink(std::u16string_view name);
std::u16string NotWhatItShouldBe(std::u16string_view name);
inline constexpr std::u16string_view kOwnerRefused = u"ele recusou o pedido";
inline constexpr std::u16string_view kOwnerNotAnswering = u"ele parou de responder";
inline constexpr std::u16string_view kSocketNotOurs =
    u"o canal de comunica\u00e7\u00e3o da pasta n\u00e3o \u00e9 deste usu\u00e1rio";
inline constexpr std::u16string_view kAddressesTooLarge = u"os endere\u00e7os s\u00e3o muitos ou longos demais";
// `addresses` are UTF-8 as given on the command line.
std::u16string AddressesNotHandedOver(std::u16string_view folder, std::u16string_view why,
                                      const std::vector<std::string>& addresses);

// The password vault's prompts and messages.
inline constexpr std::u16string_view kVaultCaption = u"Cofre de Senhas";
inline constexpr std::u16string_view kVaultFull =
    u"O cofre j\u00e1 tem o n\u00famero m\u00e1ximo de logins; este login n\u00e3o foi salvo.";
inline constexpr std::u16string_view kEnterPasswordToSave = u"Digite sua senha mestra para salvar no cofre:";
inline constexpr std::u16string_view kCreatePasswordOnFirstSave =
    u"Primeiro salvamento: defina sua senha mestra do cofre:";
inline constexpr std::u16string_view kEnterPasswordToFill = u"Digite sua senha mestra para preencher o login:";
inline constexpr std::u16string_view kEnterPasswordToView =
    u"Digite sua senha mestra para visualizar as senhas salvas:";
inline constexpr std::u16string_view kCreatePasswordToEncrypt =
    u"Defina uma senha mestra para criptografar seu cofre local:";
std::u16string LoginsLostAtExit(std::u16string_view cause);

// Find in page.
inline constexpr std::u16string_view kFindNoMatches = u"Nenhum resultado";
inline constexpr std::u16string_view kTipFindEdit = u"Texto a localizar na p\u00E1gina (Ctrl+F)";
inline constexpr std::u16string_view kTipFindPrevious = u"Resultado anterior (Shift+Enter)";
inline constexpr std::u16string_view kTipFindNext = u"Pr\u00F3ximo resultado (Enter)";
inline constexpr std::u16string_view kTipFindClose = u"Fechar a busca (Esc)";

// Saving a page or a PDF.
inline constexpr std::u16string_view kNothingToSave = u"Esta aba n\u00e3o tem p\u00e1gina carregada para salvar.";
inline constexpr std::u16string_view kPdfNotSaved = u"N\u00e3o foi poss\u00edvel salvar o PDF.";
inline constexpr std::u16string_view kPageNotSaved = u"N\u00e3o foi poss\u00edvel salvar a p\u00e1gina.";
inline constexpr std::u16string_view kPageFileFallbackStem = u"pagina";
inline constexpr std::u16string_view kSavePageTitle = u"Salvar p\u00E1gina como";
inline constexpr std::u16string_view kSaveCompletePage = u"P\u00E1gina completa";
inline constexpr std::u16string_view kSaveHtmlOnly = u"Somente HTML";
inline constexpr std::u16string_view kSaveSingleFile = u"Arquivo \u00FAnico (MHTML)";
inline constexpr std::u16string_view kPrintTitle = u"Imprimir";
inline constexpr std::u16string_view kWritingPageFile = u"Gravando\u2026";
inline constexpr std::u16string_view kPrinting = u"Enviando para a impressora\u2026";
inline constexpr std::u16string_view kPrinted = u"Enviada para a impressora";
inline constexpr std::u16string_view kNotPrinted = u"N\u00E3o foi impressa";
inline constexpr std::u16string_view kPrintJobSuffix = u" (impress\u00E3o)";
std::u16string DownloadFolderUnusable(std::u16string_view folder);
std::u16string SavingPdf(std::u16string_view path);
std::u16string SavingPage(std::u16string_view path);
std::u16string PdfSaved(std::u16string_view path);
std::u16string PageSaved(std::u16string_view path);

// Downloads.
inline constexpr std::u16string_view kDownloadFallbackStem = u"download";
inline constexpr std::u16string_view kDownloadsTitle = u"Downloads";
inline constexpr std::u16string_view kDownloadCancelledState = u"Cancelado";
inline constexpr std::u16string_view kDownloadFailedState = u"Falhou";
inline constexpr std::u16string_view kOpenDownload = u"Abrir";
inline constexpr std::u16string_view kShowInFolder = u"Mostrar na pasta";
inline constexpr std::u16string_view kCancelDownload = u"Cancelar";
inline constexpr std::u16string_view kRetryDownload = u"Tentar de novo";
inline constexpr std::u16string_view kClearDownload = u"Limpar";
inline constexpr std::u16string_view kCloseList = u"\u00d7";
// What the indicator and the list's buttons do.
inline constexpr std::u16string_view kTipDownloadIndicator = u"Mostrar ou ocultar a lista de downloads";
inline constexpr std::u16string_view kTipOpenDownload = u"Abrir o arquivo";
inline constexpr std::u16string_view kTipShowInFolder = u"Mostrar o arquivo na pasta";
inline constexpr std::u16string_view kTipCancelDownload = u"Cancelar o download e apagar o arquivo parcial";
inline constexpr std::u16string_view kTipRetryDownload = u"Baixar o arquivo de novo";
inline constexpr std::u16string_view kTipClearDownloads = u"Tirar da lista os downloads que terminaram";
inline constexpr std::u16string_view kTipCloseList = u"Fechar a lista";
inline constexpr std::u16string_view kRetryImpossible =
    u"N\u00e3o foi poss\u00edvel tentar de novo: a p\u00e1gina que iniciou o download foi fechada.";
std::u16string CannotDownload(std::u16string_view name, std::u16string_view folder);
std::u16string Downloading(std::u16string_view name);
std::u16string DownloadFinished(std::u16string_view name);
std::u16string DownloadCancelled(std::u16string_view name);
std::u16string DownloadFailed(std::u16string_view name);
std::u16string DownloadProgress(std::u16string_view received, std::u16string_view total, std::int64_t percent);
std::u16string DownloadDone(std::u16string_view size);
std::u16string DownloadCount(std::size_t count);
std::u16string DownloadingFiles(std::size_t running, int percent);  // percent < 0: unknown

// Questions a page asks: permissions, notifications, certificates.
inline constexpr std::u16string_view kBlock = u"Bloquear";
inline constexpr std::u16string_view kAllow = u"Permitir";
inline constexpr std::u16string_view kGoBack = u"Voltar";
inline constexpr std::u16string_view kProceedUnsafe = u"Continuar mesmo assim (inseguro)";
inline constexpr std::u16string_view kCloseNotice = u"Fechar";
// A card's refusal also answers Escape.
std::u16string RefuseTip(std::u16string_view label);
inline constexpr std::u16string_view kLocationPermission = u"saber a sua localiza\u00e7\u00e3o";
inline constexpr std::u16string_view kNotificationsPermission = u"mostrar notifica\u00e7\u00f5es";
inline constexpr std::u16string_view kCameraPermission = u"usar a sua c\u00e2mera";
inline constexpr std::u16string_view kMicrophonePermission = u"usar o seu microfone";
inline constexpr std::u16string_view kCameraAndMicrophonePermission = u"usar a sua c\u00e2mera e o seu microfone";
inline constexpr std::u16string_view kScreenCapturePermission = u"ver e gravar a sua tela";
inline constexpr std::u16string_view kPointerLockPermission = u"esconder e prender o ponteiro do mouse";
inline constexpr std::u16string_view kOtherPermission = u"usar um recurso do computador";
inline constexpr std::u16string_view kManyDownloadsPermission = u"baixar v\u00e1rios arquivos";
std::u16string SiteWants(std::u16string_view action);
// A link the page wants opened outside the browser.
inline constexpr std::u16string_view kOpenInOtherApp = u"Abrir este link em outro aplicativo?";
inline constexpr std::u16string_view kOpen = u"Abrir";
inline constexpr std::u16string_view kDontOpen = u"N\u00e3o abrir";
std::u16string SiteOpensScheme(std::u16string_view host, std::u16string_view scheme);
std::u16string Origin(std::u16string_view origin);
std::u16string NotificationFrom(std::u16string_view host);
std::u16string DesktopNotificationSender(std::u16string_view host);
inline constexpr std::u16string_view kCertificateWrongName = u"o certificado foi emitido para outro nome de site";
inline constexpr std::u16string_view kCertificateDate = u"o certificado expirou ou ainda n\u00e3o \u00e9 v\u00e1lido";
inline constexpr std::u16string_view kCertificateAuthority =
    u"o certificado n\u00e3o foi emitido por uma autoridade confi\u00e1vel";
inline constexpr std::u16string_view kCertificateRevoked = u"o certificado foi revogado";
inline constexpr std::u16string_view kCertificateInvalid = u"o certificado \u00e9 inv\u00e1lido";
inline constexpr std::u16string_view kCertificateWeakSignature = u"o certificado usa uma assinatura fraca";
inline constexpr std::u16string_view kCertificateWeakKey = u"o certificado usa uma chave fraca";
inline constexpr std::u16string_view kCertificateUntrusted = u"o certificado n\u00e3o \u00e9 confi\u00e1vel";
inline constexpr std::u16string_view kImpersonationRisk =
    u"Algu\u00e9m pode estar tentando se passar pelo site para roubar os seus dados";
inline constexpr std::u16string_view kImpersonationRiskExamples =
    u"(senhas, mensagens ou cart\u00f5es de cr\u00e9dito).";
inline constexpr std::u16string_view kCertificateCannotProceed =
    u"Este site n\u00e3o permite continuar com este certificado.";
std::u16string CertificateUntrustedFor(std::u16string_view host);
std::u16string ConnectionUnsafe(std::u16string_view host);
std::u16string CertificateReasonLine(std::u16string_view reason);

// A page that took the whole screen.
std::u16string InFullscreen(std::u16string_view host);
inline constexpr std::u16string_view kPressEscToLeave = u"Pressione Esc para sair";

// HTTP and proxy sign-in.
inline constexpr std::u16string_view kSignInTitle = u"Fazer login";
inline constexpr std::u16string_view kSignInUserLabel = u"Usu\u00e1rio:";
inline constexpr std::u16string_view kSignInPasswordLabel = u"Senha:";
inline constexpr std::u16string_view kSignInConfirmLabel = u"Entrar";
inline constexpr std::u16string_view kSignInUnencrypted =
    u"\nA conex\u00e3o com este site n\u00e3o \u00e9 segura: a senha viaja sem criptografia.";
std::u16string ProxyAsksSignIn(std::u16string_view proxy);
std::u16string SiteAsksSignIn(std::u16string_view site);
std::u16string FrameOfOtherSiteAsksSignIn(std::u16string_view site);

// Script dialogs and leaving a page.
inline constexpr std::u16string_view kThisPageSays = u"Esta p\u00E1gina diz";
inline constexpr std::u16string_view kOk = u"OK";
inline constexpr std::u16string_view kCancel = u"Cancelar";
inline constexpr std::u16string_view kLeavePageCaption = u"Sair desta p\u00E1gina?";
inline constexpr std::u16string_view kLeavePageText =
    u"As altera\u00E7\u00F5es que voc\u00EA fez podem n\u00E3o ser salvas.";
inline constexpr std::u16string_view kLeave = u"Sair";
inline constexpr std::u16string_view kStay = u"Ficar";
std::u16string SiteSays(std::u16string_view site);

}  // namespace zelm::texts
