// What the settings popup shows of the web side: the memory line's figures
// and the ad-block lists' note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/settings_popup.h"
#include "web/filter_lists.h"
#include "web/memory_stats.h"

namespace zelm {

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount);

// The ad-block row's note once the lists are known: "easylist 52310
// regras (13/12/2026) · adblock_custom.txt 3 regras"; a list that could not
// be read says "indisponível".
std::u16string FormatAdblockLists(const std::vector<FilterListStatus>& lists);

}  // namespace zelm
