#include "model/first_run.h"

namespace zelm {

FirstRunIds CreateFirstRunContent(BrowserState& state) {
  // The example domain is reserved for documentation, so the two tabs that
  // open it always have a page that exists and stays the same.
  constexpr char16_t kExampleUrl[] = u"https://example.com/";

  FirstRunIds ids;
  ids.personalSpaceId = state.AddSpace(u"Personal");
  ids.workSpaceId = state.AddSpace(u"Work");
  ids.mediaSpaceId = state.AddSpace(u"Media");
  ids.readingFolderId = state.AddFolder(ids.personalSpaceId, u"Reading");

  const std::uint64_t personal = ids.personalSpaceId;
  state.AddTab(personal, u"GitHub", u"https://github.com/", true);
  state.AddTab(personal, u"Wiki", u"https://en.wikipedia.org/", true);
  state.AddTab(personal, u"Mail", u"https://mail.proton.me/", true);
  state.AddTab(personal, u"HN", u"https://news.ycombinator.com/", false, ids.readingFolderId);
  state.AddTab(personal, u"Lobsters", u"https://lobste.rs/", false, ids.readingFolderId);
  // A watch page, the address form the ultra-light mode rewrites to the
  // embed player.
  ids.youTubeTabId =
      state.AddTab(personal, u"YouTube #1", u"https://www.youtube.com/watch?v=jNQXAC9IVRw", false);
  ids.exampleTabId = state.AddTab(personal, u"Example.com", kExampleUrl, false);

  ids.docsTabId = state.AddTab(ids.workSpaceId, u"Docs", kExampleUrl, false);
  state.AddTab(ids.workSpaceId, u"MDN", u"https://developer.mozilla.org/", false);

  state.AddTab(ids.mediaSpaceId, u"YouTube Home", u"https://www.youtube.com/", false);
  return ids;
}

}  // namespace zelm
