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

std::u16string ListUpdated(unsigned day, unsigned month, int year) {
  return JoinText({u" (", TwoDigits(day), u"/", TwoDigits(month), u"/", SignedDecimalText(year), u")"});
}

std::u16string SaveLoginQuestion(std::u16string_view site, std::u16string_view user) {
  return JoinText({u"Salvar login para ", site, u"? Usuario: ", user});
}

}  // namespace zelm::texts
