// The command bar: a one-line popup centred over the upper third of the
// content area where an address or a search is typed. Enter submits,
// Escape or a click elsewhere closes it. The popup itself belongs to the
// front end (CommandBarView); when it opens, closes and what a submission
// does is decided here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell_ports.h"
#include "app/tab_search.h"
#include "ui/canvas.h"
#include "model/browser_state.h"
#include "ui/theme_palette.h"

namespace zelm {

inline constexpr int kCommandBarHeight = 46;
// The open tabs the typed text matches are listed under the edit box.
inline constexpr int kTabMatchRowHeight = 40;

// Where the popup goes, in client coordinates of the main window, and
// where its edit box sits inside it.
struct CommandBarPlacement {
  int x = 0, y = 0, width = 0, height = kCommandBarHeight;
  Rect edit;  // popup coordinates
  bool operator==(const CommandBarPlacement&) const = default;
};

// With `matchRows` rows of open tabs listed, the popup grows downwards.
CommandBarPlacement PlaceCommandBar(const Rect& content, std::size_t matchRows = 0);

// Draws the listed tabs into the popup (popup coordinates, `width` wide):
// title, then the space's name and the address's host; the selected row
// in the accent's soft fill.
void PaintTabMatches(Canvas& canvas, const ThemePalette& palette, float width,
                     const std::vector<TabMatch>& matches, int selected);
// The listed row at a height of the popup, or -1.
int TabMatchRowAt(int y, std::size_t rows);

// The front end's popup with its edit box.
class CommandBarView {
 public:
  virtual ~CommandBarView() = default;
  // Makes the popup if it does not exist yet; false when that failed.
  virtual bool Create() = 0;
  virtual void ApplyPalette(const ThemePalette& palette) = 0;
  virtual void Place(const CommandBarPlacement& placement) = 0;
  // Sets the text with all of it selected, shows the popup in front and
  // gives the edit box the keyboard focus.
  virtual void Show(const std::u16string& text) = 0;
  virtual void Hide() = 0;
  // Lists these tabs under the edit box with one selected (-1: none) and
  // repaints; the popup's size comes with the next Place.
  virtual void ShowMatches(const std::vector<TabMatch>& matches, int selected) = 0;
};

class CommandBar {
 public:
  struct Callbacks {
    std::function<void(const std::u16string& text, bool newTab)> onSubmit;
    std::function<void()> onClosed;  // closed without a submission
    std::function<void()> focusOwner;
    // The open tabs that match what is typed, best first.
    std::function<std::vector<TabMatch>(const std::u16string& text)> searchTabs;
    std::function<void(TabId)> onPickTab;  // a listed tab was chosen
  };

  CommandBar(CommandBarView& view, Callbacks callbacks);

  // Shows the bar over `content` with `text`; `newTab` decides where the
  // submission goes. Does nothing more when the popup cannot be made.
  void Open(bool newTab, const std::u16string& text, const Rect& content);
  // The content area moved or changed size: the visible bar follows it.
  void Place(const Rect& content);
  void SetPalette(const ThemePalette& palette);

  // Input of the popup. `onClosed` runs at most once per opening and never
  // after a submission, whatever order these arrive in.
  // Enter chooses the selected tab when one is, else submits the text.
  void OnEnter(const std::u16string& text);
  void OnEscape();
  void OnDeactivated();
  // The user changed the text: the list of matching tabs follows it.
  void OnTextEdited(const std::u16string& text);
  // Up (-1) or Down (+1) through the list; Up from the first row goes back
  // to the typed text. False when there is no list to move in.
  bool OnArrow(int step);
  void OnMatchClicked(int index);

  const std::vector<TabMatch>& Matches() const { return matches_; }
  int Selected() const { return selected_; }

  bool Visible() const { return visible_; }
  bool NewTabMode() const { return newTabMode_; }

 private:
  bool Close();  // true when it was visible
  void ShowMatches(std::vector<TabMatch> matches, int selected);

  CommandBarView& view_;
  Callbacks callbacks_;
  ThemePalette palette_ = MakePalette(Theme::Light);
  bool created_ = false;
  bool visible_ = false;
  bool newTabMode_ = false;
  Rect content_;
  std::vector<TabMatch> matches_;
  int selected_ = -1;
};

// The text the bar opens with: empty for a new tab, else the URL of the
// tab the active space shows (empty when it shows none).
std::u16string CommandBarInitialText(const BrowserState& state, bool newTab);

// What a submitted text does to the model. `navigate` names the shown tab
// that now has `url` (the host must navigate it); otherwise a new tab was
// added and activated and `actions` create its web view.
struct AddressSubmission {
  std::optional<TabId> navigate;
  std::u16string url;
  LifecycleActions actions;
};

// Nothing (no value) when the text resolves to no URL or no space exists.
std::optional<AddressSubmission> SubmitAddress(BrowserState& state, const std::u16string& typed,
                                               bool newTab, SteadyNanos now);

}  // namespace zelm
