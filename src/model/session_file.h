// session.json: the spaces, folders, tabs and settings kept across runs.
// The writer formats the text by hand (the layout is fixed, line by line);
// the loader reads it with the JSON reader and forgives what it can:
// missing members get defaults, numbers are clamped, a bad file as a whole
// changes nothing.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/safe_file.h"
#include "model/browser_state.h"

namespace zelm {

// The bytes as a JSON string literal, quotes included. Only the quote, the
// backslash and bytes below 32 are escaped.
std::string QuoteJsonString(std::string_view utf8);

// A larger session.json is refused before it is parsed, and the writer
// never writes one: reader and writer share this limit.
inline constexpr std::uint64_t kMaxSessionBytes = 16u << 20;
// Addresses longer than this are stored cut (on a character boundary);
// titles and the names of spaces and folders at kMaxStoredTextBytes.
inline constexpr std::size_t kMaxStoredUrlBytes = 8192;
inline constexpr std::size_t kMaxStoredTextBytes = 4096;
// A session that would still pass kMaxSessionBytes stores every address,
// title and name cut shorter, at the longest length that fits but never
// below this one; one that does not fit even then is not written.
inline constexpr std::size_t kMinStoredBytes = 256;
// "session.json" + this + date and time names a kept unreadable session.
inline constexpr std::string_view kUnreadableInfix = ".unreadable-";
inline constexpr std::size_t kKeptUnreadableSessions = 5;

// The complete file text for this model and these settings, always valid
// UTF-8 (a lone surrogate becomes U+FFFD), cut as the limits above say.
// Longer than kMaxSessionBytes only when even the shortest cuts do not
// fit; WriteSessionText refuses such a text.
std::string FormatSessionText(const BrowserState& state, const AppSettings& settings);

// Replace the file atomically; on failure the previous file is still there
// and the result says why.
FileResult WriteSessionFile(const std::string& path, const BrowserState& state,
                            const AppSettings& settings, FileSystem& fs = FileSystem::Real());
// EFBIG for a text over kMaxSessionBytes, which the reader would refuse.
FileResult WriteSessionText(const std::string& path, std::string_view text,
                            FileSystem& fs = FileSystem::Real());
// The same for a copy the user asked for: the file is private as the
// session is, but the folder is the user's own choice and keeps its mode.
FileResult WriteSessionCopy(const std::string& path, std::string_view text, FileSystem& fs = FileSystem::Real());

// Both load functions replace `state` and `settings` only on success; on
// failure neither is touched. `now` is the time used to activate the saved
// space.
[[nodiscard]] bool LoadSessionFromText(std::string_view text, BrowserState& state, AppSettings& settings,
                                       SteadyNanos now);
[[nodiscard]] bool LoadSession(const std::string& path, BrowserState& state, AppSettings& settings, SteadyNanos now);

struct SessionLoad {
  enum Outcome { Loaded, Missing, Unreadable };
  Outcome outcome = Missing;
  int error = 0;  // why the file could not be read; 0 when its text was refused
  bool empty = false;  // an Unreadable file without a byte
};
// LoadSession that tells a missing file from one that exists but could not
// be used: empty, too large, not a regular file, another user's (EPERM),
// damaged.
[[nodiscard]] SessionLoad LoadSessionFile(const std::string& path, BrowserState& state, AppSettings& settings,
                                          SteadyNanos now);

// Moves an unreadable session out of the way as
// "<path>.unreadable-<date>-<time>" (never over an earlier copy) and deletes
// all but the newest five such copies. The kept name, or nothing when the
// file could not be moved.
[[nodiscard]] std::optional<std::string> KeepUnreadableSession(const std::string& path, std::time_t when);

}  // namespace zelm
