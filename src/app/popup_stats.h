// What the settings popup shows of the web side: the memory line's figures
// and the ad-block lists' notes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/settings_popup.h"
#include "web/filter_lists.h"
#include "web/filter_updater.h"
#include "web/memory_stats.h"

namespace zelm {

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount);

// The ad-block row's notes once the lists are known, one line a list:
// "easylist: 52310 regras, de 13/12/2026 (há 3 dias)", a list that could
// not be read "easyprivacy: indisponível", a refused line of lists.conf
// "extra: recusada: endereço sem https"; below a list whose last update
// failed, "  atualização falhou: sem resposta do servidor". The user's own
// list is shown only when it exists, without a date.
std::vector<std::u16string> FormatAdblockLists(const std::vector<FilterListStatus>& lists,
                                               const std::map<std::string, ListUpdateFailure>& failures,
                                               std::int64_t nowSeconds);

// The window's notices of the same: "Lista de filtros extra recusada:
// endereço sem https", "Lista de filtros easylist não foi atualizada: sem
// resposta do servidor".
std::u16string FilterListRefusedNotice(const FilterListStatus& list);
std::u16string FilterListUpdateNotice(const std::string& name, const ListUpdateFailure& failure);

}  // namespace zelm
