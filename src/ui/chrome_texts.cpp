#include "ui/chrome_texts.h"

#include <initializer_list>

#include "base/decimal_text.h"

namespace zelm::texts {
namespace {

std::u16string Join(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (std::u16string_view part : parts) text += part;
  return text;
}

std::u16string TwoDigits(unsigned value) {
  return {static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
}

}  // namespace

std::u16string Minutes(std::int32_t minutes) {
  const std::u16string number =
      minutes < 0 ? u"-" + DecimalText(static_cast<std::uint64_t>(-static_cast<std::int64_t>(minutes)))
                  : DecimalText(static_cast<std::uint64_t>(minutes));
  return Join({number, u" min"});
}

std::u16string StatsLine(std::u16string_view privateMB, std::u16string_view workingSetMB, std::uint64_t processes,
                         std::uint64_t blocked) {
  return Join({u"RAM: ", privateMB, u" MB Priv (WS ", workingSetMB, u" MB)  \u00B7  ", DecimalText(processes),
               u" processos  \u00B7  ", DecimalText(blocked), u" bloqueados"});
}

std::u16string ListRules(std::uint64_t rules) { return Join({u" ", DecimalText(rules), u" regras"}); }

std::u16string ListUpdated(unsigned day, unsigned month, int year) {
  const std::u16string yearText = year < 0
                                      ? u"-" + DecimalText(static_cast<std::uint64_t>(-static_cast<std::int64_t>(year)))
                                      : DecimalText(static_cast<std::uint64_t>(year));
  return Join({u" (", TwoDigits(day), u"/", TwoDigits(month), u"/", yearText, u")"});
}

std::u16string SaveLoginQuestion(std::u16string_view site, std::u16string_view user) {
  return Join({u"Salvar login para ", site, u"? Usuario: ", user});
}

}  // namespace zelm::texts
