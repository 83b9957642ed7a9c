// Pieces the sidebar, the compact sidebar and the tab bar draw alike:
// buttons, tab tiles, state dots and space chips, with the rules for when
// something counts as hovered, selected or part of the split.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/browser_state.h"
#include "ui/chrome_frame.h"

namespace zelm {

// The window buttons in drawing order, left to right.
inline constexpr HitKind kWindowButtonKinds[3] = {HitKind::HitMinimize, HitKind::HitMaximize,
                                                  HitKind::HitClose};

void Register(HitRegions& regions, const RectF& box, HitKind kind, std::uint64_t id = 0);
// Registers the part of the box inside `clip`; nothing when none of it is.
void RegisterClipped(HitRegions& regions, const RectF& box, const RectF& clip, HitKind kind,
                     std::uint64_t id = 0);
bool Intersects(const RectF& a, const RectF& b);

// A thin thumb along the list's far edge that shows which part of an
// overflowing list is in view; nothing when everything fits.
void DrawScrollIndicator(const ChromeFrame& f, const ScrollArea& area);

bool IsSelected(const ChromeInput& input, TabId id);
// A button counts as hovered only while the cursor is on a region of its
// kind that carries no id.
bool IsButtonHovered(const ChromeInput& input, HitKind kind);
bool IsHoveredTab(const ChromeInput& input, TabId id);
// The close button of this tab is under the cursor.
bool IsCloseHovered(const ChromeInput& input, TabId id);

// The active space's split members, or none when it has no split of two or
// more tabs.
std::vector<TabId> SplitMembers(const Space& space);
bool ContainsTab(const std::vector<TabId>& ids, TabId id);

// Minimise, maximise or close: registered, filled with the given radius
// while hovered (the close button in the danger colour), then its glyph.
void DrawWindowButton(const ChromeFrame& f, HitKind kind, const RectF& box, float radius);

// A glyph button that is filled while active or hovered and whose glyph
// takes the accent colour while active.
// The reload button draws a stop cross while the shown tab loads.
void DrawToolButton(const ChromeFrame& f, HitKind kind, const RectF& box, float radius,
                    bool active);

// Background and outline of a tab drawn as a tile or bar tab.
void DrawTabTile(const ChromeFrame& f, const Tab& tab, const RectF& box, float radius);

// The small load-state mark on a tile: filled for a loaded tab, a ring for a
// sleeping one, nothing for an unloaded one; while its page loads, a wider
// ring around a small dot, whatever the state.
void DrawStateDot(const ChromeFrame& f, const Tab& tab, PointF centre, float radius);
bool IsLoadingTab(const ChromeInput& input, TabId id);
bool IsShownTabLoading(const ChromeFrame& f);

// A space chip that switches to spaceId when clicked: drawn raised and
// outlined when it stands for the active space, flat otherwise.
void DrawSpaceChip(const ChromeFrame& f, std::uint64_t spaceId, const RectF& box, float radius,
                   bool active, std::u16string_view label);

}  // namespace zelm
