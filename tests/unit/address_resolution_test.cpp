#include "app/address_resolution.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_web_engine.h"

namespace zelm {
namespace {

std::u16string Search(std::u16string_view encoded) {
  return std::u16string(kSearchQueryPrefix) + std::u16string(encoded);
}

TEST(ResolveAddressTest, AddressesSearchesAndNothing) {
  struct Row {
    const char* name;
    std::u16string typed;
    std::u16string expected;
  } rows[] = {
      {"host with a dot, spaces around it", u"  example.com  ", u"https://example.com"},
      {"localhost with port and path", u"localhost:8080/admin", u"https://localhost:8080/admin"},
      {"localhost later in a word without a dot", u"mylocalhost", Search(u"mylocalhost")},
      {"localhost then a space", u"localhost x", Search(u"localhost+x")},
      {"scheme in capitals is no scheme", u"HTTPS://Example.com", u"https://HTTPS://Example.com"},
      {"http kept", u"http://a.example/x?y=1", u"http://a.example/x?y=1"},
      {"https kept even with a space", u"https://a.example/a b", u"https://a.example/a b"},
      {"about: kept", u"about:blank", u"about:blank"},
      {"about and a space is a search", u"about blank", Search(u"about+blank")},
      {"plus signs and a space", u"c++ rocks", Search(u"c%2B%2B+rocks")},
      {"dot and space is a search", u"example.com tutorial", Search(u"example.com+tutorial")},
      {"non-ASCII letters unencoded", u"caf\u00e9 s\u00e3o", Search(u"caf\u00e9+s\u00e3o")},
      {"surrogate pair unencoded", u"smile \U0001F600", Search(u"smile+\U0001F600")},
      {"tab inside an address stays", u"a\tb.example", u"https://a\tb.example"},
      {"tab inside a search is encoded", u"a\tb", Search(u"a%09b")},
      {"unreserved marks kept", u"a-b_c~d", Search(u"a-b_c~d")},
      {"punctuation encoded in upper-case hex", u"what? / & = #", Search(u"what%3F+%2F+%26+%3D+%23")},
      {"controls and DEL encoded", std::u16string(u"x\u0001y\u007F"), Search(u"x%01y%7F")},
      {"percent encoded", u"100%", Search(u"100%25")},
      {"empty", u"", u""},
      {"whitespace only", u" \t\r\n ", u""},
      {"leading newline trimmed from an address", u"\nexample.org\r\n", u"https://example.org"},
  };
  for (const auto& row : rows) {
    const std::u16string got = ResolveAddress(row.typed);
    EXPECT_EQ(got, row.expected) << row.name << ": got " << fake::Narrow(got);
  }
}

TEST(ResolveAddressTest, SearchPageIsHttpsWithQueryKeyQ) {
  const std::u16string prefix(kSearchQueryPrefix);
  EXPECT_EQ(prefix.rfind(u"https://", 0), 0u);
  EXPECT_TRUE(prefix.ends_with(u"/?q="));
}

}  // namespace
}  // namespace zelm
