#include "app/notices.h"

#include <algorithm>
#include <utility>

namespace zelm {

Notices::Notices(std::function<SteadyNanos()> clock, Listener listener)
    : clock_(std::move(clock)), listener_(std::move(listener)) {}

Notices::Entry* Notices::Find(std::string_view key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
  return it == entries_.end() ? nullptr : &*it;
}

Notices::Entry* Notices::FindId(std::uint64_t id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

void Notices::Changed() const {
  if (listener_.changed) listener_.changed();
}

void Notices::Raise(std::string_view key, Notice notice) {
  Entry* entry = Find(key);
  if (!entry) {
    entries_.push_back({nextId_++, std::string(key), std::move(notice), false});
    entry = &entries_.back();
  } else if (entry->notice.text == notice.text) {
    // The same condition said again (a save that fails every second):
    // only the action may have changed, nothing new is shown.
    entry->notice.action = std::move(notice.action);
    return;
  } else {
    entry->notice = std::move(notice);
  }
  if (entry->closed) return;
  if (listener_.shown) listener_.shown(entry->key, entry->notice.text);
  Changed();
}

void Notices::Clear(std::string_view key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) return;
  const bool wasShown = !it->closed;
  const std::string ended = std::move(it->key);
  entries_.erase(it);
  if (listener_.ended) listener_.ended(ended);
  if (wasShown) Changed();
}

bool Notices::IsRaised(std::string_view key) const {
  return std::any_of(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
}

std::vector<const Notices::Entry*> Notices::Visible() const {
  std::vector<const Entry*> visible;
  for (const Entry& entry : entries_) {
    if (!entry.closed) visible.push_back(&entry);
  }
  return visible;
}

void Notices::Close(std::uint64_t id) {
  Entry* entry = FindId(id);
  if (!entry || entry->closed) return;
  entry->closed = true;
  Changed();
}

void Notices::RunAction(std::uint64_t id) {
  const Entry* entry = FindId(id);
  if (!entry || entry->closed || !entry->notice.action || !entry->notice.action->run) return;
  // The action may raise or clear notices, this one included.
  const std::function<void()> run = entry->notice.action->run;
  run();
}

void Notices::ShowStatus(std::u16string text) {
  status_ = std::move(text);
  statusSince_ = clock_();
  statusShown_ = !status_.empty();
  Changed();
}

std::optional<std::u16string_view> Notices::Status() const {
  if (!statusShown_) return std::nullopt;
  return std::u16string_view(status_);
}

void Notices::OnTimer() {
  if (!statusShown_ || clock_() - statusSince_ < kStatusShownNanos) return;
  statusShown_ = false;
  Changed();
}

std::u16string Notices::AccessibleText() const {
  std::u16string text;
  for (const Entry* entry : Visible()) {
    if (!text.empty()) text += u'\n';
    text += entry->notice.text;
  }
  return text;
}

}  // namespace zelm
