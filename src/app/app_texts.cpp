#include "app/app_texts.h"

#include "base/decimal_text.h"
#include "base/joined_text.h"
#include "base/utf.h"

namespace zelm::texts {
namespace {

std::u16string Quoted(std::u16string_view name) { return JoinText({u"\u201C", name, u"\u201D"}); }

}  // namespace

std::u16string JoinTabs(std::size_t count) { return JoinText({u"Juntar abas (", DecimalText(count), u")"}); }

std::u16string FolderEntry(std::u16string_view folder) { return JoinText({u"Pasta ", folder}); }
std::u16string RenameSpace(std::u16string_view space) { return JoinText({u"Renomear espa\u00E7o ", Quoted(space)}); }
std::u16string DeleteSpace(std::u16string_view space) { return JoinText({u"Excluir espa\u00E7o ", Quoted(space)}); }
std::u16string ConfirmDeleteSpace(std::u16string_view space, std::size_t tabs) {
  return JoinText({u"Excluir o espa\u00E7o ", Quoted(space), u" e fechar suas ", DecimalText(tabs), u" abas?"});
}

std::u16string SessionIgnored(std::u16string_view path, std::u16string_view reason) {
  return JoinText({u"Sess\u00e3o ignorada: ", path, u" n\u00e3o p\u00f4de ser lido (", reason, u"). "});
}
std::u16string SessionCopyKept(std::u16string_view copyPath) {
  return JoinText({u"Uma c\u00f3pia foi guardada em ", copyPath, u"."});
}
std::u16string SessionNotSaved(std::u16string_view reason) {
  return JoinText({u"N\u00e3o foi poss\u00edvel salvar a sess\u00e3o: ", reason, u"."});
}
std::u16string SessionSaveRetrying(std::u16string_view reason) {
  return JoinText({SessionNotSaved(reason),
                   u" As altera\u00e7\u00f5es est\u00e3o guardadas na mem\u00f3ria; tentando de novo\u2026"});
}
std::u16string SessionCopySaved(std::u16string_view path) {
  return JoinText({u"C\u00f3pia da sess\u00e3o salva em ", path});
}
std::u16string SessionCopyNotSaved(std::u16string_view reason) {
  return JoinText({u"N\u00e3o foi poss\u00edvel salvar a c\u00f3pia da sess\u00e3o: ", reason, u"."});
}
std::u16string SessionUnsavedAtClose(std::u16string_view reason) {
  return JoinText({u"A sess\u00e3o n\u00e3o p\u00f4de ser salva (", reason,
                   u"). Se o navegador fechar agora, as abas e mudan\u00e7as desta vez se perdem.\n\n"
                   u"Salve uma c\u00f3pia em outro lugar, ou saia sem salvar."});
}

std::u16string DataFolderRefused(std::u16string_view folder, std::u16string_view why) {
  return JoinText(
      {u"O Zelm Browser n\u00e3o usou a pasta de dados ", folder, u": ", why, u". Nada foi aberto nem salvo nela."});
}
std::u16string BelongsToAnotherUser(std::u16string_view name) {
  return JoinText({name, u" pertence a outro usu\u00e1rio"});
}
std::u16string WritableByOthers(std::u16string_view name) {
  return JoinText({name, u" pode ser alterado por outros usu\u00e1rios"});
}
std::u16string IsALink(std::u16string_view name) { return JoinText({name, u" \u00e9 um link simb\u00f3lico"}); }
std::u16string NotWhatItShouldBe(std::u16string_view name) {
  return JoinText({name, u" n\u00e3o \u00e9 do tipo esperado"});
}
std::u16string AddressesNotHandedOver(std::u16string_view folder, std::u16string_view why,
                                      const std::vector<std::string>& addresses) {
  constexpr std::u16string_view kHead =
      u"Os endere\u00e7os n\u00e3o puderam ser entregues ao Zelm Browser j\u00e1 aberto na pasta de dados ";
  std::u16string text = JoinText({kHead, folder, u": ", why, u"."});
  if (addresses.empty()) return text;
  text += u" Estes endere\u00e7os n\u00e3o foram abertos:";
  for (const std::string& address : addresses) text += u"\n" + Utf8ToUtf16(address, UtfRule::Lenient);
  return text;
}

std::u16string LoginsLostAtExit(std::u16string_view cause) {
  return JoinText(
      {u"Os \u00faltimos logins salvos n\u00e3o puderam ser gravados no cofre e se perdem ao fechar: ", cause});
}

std::u16string DownloadFolderUnusable(std::u16string_view folder) {
  return JoinText({u"N\u00e3o foi poss\u00edvel criar o arquivo na pasta de downloads (", folder, u")."});
}
std::u16string SavingPdf(std::u16string_view path) { return JoinText({u"Salvando PDF em ", path, u"..."}); }
std::u16string SavingPage(std::u16string_view path) { return JoinText({u"Salvando p\u00e1gina em ", path, u"..."}); }
std::u16string PdfSaved(std::u16string_view path) { return JoinText({u"PDF salvo em ", path}); }
std::u16string PageSaved(std::u16string_view path) { return JoinText({u"P\u00e1gina salva em ", path}); }

std::u16string CannotDownload(std::u16string_view name, std::u16string_view folder) {
  return JoinText({u"N\u00e3o foi poss\u00edvel baixar ", name, u": a pasta de downloads (", folder,
                   u") n\u00e3o pode ser usada."});
}
std::u16string Downloading(std::u16string_view name) { return JoinText({u"Baixando ", name, u"..."}); }
std::u16string DownloadFinished(std::u16string_view name) { return JoinText({u"Download conclu\u00eddo: ", name}); }
std::u16string DownloadCancelled(std::u16string_view name) { return JoinText({u"Download cancelado: ", name}); }
std::u16string DownloadFailed(std::u16string_view name) { return JoinText({u"O download falhou: ", name}); }
std::u16string DownloadProgress(std::u16string_view received, std::u16string_view total, std::int64_t percent) {
  return JoinText({received, u" de ", total, u" \u00b7 ", DecimalText(percent), u"%"});
}
std::u16string DownloadDone(std::u16string_view size) { return JoinText({size, u" \u00b7 Conclu\u00eddo"}); }
std::u16string DownloadCount(std::size_t count) { return JoinText({u"Downloads (", DecimalText(count), u")"}); }
std::u16string DownloadingFiles(std::size_t running, int percent) {
  std::u16string text =
      running == 1 ? u"Baixando 1 arquivo" : JoinText({u"Baixando ", DecimalText(running), u" arquivos"});
  if (percent >= 0) text += JoinText({u" \u00b7 ", DecimalText(percent), u"%"});
  return text;
}

std::u16string SiteWants(std::u16string_view action) { return JoinText({u"Este site quer ", action, u"."}); }
std::u16string SiteOpensScheme(std::u16string_view host, std::u16string_view scheme) {
  return JoinText({host, u" quer abrir um link \u201c", scheme, u":\u201d fora do navegador."});
}
std::u16string Origin(std::u16string_view origin) { return JoinText({u"Origem: ", origin}); }
std::u16string NotificationFrom(std::u16string_view host) { return JoinText({u"Notifica\u00e7\u00e3o de ", host}); }
std::u16string DesktopNotificationSender(std::u16string_view host) {
  return JoinText({kProductName, u" \u2014 ", host});
}
std::u16string CertificateUntrustedFor(std::u16string_view host) {
  return JoinText({u"O certificado de seguran\u00e7a de ", host, u" n\u00e3o \u00e9 confi\u00e1vel:"});
}
std::u16string ConnectionUnsafe(std::u16string_view host) {
  return JoinText({u"A conex\u00e3o com ", host, u" n\u00e3o \u00e9 segura"});
}
std::u16string CertificateReasonLine(std::u16string_view reason) { return JoinText({reason, u"."}); }

std::u16string InFullscreen(std::u16string_view host) { return JoinText({host, u" est\u00e1 em tela cheia"}); }

std::u16string ProxyAsksSignIn(std::u16string_view proxy) {
  return JoinText({u"O proxy ", proxy, u" pede um usu\u00e1rio e uma senha."});
}
std::u16string SiteAsksSignIn(std::u16string_view site) {
  return JoinText({site, u" pede um usu\u00e1rio e uma senha."});
}
std::u16string FrameOfOtherSiteAsksSignIn(std::u16string_view site) {
  return JoinText({u"Um quadro de outro site nesta p\u00e1gina, ", site, u", pede um usu\u00e1rio e uma senha."});
}

std::u16string SiteSays(std::u16string_view site) { return JoinText({site, u" diz"}); }

std::u16string RefuseTip(std::u16string_view label) { return JoinText({label, u" (Esc)"}); }

}  // namespace zelm::texts
