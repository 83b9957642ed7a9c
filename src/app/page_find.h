// Find in page: a small bar over the top right of the shown tab's content.
// Each tab keeps its own bar (open or not, its text, the last count), so
// switching tabs hides it and coming back brings it back as it was. The
// engine finds; this decides what to ask it and what the bar says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/shell_ports.h"
#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"
#include "web/engine.h"

namespace zelm {

struct FindBarState {
  bool open = false;
  std::u16string text;
  FindResult result;
  bool answered = false;  // the engine has answered for `text`
};

// What the bar says right of its edit box: nothing while the text is empty
// or unanswered, "3 de 17", or "Nenhum resultado".
std::u16string FindCountText(const FindBarState& state);

class PageFind {
 public:
  // Asks the engine to find `text` in the tab's page; empty text ends the
  // search. False when the tab has no page to search.
  using FindPort = std::function<bool(TabId tab, std::u16string_view text, bool backward, FindCompletion done)>;

  PageFind(FindPort find, std::function<void()> changed);

  // Opens the tab's bar (or keeps it open) with its last text. When the
  // text is not empty the matches are highlighted again.
  void Open(TabId tab);
  // Closes the bar and clears the highlight; the text is kept for the next
  // opening.
  void Close(TabId tab);
  // Find as you type: every edit searches from the start of the page.
  void OnTextEdited(TabId tab, const std::u16string& text);
  // Enter / F3 (forwards), Shift+Enter / Shift+F3 (backwards).
  void Step(TabId tab, bool backward);
  // The tab navigated: the count belonged to the page before.
  void OnPageChanged(TabId tab);

  // The tab's bar; a closed default one when it never had one.
  const FindBarState& StateOf(TabId tab) const;
  bool IsOpen(TabId tab) const { return StateOf(tab).open; }

 private:
  void Search(TabId tab, bool backward);

  FindPort find_;
  std::function<void()> changed_;
  std::unordered_map<TabId, FindBarState> states_;
  // Each search's number; an answer is taken only for the newest search
  // of its tab, so a slow answer for "ab" never overwrites one for "abc".
  std::unordered_map<TabId, std::uint64_t> latest_;
  std::uint64_t searches_ = 0;
};

// The bar's geometry: the bar in window coordinates, its parts in bar
// coordinates.
struct FindBarLayout {
  Rect bar;
  Rect edit, count, previous, next, close;
  bool operator==(const FindBarLayout&) const = default;
};

inline constexpr int kFindBarWidth = 380;
inline constexpr int kFindBarHeight = 40;

// At the top right of `content`, inset by 10; narrower content gets a
// narrower bar (the edit box shrinks first).
FindBarLayout PlaceFindBar(const Rect& content);

enum class FindBarButton { None, Previous, Next, Close };
FindBarButton FindBarButtonAt(const FindBarLayout& layout, int x, int y);

// What the edit box and the buttons do, with their keys, in bar
// coordinates.
HitRegions FindBarTips(const FindBarLayout& layout);

// Everything but the edit box, which the front end lays over `edit`.
void PaintFindBar(Canvas& canvas, const ThemePalette& palette, const FindBarLayout& layout,
                  const FindBarState& state, FindBarButton hovered);

}  // namespace zelm
