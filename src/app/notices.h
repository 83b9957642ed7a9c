// The notice line of the main window: what the user must know because it
// changes what the browser keeps (a session moved aside, saves that fail, a
// file refused). Each notice stands for one condition, named by a key the
// part that watches the condition chooses, and stays on screen until the
// condition ends or the user closes it; it never takes the keyboard.
//
// Beside the conditions the line carries one passing status text (a
// download finished, a page saved), shown for a few seconds.
//
//   notices.Raise("session-save", {.text = ..., .action = NoticeAction{u"Salvar cópia…", [] { ... }}});
//   notices.Clear("session-save");  // the condition ended
//   notices.ShowStatus(u"Download concluído: a.pdf");
//
// Raising a key that is up already only replaces its text and action.
// A notice the user closed stays closed while its condition lasts: it
// comes back only after Clear and a new Raise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/browser_state.h"

namespace zelm {

// A button on the notice beside its close button.
struct NoticeAction {
  std::u16string label;
  std::function<void()> run;
};

struct Notice {
  std::u16string text;
  std::optional<NoticeAction> action = std::nullopt;
};

// A passing status text stays this long.
inline constexpr SteadyNanos kStatusShownNanos = 5'000'000'000;

class Notices {
 public:
  struct Listener {
    std::function<void()> changed;  // what is on screen changed
    // A notice came on screen, or its text changed while on screen; and a
    // condition ended. For a log a person or a test can read.
    std::function<void(std::string_view key, const std::u16string& text)> shown;
    std::function<void(std::string_view key)> ended;
  };

  // One notice as it is drawn; `id` names it in the hit regions and never
  // names another notice in this process.
  struct Entry {
    std::uint64_t id = 0;
    std::string key;
    Notice notice;
    bool closed = false;
  };

  Notices(std::function<SteadyNanos()> clock, Listener listener);

  void Raise(std::string_view key, Notice notice);
  void Clear(std::string_view key);
  bool IsRaised(std::string_view key) const;

  // The notices on screen, oldest first.
  std::vector<const Entry*> Visible() const;
  // The user's close button and action button of notice `id`; an id no
  // longer on screen does nothing.
  void Close(std::uint64_t id);
  void RunAction(std::uint64_t id);

  void ShowStatus(std::u16string text);
  // The status text while it is shown, else nothing.
  std::optional<std::u16string_view> Status() const;
  // Periodic: a status whose time is up goes (and `changed` is called).
  void OnTimer();

  // The visible notices' texts, one a line: what the window announces.
  std::u16string AccessibleText() const;

 private:
  Entry* Find(std::string_view key);
  Entry* FindId(std::uint64_t id);
  void Changed() const;

  std::function<SteadyNanos()> clock_;
  Listener listener_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  std::u16string status_;
  SteadyNanos statusSince_ = 0;
  bool statusShown_ = false;
};

}  // namespace zelm
