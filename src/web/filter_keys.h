// What the blocker's indexes are keyed by: hashes of URL tokens and of
// site names, and the names a rule's site list can give a host by.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zelm {

// Hash of lowercase text, read eight bytes at a time: a decision hashes
// every token of the URL, and one multiplication per byte would be most of
// its cost. `text[size, size + kHashPadding)` must be readable; those bytes
// are masked off.
inline constexpr std::size_t kHashPadding = 8;
inline std::uint32_t HashLower(const char* text, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = seed ^ size;
  for (std::size_t at = 0; at < size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if (const std::size_t left = size - at; left < 8) {
      const std::uint64_t keep = (std::uint64_t{1} << (8 * left)) - 1;
      word &= std::endian::native == std::endian::little ? keep : ~(~std::uint64_t{0} >> (8 * left));
    }
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  const auto folded = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  return folded == 0xFFFFFFFFu ? 0u : folded;  // the index stores hash + 1
}

// URL tokens, sites (for rules filed by site) and site-list entries hash apart.
inline std::uint32_t HashLowerToken(const char* text, std::size_t size) {
  return HashLower(text, size, 0x243F6A8885A308D3ull);
}
inline std::uint32_t HashLowerSite(const char* text, std::size_t size) {
  return HashLower(text, size, 0x13198A2E03707344ull);
}
inline std::uint32_t HashLowerEntity(const char* text, std::size_t size) {
  return HashLower(text, size, 0xA4093822299F31D0ull);
}

// `hash(text, size)` of a copy of `text` lowercased, with the padding.
template <typename Hash>
std::uint32_t HashCopy(std::string_view text, Hash hash) {
  char padded[64 + kHashPadding];
  std::string heap;
  char* to = padded;
  if (text.size() > 64) {
    heap.resize(text.size() + kHashPadding);
    to = heap.data();
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    to[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::memset(to + text.size(), 0, kHashPadding);
  return hash(to, text.size());
}

// The host part of a lowercased URL: after "://" (or from the start), up to
// the first "/", "?" or "#", without user information, without the port.
std::string_view RequestHost(std::string_view lowerUrl);
// Lowercase ASCII hash of a run of letters and digits, as the index files it.
std::uint32_t TokenHash(std::string_view token);
// The registrable part of a host ("news.bbc.co.uk" -> "bbc.co.uk"), by the
// common public suffix shapes.
std::string_view RegistrableDomain(std::string_view host);
// An IPv4 or IPv6 address rather than a name.
bool IsAddress(std::string_view host);

// No DNS name has more labels; a longer host is judged by its last ones.
inline constexpr std::size_t kMaxSiteNames = 127;
inline std::string_view LastDnsLabels(std::string_view host) {
  if (host.size() < 2 * kMaxSiteNames) return host;  // too short to have so many
  std::size_t dots = 0;
  for (std::size_t i = host.size(); i-- > 0;) {
    if (host[i] == '.' && ++dots == kMaxSiteNames) return host.substr(i + 1);
  }
  return host;
}

// The names a site list can give a lowercase host by. Host names: the host
// and each parent down to its registrable domain ("a.news.example",
// "news.example"). Entity names ("name.*" entries): the same with the
// public suffix taken off ("www.google.co.uk" -> "www.google", "google").
// `visit(name)` is called for each, longest first.
// `registrable` is RegistrableDomain(host), when the caller has it.
template <typename Visit>
void ForEachHostName(std::string_view host, std::string_view registrable, Visit&& visit) {
  host = LastDnsLabels(host);
  for (std::string_view name = host;;) {
    visit(name);
    if (name.size() <= registrable.size()) break;
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
}
template <typename Visit>
void ForEachHostName(std::string_view host, Visit&& visit) {
  ForEachHostName(host, RegistrableDomain(LastDnsLabels(host)), visit);
}
template <typename Visit>
void ForEachEntityName(std::string_view host, Visit&& visit) {
  host = LastDnsLabels(host);
  if (IsAddress(host)) return;
  const std::string_view registrable = RegistrableDomain(host);
  const auto dot = registrable.find('.');
  if (dot == std::string_view::npos) return;
  // The public suffix with its dot (".co.uk") comes off.
  std::string_view name = host.substr(0, host.size() - (registrable.size() - dot));
  while (!name.empty()) {
    visit(name);
    const auto next = name.find('.');
    if (next == std::string_view::npos) break;
    name.remove_prefix(next + 1);
  }
}

}  // namespace zelm
