#include "ui/chrome_texts.h"

#include "base/decimal_text.h"
#include "base/joined_text.h"

namespace zelm::texts {
namespace {

std::u16string TwoDigits(unsigned value) {
  return {static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
}

}  // namespace

std::u16string HiddenPageBudgetNote(std::int32_t budget) {
  return JoinText({u"Al\u00E9m de ", SignedDecimalText(budget), u", descarta as antigas; voltam como estavam"});
}

std::u16string Minutes(std::int32_t minutes) { return JoinText({SignedDecimalText(minutes), u" min"}); }

std::u16string StatsLine(std::u16string_view privateMB, std::u16string_view workingSetMB, std::uint64_t processes,
                         std::uint64_t blocked) {
  return JoinText({u"RAM: ", privateMB, u" MB Priv (WS ", workingSetMB, u" MB)  \u00B7  ", DecimalText(processes),
                   u" processos  \u00B7  ", DecimalText(blocked), u" bloqueados"});
}

std::u16string ListRules(std::uint64_t rules) { return JoinText({u" ", DecimalText(rules), u" regras"}); }

std::u16string ListMade(unsigned day, unsigned month, int year, std::int64_t ageDays) {
  std::u16string age = ageDays <= 0   ? std::u16string(u"de hoje")
                       : ageDays == 1 ? std::u16string(u"h\u00E1 1 dia")
                                      : JoinText({u"h\u00E1 ", SignedDecimalText(ageDays), u" dias"});
  return JoinText({u", de ", TwoDigits(day), u"/", TwoDigits(month), u"/", SignedDecimalText(year), u" (", age, u")"});
}

std::u16string ListRefused(std::u16string_view reason) { return JoinText({u" recusada: ", reason}); }

std::u16string ListUpdateFailed(std::u16string_view reason) {
  return JoinText({u"  atualiza\u00E7\u00E3o falhou: ", reason});
}

std::u16string ListRefusedNotice(std::u16string_view name, std::u16string_view reason) {
  return JoinText({u"Lista de filtros ", name, u" recusada: ", reason});
}

std::u16string ListNotUpdatedNotice(std::u16string_view name, std::u16string_view reason) {
  return JoinText({u"Lista de filtros ", name, u" n\u00E3o foi atualizada: ", reason});
}

std::u16string ListHttpStatus(std::int64_t status) {
  return JoinText({u"o servidor respondeu ", SignedDecimalText(status)});
}

std::u16string ListTooFewRules(std::int64_t rules, std::int64_t before) {
  return JoinText({u"poucas regras (", SignedDecimalText(rules), u", antes ", SignedDecimalText(before), u")"});
}

std::u16string ListTooManyRules(std::int64_t rules, std::int64_t before) {
  return JoinText({u"regras demais (", SignedDecimalText(rules), u", antes ", SignedDecimalText(before), u")"});
}

std::u16string_view PopupControlTip(std::int32_t id) {
  static constexpr std::u16string_view kTips[] = {
      u"Fechar (Esc)",
      u"Tema claro (Ctrl+Shift+D alterna)",
      u"Tema escuro (Ctrl+Shift+D alterna)",
      u"Barra de abas \u00E0 esquerda",
      u"Barra de abas \u00E0 direita",
      u"Barra de abas em cima",
      u"Barra de abas embaixo",
      u"Ocultar a barra at\u00E9 o mouse encostar na borda (Ctrl+B)",
      u"Modo Ultraleve: liga ou desliga",
      u"Bloqueio de an\u00FAncios e rastreadores: liga ou desliga",
      u"Minutos at\u00E9 uma aba oculta entrar em sleep leve",
      u"Minutos at\u00E9 uma aba oculta ser descarregada",
      u"Abas fixadas tamb\u00E9m entram em sleep leve",
      u"Abas fixadas tamb\u00E9m s\u00E3o descarregadas",
      u"Guardar as abas fora de pastas ao fechar o navegador",
      u"Descartar as abas ocultas menos usadas al\u00E9m do limite: liga ou desliga",
  };
  return id >= 0 && static_cast<std::size_t>(id) < std::size(kTips) ? kTips[id] : std::u16string_view();
}

std::u16string FolderTooltip(std::u16string_view name, bool open) {
  return JoinText({u"Pasta ", name, u"\n", open ? kFolderOpen : kFolderClosed});
}

std::u16string NextSpaceTooltip(std::u16string_view active, std::u16string_view next) {
  return JoinText({u"Espa\u00E7o ", active, u"\nClique para ir a ", next});
}

std::u16string SaveLoginQuestion(std::u16string_view site, std::u16string_view user) {
  return JoinText({u"Salvar login para ", site, u"? Usuario: ", user});
}

}  // namespace zelm::texts
