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

#include "app/launch_options.h"
#include "model/browser_state.h"
#include "model/safe_file.h"

namespace zelm {

// UTF-16 to UTF-8. A surrogate pair becomes one four-byte sequence; any
// other unit, an unpaired surrogate included, is encoded as itself, so no
// title is ever altered by a save.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16, never failing: continuation bytes are not checked (only
// their low six bits are used), and a byte that cannot start a sequence, or
// a sequence cut short by the end, gives '?'. Three-byte encoded surrogates
// come back as the same units, which is what the writer and the JSON
// reader's \u escapes produce.
std::u16string Utf8ToUtf16Lenient(std::string_view text);
// The bytes as a JSON string literal, quotes included. Only the quote, the
// backslash and bytes below 32 are escaped.
std::string QuoteJsonString(std::string_view utf8);

// A larger session.json is refused before it is parsed.
inline constexpr std::uint64_t kMaxSessionBytes = 16u << 20;
// Addresses longer than this are stored cut.
inline constexpr std::size_t kMaxStoredUrlBytes = 8192;
// "session.json" + this + date and time names a kept unreadable session.
inline constexpr std::string_view kUnreadableInfix = ".unreadable-";
inline constexpr std::size_t kKeptUnreadableSessions = 5;

// The complete file text for this model and these settings.
std::string FormatSessionText(const BrowserState& state, const AppSettings& settings);

// Replace the file atomically; on failure the previous file is still there
// and the result says why.
FileResult WriteSessionFile(const std::string& path, const BrowserState& state,
                            const AppSettings& settings, FileSystem& fs = FileSystem::Real());
FileResult WriteSessionText(const std::string& path, std::string_view text,
                            FileSystem& fs = FileSystem::Real());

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
};
// LoadSession that tells a missing file (or an empty one) from one that
// exists but could not be used: too large, not a regular file, damaged.
[[nodiscard]] SessionLoad LoadSessionFile(const std::string& path, BrowserState& state, AppSettings& settings,
                                          SteadyNanos now);

// Moves an unreadable session out of the way as
// "<path>.unreadable-<date>-<time>" (never over an earlier copy) and deletes
// all but the newest five such copies. The kept name, or nothing when the
// file could not be moved.
[[nodiscard]] std::optional<std::string> KeepUnreadableSession(const std::string& path, std::time_t when);

// False for a process that must keep nothing: a private window, a scripted
// scenario, or no session path.
bool KeepsSession(const LaunchOptions& options, const DataPaths& paths);

// Writes the session when the process keeps one (success otherwise).
FileResult SaveSession(const LaunchOptions& options, const DataPaths& paths, const BrowserState& state,
                       const AppSettings& settings);

}  // namespace zelm
