// Every text the browser's own messages, menus, prompts and cards show, in
// the interface's language. Fixed texts are constants; texts that carry a
// name or a number are functions, so a translation can order its words
// freely. Nothing else in the app layer spells out a user-visible sentence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelm::texts {

// Window and confirmation boxes.
inline constexpr std::u16string_view kProductName = u"Zelm Browser";
inline constexpr std::u16string_view kPrivateWindowTitle = u"Zelm Browser \u2014 Privado";
inline constexpr std::u16string_view kPrivateSpaceName = u"Privado";  // a private window's one space

// The empty page's address card and its keyboard hints.
inline constexpr std::u16string_view kEmptyPageAddress = u"Enter a web address or search...";
inline constexpr std::u16string_view kEmptyPageShortcuts =
    u"Ctrl+T Nova aba  \u00B7  Ctrl+L Endere\u00E7o  \u00B7  Ctrl+B Ocultar barra  \u00B7  "
    u"Ctrl+, Configura\u00E7\u00F5es";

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
inline constexpr std::u16string_view kSessionLeftAsItWas =
    u"O arquivo ficou como estava e nada ser\u00e1 salvo sobre ele.";
std::u16string SessionIgnored(std::u16string_view path, std::u16string_view reason);  // ends in a space
std::u16string SessionCopyKept(std::u16string_view copyPath);
std::u16string SessionNotSaved(std::u16string_view reason);
std::u16string SessionNotSavedYet(std::u16string_view reason);  // the changes stay open and are saved later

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

// Saving a page or a PDF.
inline constexpr std::u16string_view kNothingToSave = u"Esta aba n\u00e3o tem p\u00e1gina carregada para salvar.";
inline constexpr std::u16string_view kPdfNotSaved = u"N\u00e3o foi poss\u00edvel salvar o PDF.";
inline constexpr std::u16string_view kPageNotSaved = u"N\u00e3o foi poss\u00edvel salvar a p\u00e1gina.";
inline constexpr std::u16string_view kPageFileFallbackStem = u"pagina";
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
inline constexpr std::u16string_view kLocationPermission = u"saber a sua localiza\u00e7\u00e3o";
inline constexpr std::u16string_view kNotificationsPermission = u"mostrar notifica\u00e7\u00f5es";
inline constexpr std::u16string_view kCameraPermission = u"usar a sua c\u00e2mera";
inline constexpr std::u16string_view kMicrophonePermission = u"usar o seu microfone";
inline constexpr std::u16string_view kCameraAndMicrophonePermission = u"usar a sua c\u00e2mera e o seu microfone";
inline constexpr std::u16string_view kScreenCapturePermission = u"ver e gravar a sua tela";
inline constexpr std::u16string_view kPointerLockPermission = u"esconder e prender o ponteiro do mouse";
inline constexpr std::u16string_view kOtherPermission = u"usar um recurso do computador";
std::u16string SiteWants(std::u16string_view action);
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

// HTTP and proxy sign-in.
inline constexpr std::u16string_view kSignInTitle = u"Fazer login";
inline constexpr std::u16string_view kSignInUserLabel = u"Usu\u00e1rio:";
inline constexpr std::u16string_view kSignInPasswordLabel = u"Senha:";
inline constexpr std::u16string_view kSignInConfirmLabel = u"Entrar";
inline constexpr std::u16string_view kSignInUnencrypted =
    u"\nA conex\u00e3o com este site n\u00e3o \u00e9 segura: a senha viaja sem criptografia.";
std::u16string ProxyAsksSignIn(std::u16string_view proxy);
std::u16string SiteAsksSignIn(std::u16string_view site);
std::u16string SignInRealm(std::u16string_view realm);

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
