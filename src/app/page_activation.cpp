#include "app/page_activation.h"

#include <iterator>

namespace zelm {

void PageActivation::OnUserInput(TabId tab) { inputs_[tab] = {Now(), false}; }

bool PageActivation::TakeGesture(TabId tab) {
  const auto it = inputs_.find(tab);
  if (it == inputs_.end() || it->second.used || Now() - it->second.at > kUserActivationNanos) return false;
  it->second.used = true;
  return true;
}

void PageActivation::Forget(const std::function<bool(TabId)>& gone) {
  std::erase_if(inputs_, [&gone](const auto& entry) { return gone(entry.first); });
}

}  // namespace zelm
