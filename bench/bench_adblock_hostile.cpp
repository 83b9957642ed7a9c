// Hostile filter lists against the blocker's time bounds. The lists are
// made here: nested wildcards ("a*a*a*...*b", the shape that once took a
// minute for one request), long repetitive segments that defeat a direct
// search, "$domain=" lists of 32,000 sites, and lines of a million
// characters of each kind; beside them the real EasyList and EasyPrivacy.
// Printed: the slowest of five decisions for each kind of 100,000-character
// URL (and one of 2 MB, the engine's limit), a frame's element hiding with
// them, and the time to load one line per character as lines grow, which
// stays flat when loading is linear.
//
//   build/release/bench_adblock_hostile [LIST...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "web/ad_blocker.h"
#include "web/builtin_filters.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Sites(std::size_t count, const char* prefix, bool entities = false) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += '|';
    text += prefix;
    text += "site" + std::to_string(i) + (entities && i % 2 ? ".*" : ".example");
  }
  return text;
}

std::string HostileList() {
  std::string list = "[Adblock Plus 2.0]\n! Title: hostile\n";
  // 200 nested wildcards, each different: k stars, then a different end.
  for (int k = 1; k <= 200; ++k) {
    std::string rule;
    for (int i = 0; i < k; ++i) rule += "a*";
    list += rule + "b" + std::to_string(k) + "\n";
    list += "/" + rule + "^x" + std::to_string(k) + "\n";
    list += "||" + rule + "c" + std::to_string(k) + "^\n";
  }
  // Long segments a direct search compares again and again.
  for (int k = 0; k < 50; ++k) {
    list += std::string(400 + k, 'a') + "b\n";
    std::string separators;
    for (int i = 0; i < 200 + k; ++i) separators += "a^";
    list += separators + "z\n";
  }
  // Site lists of 32,000 entries, included, excluded, entities.
  list += "||img.example^$domain=" + Sites(32000, "") + "\n";
  list += "/banner/*$image,domain=" + Sites(32000, "~") + "\n";
  list += "/a*a*a*$domain=" + Sites(32000, "", true) + "\n";
  std::string cosmeticSites;
  for (int i = 0; i < 32000; ++i)
    cosmeticSites += (i ? "," : "") + std::string("site") + std::to_string(i) + ".example";
  list += cosmeticSites + "##.ad\n~" + cosmeticSites + "##.ad2\n";
  // A million characters: a pattern, a site list, a selector, a site list
  // of element hiding (each refused or kept, but read in linear time).
  list += std::string(1'000'000, 'a') + "\n";
  list += "||x.example^$domain=" + Sites(1'000'000 / 14, "") + "\n";
  list += "##." + std::string(1'000'000, 'a') + "\n";
  std::string many;
  while (many.size() < 1'000'000)
    many += (many.empty() ? "" : ",") + std::string("s") + std::to_string(many.size()) + ".example";
  list += many + "##.huge\n";
  return list;
}

// URLs of `size` characters of the shapes hostile rules feed on.
std::vector<std::pair<std::string, std::string>> HostileUrls(std::size_t size, const std::vector<std::string>& tokens) {
  std::vector<std::pair<std::string, std::string>> urls;
  const auto fill = [size](std::string url, const std::string& unit) {
    while (url.size() < size) url += unit;
    url.resize(size);
    return url;
  };
  urls.emplace_back("a repeated", fill("https://x.example/", "a"));
  urls.emplace_back("a/ repeated", fill("https://x.example/", "a/"));
  urls.emplace_back("a long host", fill("https://", "a.") + "/");
  urls.emplace_back("a repeated, b at the end", fill("https://x.example/", "a").substr(0, size - 1) + "b");
  std::mt19937 random(7);
  std::string tokenRich = "https://x.example/";
  while (tokenRich.size() < size) tokenRich += tokens[random() % tokens.size()] + "/";
  tokenRich.resize(size);
  urls.emplace_back("the lists' own tokens", tokenRich);
  std::string noise = "https://x.example/?";
  const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789/._-=&?%^*";
  while (noise.size() < size) noise += chars[random() % chars.size()];
  urls.emplace_back("random characters", noise);
  return urls;
}

// Tokens of the lists' rules, for URLs that make many of them candidates.
std::vector<std::string> ListTokens(const std::vector<std::string>& texts) {
  std::vector<std::string> tokens;
  for (const std::string& text : texts) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size() && tokens.size() < 200000; ++i) {
      const char c = i < text.size() ? text[i] : ' ';
      const bool token = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (token) continue;
      if (i - start >= 3 && i - start < 20) tokens.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (tokens.empty()) tokens.push_back("ads");
  return tokens;
}

double SlowestDecision(const AdBlocker& blocker, const std::string& url, const std::string& frame) {
  const std::u16string url16(url.begin(), url.end()), frame16(frame.begin(), frame.end());
  double slowest = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    (void)blocker.ShouldBlock(WebRequestView{url16, frame16, ResourceType::Script}, true);
    slowest = std::max(slowest, Milliseconds(Clock::now() - start));
  }
  return slowest;
}

double LoadMilliseconds(const std::string& line) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    FilterEngineBuilder builder;
    builder.AddList(line);
    (void)builder.Build();
    best = std::min(best, Milliseconds(Clock::now() - start));
  }
  return best;
}

int Run(const std::vector<std::string>& paths) {
  std::vector<std::string> texts;
  for (const std::string& path : paths) {
    std::string text;
    if (const ListFileResult read = ReadFilterListFile(path, FollowLinks::Yes, text); !read) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), ListFailureText(read).c_str());
      return 2;
    }
    texts.push_back(std::move(text));
  }
  const std::string hostile = HostileList();
  const auto loadStart = Clock::now();
  FilterEngineBuilder builder;
  AddBuiltInLists(builder);
  for (const std::string& text : texts) builder.AddList(text);
  const FilterListCounts counts = builder.AddList(hostile);
  AdBlocker blocker;
  blocker.SetLists(builder.Build());
  std::printf(
      "lists: built-in + %zu given + hostile (%zu lines, %zu MB: %zu rules, %zu unsupported, %zu too generic, "
      "%zu hiding, %zu hiding refused); loaded in %.0f ms\n",
      paths.size(), counts.lines, hostile.size() >> 20, counts.rules, counts.unsupported, counts.tooGeneric,
      counts.cosmetic.hide + counts.cosmetic.unhide, counts.cosmetic.invalid, Milliseconds(Clock::now() - loadStart));

  texts.push_back(hostile);
  const std::vector<std::string> tokens = ListTokens(texts);
  std::printf("\n%-28s %14s %14s\n", "URL of 100,000 characters", "slowest ms", "long frame ms");
  std::string longFrame = "https://";
  while (longFrame.size() < 100000) longFrame += "site1.";
  longFrame += "example/";
  double slowest = 0;
  for (const auto& [name, url] : HostileUrls(100000, tokens)) {
    const double plain = SlowestDecision(blocker, url, "https://site31999.example/");
    const double frame = SlowestDecision(blocker, url, longFrame);
    slowest = std::max({slowest, plain, frame});
    std::printf("%-28s %14.3f %14.3f\n", name.c_str(), plain, frame);
  }
  for (const auto& [name, url] : HostileUrls(2 * 1024 * 1024, tokens)) {
    if (name != "a repeated" && name != "the lists' own tokens") continue;
    std::printf("%-28s %14.3f %14s\n", (name + ", 2 MB").c_str(),
                SlowestDecision(blocker, url, "https://site1.example/"), "-");
  }
  std::printf("slowest decision of a 100,000-character URL: %.3f ms\n", slowest);

  // Element hiding of a frame whose host the 32,000-site lines name.
  const std::vector<std::string_view> classes{"ad", "ad2", "huge", std::string_view(tokens[0])};
  double hiding = 0;
  for (const char* frame : {"https://www.site31999.example/", "https://other.example/"}) {
    for (int i = 0; i < 5; ++i) {
      const auto start = Clock::now();
      (void)blocker.CosmeticSelectors(frame, true, classes, {}, {});
      hiding = std::max(hiding, Milliseconds(Clock::now() - start));
    }
  }
  std::printf("slowest element-hiding answer for a frame: %.3f ms\n", hiding);

  std::printf("\n%-34s %10s %10s %10s %10s   (ns per character)\n", "one line of", "1,000", "10,000", "100,000",
              "1,000,000");
  struct Shape {
    const char* name;
    std::string (*make)(std::size_t);
  };
  const Shape shapes[] = {
      {"nested wildcards a*a*...b",
       [](std::size_t n) {
         std::string s;
         while (s.size() + 3 < n) s += "a*";
         return s + "b";
       }},
      {"a $domain= list",
       [](std::size_t n) {
         std::string s = "||x.example^$domain=";
         for (int i = 0; s.size() < n; ++i) s += (i ? "|s" : "s") + std::to_string(i) + ".example";
         return s;
       }},
      {"an exclusion list with entities",
       [](std::size_t n) {
         std::string s = "/ad/*$domain=";
         for (int i = 0; s.size() < n; ++i) s += (i ? "|~e" : "~e") + std::to_string(i) + (i % 2 ? ".*" : ".example");
         return s;
       }},
      {"element hiding for many sites",
       [](std::size_t n) {
         std::string s;
         for (int i = 0; s.size() < n; ++i) s += (i ? ",s" : "s") + std::to_string(i) + ".example";
         return s + "##.ad";
       }},
      {"a long selector", [](std::size_t n) { return "##." + std::string(n, 'a'); }},
      {"a long pattern", [](std::size_t n) { return "/" + std::string(n, 'a') + "/x"; }},
  };
  for (const Shape& shape : shapes) {
    std::printf("%-34s", shape.name);
    for (std::size_t n : {1000u, 10000u, 100000u, 1000000u}) {
      const std::string line = shape.make(n);
      std::printf(" %10.1f", 1e6 * LoadMilliseconds(line) / static_cast<double>(line.size()));
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  if (paths.empty()) {
    const std::string folder = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";
    paths = {folder + "easylist.txt", folder + "easyprivacy.txt"};
  }
  return zelm::Run(paths);
}
