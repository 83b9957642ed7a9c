// Every name the model gives on its own, in the interface's language: the
// spaces, the folder and the tabs a first run opens with. A tab's name
// stands until its page reports a title.
#pragma once

#include <string_view>

namespace zelm::texts {

inline constexpr std::u16string_view kPersonalSpace = u"Personal";
inline constexpr std::u16string_view kWorkSpace = u"Work";
inline constexpr std::u16string_view kMediaSpace = u"Media";
inline constexpr std::u16string_view kReadingFolder = u"Reading";

inline constexpr std::u16string_view kGitHubTab = u"GitHub";
inline constexpr std::u16string_view kWikiTab = u"Wiki";
inline constexpr std::u16string_view kMailTab = u"Mail";
inline constexpr std::u16string_view kHackerNewsTab = u"HN";
inline constexpr std::u16string_view kLobstersTab = u"Lobsters";
inline constexpr std::u16string_view kYouTubeVideoTab = u"YouTube #1";
inline constexpr std::u16string_view kExampleTab = u"Example.com";
inline constexpr std::u16string_view kDocsTab = u"Docs";
inline constexpr std::u16string_view kMdnTab = u"MDN";
inline constexpr std::u16string_view kYouTubeHomeTab = u"YouTube Home";

}  // namespace zelm::texts
