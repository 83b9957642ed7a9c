// The content a new profile opens with: three spaces, one folder and ten
// tabs, so there is something to browse before the user has added anything.
#pragma once

#include <cstdint>

#include "model/browser_state.h"

namespace zelm {

// Identifiers of the first-run content that the scripted scenarios act on.
// All zero until CreateFirstRunContent has run.
struct FirstRunIds {
  std::uint64_t personalSpaceId = 0;
  std::uint64_t workSpaceId = 0;
  std::uint64_t mediaSpaceId = 0;
  std::uint64_t readingFolderId = 0;
  TabId youTubeTabId = 0;  // "YouTube #1", a video watch page
  TabId exampleTabId = 0;  // "Example.com"
  TabId docsTabId = 0;     // "Docs" in the space "Work"
};

// Appends the content to `state`, which is expected to be empty (on an
// empty model the identifiers are 1 to 14 in creation order). Settings are
// not touched: a first run uses the defaults.
FirstRunIds CreateFirstRunContent(BrowserState& state);

}  // namespace zelm
