#include "model/first_run.h"

#include <string>

#include "model/model_texts.h"

namespace zelm {

FirstRunIds CreateFirstRunContent(BrowserState& state) {
  // The example domain is reserved for documentation, so the two tabs that
  // open it always have a page that exists and stays the same.
  constexpr char16_t kExampleUrl[] = u"https://example.com/";
  const auto name = [](std::u16string_view text) { return std::u16string(text); };

  FirstRunIds ids;
  ids.personalSpaceId = state.AddSpace(name(texts::kPersonalSpace));
  ids.workSpaceId = state.AddSpace(name(texts::kWorkSpace));
  ids.mediaSpaceId = state.AddSpace(name(texts::kMediaSpace));
  ids.readingFolderId = state.AddFolder(ids.personalSpaceId, name(texts::kReadingFolder));

  const std::uint64_t personal = ids.personalSpaceId;
  state.AddTab(personal, name(texts::kGitHubTab), u"https://github.com/", true);
  state.AddTab(personal, name(texts::kWikiTab), u"https://en.wikipedia.org/", true);
  state.AddTab(personal, name(texts::kMailTab), u"https://mail.proton.me/", true);
  state.AddTab(personal, name(texts::kHackerNewsTab), u"https://news.ycombinator.com/", false, ids.readingFolderId);
  state.AddTab(personal, name(texts::kLobstersTab), u"https://lobste.rs/", false, ids.readingFolderId);
  // A watch page, the address form the ultra-light mode rewrites to the
  // embed player.
  ids.youTubeTabId =
      state.AddTab(personal, name(texts::kYouTubeVideoTab), u"https://www.youtube.com/watch?v=jNQXAC9IVRw", false);
  ids.exampleTabId = state.AddTab(personal, name(texts::kExampleTab), kExampleUrl, false);

  ids.docsTabId = state.AddTab(ids.workSpaceId, name(texts::kDocsTab), kExampleUrl, false);
  state.AddTab(ids.workSpaceId, name(texts::kMdnTab), u"https://developer.mozilla.org/", false);

  state.AddTab(ids.mediaSpaceId, name(texts::kYouTubeHomeTab), u"https://www.youtube.com/", false);
  return ids;
}

}  // namespace zelm
