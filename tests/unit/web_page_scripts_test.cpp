// The injected scripts, string literals for answers, and the ultra-light
// rewrite of watch pages. The scripts themselves are run with Node.js
// against a small DOM when Node.js is installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "base/utf.h"
#include "temp_folder_support.h"
#include "web/page_scripts.h"

namespace zelm {
namespace {

namespace fs = std::filesystem;

TEST(PageScriptLiteral, EscapesWhatWouldBreakOrChangeTheString) {
  struct Row {
    std::u16string text;
    std::u16string literal;
  };
  const Row rows[] = {
      {u"", u"\"\""},
      {u"plain é 😀", u"\"plain é 😀\""},
      {u"a\"b\\c\nd", u"\"a\\\"b\\\\c\\u000ad\""},
      {u"\t\r\x1f", u"\"\\u0009\\u000d\\u001f\""},
      {u"x\u2028y\u2029z", u"\"x\\u2028y\\u2029z\""},
      {u"</script>", u"\"</script>\""},
  };
  for (const Row& row : rows) EXPECT_EQ(JsStringLiteral(row.text), row.literal);

  std::u16string out = u"[";
  AppendJsStringLiteral(u"q\"", out);
  EXPECT_EQ(out, u"[\"q\\\"\"");
}

TEST(PageScriptVideo, ExtractsTheIdOfWatchPagesOnly) {
  struct Row {
    std::u16string url;
    std::u16string id;
  };
  const Row rows[] = {
      {u"https://www.youtube.com/watch?v=dQw4w9WgXcQ", u"dQw4w9WgXcQ"},
      {u"https://m.youtube.com/watch?v=dQw4w9WgXcQ&t=42s&list=PL1", u"dQw4w9WgXcQ"},
      {u"https://www.youtube.com/watch?v=abcdef#t=3", u"abcdef"},
      {u"https://www.youtube.com/watch?v=abcde", u""},                     // 5 characters
      {u"https://www.youtube.com/watch?v=abcdefghijklmnopqrst", u"abcdefghijklmnopqrst"},  // 20
      {u"https://www.youtube.com/watch?v=abcdefghijklmnopqrstu", u""},     // 21
      {u"https://www.youtube.com/watch?feature=share", u""},               // no id
      {u"https://www.YouTube.com/watch?v=dQw4w9WgXcQ", u""},               // case-sensitive
      {u"https://www.youtube.com/embed/dQw4w9WgXcQ?v=dQw4w9WgXcQ", u""},   // not a watch page
      {u"https://vimeo.com/watch?v=dQw4w9WgXcQ", u""},
  };
  for (const Row& row : rows) EXPECT_EQ(ExtractVideoId(row.url), row.id) << std::string(row.url.begin(), row.url.end());
}

TEST(PageScriptVideo, UltraLightOpensTheEmbedPlayerInstead) {
  const std::u16string watch = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PL1";
  EXPECT_EQ(RewriteForUltraLight(watch, true),
            u"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1&rel=0&modestbranding=1");
  EXPECT_EQ(RewriteForUltraLight(watch, false), watch);
  EXPECT_EQ(RewriteForUltraLight(u"https://example.com/", true), u"https://example.com/");
  EXPECT_EQ(RewriteForUltraLight(u"https://www.youtube.com/watch?v=abcde", true),
            u"https://www.youtube.com/watch?v=abcde");
  // The rewritten address carries the marker that keeps it out of the tab's URL.
  EXPECT_NE(RewriteForUltraLight(watch, true).find(kEmbedPlayerMarker), std::u16string::npos);
  EXPECT_EQ(kEmbedPlayerMarker.size(), 27u);
}

// --- The scripts in a JavaScript engine -------------------------------------------

bool HaveNode() { return std::system("command -v node >/dev/null 2>&1") == 0; }

fs::path WriteUtf8(const fs::path& path, std::u16string_view text) {
  std::string bytes;
  AppendUtf8(text, bytes, UtfRule::Strict);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Runs node with the arguments; returns the exit status and fills `output`.
int RunNode(const std::string& arguments, std::string& output) {
  FILE* pipe = ::popen(("node " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  return ::pclose(pipe);
}

TEST(PageScriptJs, VaultAndCleanupScriptsBehaveInADocument) {
  if (!HaveNode()) GTEST_SKIP() << "Node.js is not installed";
  test::TempFolder tmp("zelm-page-scripts");
  const fs::path vault = WriteUtf8(tmp.File("vault.js"), kVaultScript);
  const fs::path cleanup = WriteUtf8(tmp.File("cleanup.js"), kCleanupScript);
  std::string output;
  const int status = RunNode(std::string(ZELM_FIXTURE_DIR) + "/page_scripts/dom_harness.js " +
                                 vault.string() + " " + cleanup.string(),
                             output);
  EXPECT_EQ(status, 0) << output;
}

TEST(PageScriptJs, LiteralsReadBackAsTheExactText) {
  if (!HaveNode()) GTEST_SKIP() << "Node.js is not installed";
  const std::u16string text = u"q\"b\\s\n\r\t\x01 é\u2028\u2029😀</script>'`${x}";
  test::TempFolder tmp("zelm-page-scripts");
  const std::u16string program = u"var s = " + JsStringLiteral(text) +
                                 u";\nvar out = [];\nfor (var i = 0; i < s.length; i++) out.push(s.charCodeAt(i));\n"
                                 u"console.log(out.join(','));\n";
  const fs::path script = WriteUtf8(tmp.File("literal.js"), program);
  std::string expected;
  for (char16_t c : text) expected += (expected.empty() ? "" : ",") + std::to_string(c);
  std::string output;
  ASSERT_EQ(RunNode(script.string(), output), 0) << output;
  EXPECT_EQ(output, expected + "\n");
}

}  // namespace
}  // namespace zelm
