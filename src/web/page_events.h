// Everyday page behaviours the engine raises on its own: a page asking for
// a new window, a file to save, a permission, fullscreen, a renderer that
// died, a certificate or sign-in question, a script dialog. Each is a
// stored callback in one set per page, installed once when the page is set
// up; an empty callback means the browser leaves the event to the engine's
// own refusal. Callbacks run on the UI thread, never from inside a call the
// browser made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zelm {

// Where a download stands, as the engine reports it. `total` is -1 while
// the size is unknown.
enum class TransferState { Running, Completed, Cancelled, Interrupted };
struct TransferProgress {
  std::int64_t received = 0;
  std::int64_t total = -1;
  TransferState state = TransferState::Running;
};

// One file the engine is about to fetch for the user. Until Accept the
// engine writes nothing, and Accept counts only inside the call that hands
// the transfer over: one not accepted by then is refused.
// Progress reaches the observer through the event loop, never from inside
// Accept or Cancel, and stops once the handle is released.
class DownloadTransfer {
 public:
  virtual ~DownloadTransfer() = default;
  virtual std::u16string Url() const = 0;
  // The name the response asked for (Content-Disposition, the link's
  // download attribute), untrusted; empty when it named none.
  virtual std::u16string SuggestedName() const = 0;
  // The engine streams the file to `path` (UTF-8) itself.
  virtual void Accept(const std::string& path, std::function<void(const TransferProgress&)> observer) = 0;
  virtual void Cancel() = 0;
  // Asks the page that started it for a new download of the same address;
  // it arrives as a new transfer. False when that page is gone.
  virtual bool Restart() = 0;
};

struct PageEvents {
  // New windows and the page's own life (close, crash, script dialogs).

  // Downloads.
  std::function<void(std::unique_ptr<DownloadTransfer> transfer)> downloadRequested;

  // Permissions, fullscreen, certificates and sign-in.
};

}  // namespace zelm
