// One browser per data folder. Two processes writing one session file (and
// one vault) lose whatever the other wrote, so the first normal process on
// a data folder holds an exclusive flock on "instance.lock" in it (the
// kernel drops the lock when the process ends, so a crash never leaves a
// stale one) and listens on the local socket "instance.socket" beside it.
// A later start on the same folder hands its addresses over that socket and
// ends; the owner opens them.
//
// The request is outside input, read only from a peer of the same user, at
// most kMaxInstanceRequestBytes long, all integers 32-bit little-endian:
//
//   "ZELMOPEN"  8 bytes
//   version     1
//   count       number of addresses, at most kMaxHandedAddresses
//   count times: length (1 to kMaxHandedAddressBytes), then that many bytes
//                of the address as given on the command line (no NUL byte)
//
// and nothing after the last address. It carries addresses only: options
// such as a private window or engine switches never travel. The owner
// answers one byte, 'Y' when it opened the addresses and 'N' when it
// refused the request.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelm {

inline constexpr std::string_view kInstanceLockName = "instance.lock";
inline constexpr std::string_view kInstanceSocketName = "instance.socket";

inline constexpr std::size_t kMaxHandedAddresses = 512;
inline constexpr std::size_t kMaxHandedAddressBytes = 64 * 1024;
inline constexpr std::size_t kMaxInstanceRequestBytes = 1024 * 1024;

// How long a later start waits for the owner's answer.
inline constexpr std::chrono::milliseconds kHandOffTimeout{5000};

struct InstanceRequest {
  std::vector<std::string> addresses;  // zero addresses only bring the window forward
  bool operator==(const InstanceRequest&) const = default;
};

// Nothing when the request breaks a limit (too many, empty, too long, a
// NUL byte, too large in all).
std::optional<std::string> EncodeInstanceRequest(const InstanceRequest& request);
// Nothing unless `bytes` is exactly one well-formed request.
std::optional<InstanceRequest> ParseInstanceRequest(std::string_view bytes);

// An open file descriptor, closed with its owner.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd();
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// The process that holds a data folder. Destroying it removes the socket
// and then releases the lock.
class InstanceOwner {
 public:
  InstanceOwner(OwnedFd folder, OwnedFd lock, OwnedFd listener);
  ~InstanceOwner();
  InstanceOwner(const InstanceOwner&) = delete;
  InstanceOwner& operator=(const InstanceOwner&) = delete;

  // The listening socket to watch for readability; -1 when listening
  // failed (the folder is still held, later starts then get no answer).
  int ListenFd() const { return listener_.Get(); }

  // Takes every waiting connection. A peer of another user is dropped
  // unread; a request that does not parse, or whose sender has already
  // given up waiting, is answered 'N' (if anyone still listens) and opens
  // nothing; a good one is passed to `open` and answered 'Y'.
  void ServePending(const std::function<void(const InstanceRequest&)>& open);

 private:
  OwnedFd folder_, lock_, listener_;
};

struct DataFolderClaim {
  enum class Outcome {
    Owner,           // this process holds the folder now
    HeldByAnother,   // another process holds it: hand the addresses over
    Unavailable,     // the lock could not be taken at all (see problem)
  };
  Outcome outcome = Outcome::Unavailable;
  std::unique_ptr<InstanceOwner> owner;  // set for Owner
  // Why the lock could not be taken, or, for an owner, why nobody can
  // reach it; empty when all is well.
  std::string problem;
};

// Creates the data folder (0700) and the lock file when missing, takes the
// lock without waiting and, once held, listens (replacing the socket a
// crashed owner left behind). A process that finds the lock held creates
// and changes nothing.
DataFolderClaim ClaimDataFolder(const std::string& dataFolder);

enum class HandOffResult { Delivered, Refused, NoAnswer };

// Sends an encoded request to the folder's owner and waits up to `timeout`
// for its answer, connecting again while the owner is still starting.
// Writes nothing in the folder.
HandOffResult HandOffToOwner(const std::string& dataFolder, std::string_view encodedRequest,
                             std::chrono::milliseconds timeout);

// A later start's whole part: encodes the addresses, hands them over and
// says how the process ends: exit code 0 when the owner took them,
// otherwise 1 and what to tell the user.
struct HandOffOutcome {
  int exitCode = 1;
  std::string message;  // empty on success
};
HandOffOutcome HandOffAddresses(const std::string& dataFolder, const std::vector<std::string>& addresses,
                                std::chrono::milliseconds timeout = kHandOffTimeout);

}  // namespace zelm
