// One browser per data folder. Two processes writing one session file (and
// one vault) lose whatever the other wrote, so the first normal process on
// a data folder holds an exclusive flock on "instance.lock" in it (the
// kernel drops the lock when the process ends, so a crash never leaves a
// stale one), writes its process id into it, and listens on the local
// socket "instance.socket" beside it. A later start on the same folder
// hands its addresses over that socket and ends; the owner opens them.
//
// The folder must be ours: a directory of this user that nobody else may
// write, holding a lock file and a socket of this user that are no links.
// Otherwise someone else could hold the lock, or receive the addresses
// (and the tokens in them), and the browser refuses the folder and says
// why. The owner's answer is trusted only from a peer of this user.
//
// A later start waits for the owner as long as the owner lives and works
// (a large session can take it many seconds to load before it serves):
// it gives up only once the owner has used no processor time for
// kOwnerStallLimit, and when the owner is gone it takes the folder itself.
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

// A later start stops waiting for an owner that has used no processor time
// this long (stopped, or stuck): it is not starting, and may never answer.
inline constexpr std::chrono::milliseconds kOwnerStallLimit{10000};
// The owner drops a connection that has sent nothing for this long, without
// waiting for it: a silent peer never holds up a hand-off.
inline constexpr std::chrono::milliseconds kSilentConnectionLimit{2000};

// Why a data folder, or its lock or socket, is not ours to use.
struct FolderRefusal {
  enum class Reason { OtherOwner, WritableByOthers, Link, NotRegular };
  std::string name;  // "zelm_userdata", "instance.lock" or "instance.socket"
  Reason reason = Reason::OtherOwner;
  bool operator==(const FolderRefusal&) const = default;
};
// Nothing when the entry `st` describes may be used: owned by this user and
// writable by nobody else; a folder for the data folder itself, a regular
// file or a socket (`expectedType`, S_IFREG or S_IFSOCK) for the others.
std::optional<FolderRefusal> RefusalOf(std::string_view name, unsigned st_mode, unsigned st_uid, unsigned expectedType);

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

  // Takes every waiting connection and reads what each has sent, never
  // waiting for one. A peer of another user is dropped unread, and so is
  // one silent for kSilentConnectionLimit; a request that does not parse,
  // or whose sender has already given up waiting, is answered 'N' (if
  // anyone still listens) and opens nothing; a good one is passed to
  // `open` and answered 'Y'. True while connections are still being read:
  // call again soon, readable listener or not.
  bool ServePending(const std::function<void(const InstanceRequest&)>& open);

 private:
  struct Reading {
    OwnedFd connection;
    std::string bytes;
    std::chrono::steady_clock::time_point silentSince;
  };
  // False once the connection is answered or dropped.
  bool Read(Reading& reading, const std::function<void(const InstanceRequest&)>& open);

  OwnedFd folder_, lock_, listener_;
  std::vector<Reading> reading_;
};

struct DataFolderClaim {
  enum class Outcome {
    Owner,          // this process holds the folder now
    HeldByAnother,  // another process holds it: hand the addresses over
    Refused,        // the folder, its lock or its socket is not ours (see refusal)
    Unavailable,    // the lock could not be taken at all (see problem)
  };
  Outcome outcome = Outcome::Unavailable;
  std::unique_ptr<InstanceOwner> owner;  // set for Owner
  std::optional<FolderRefusal> refusal;  // set for Refused
  // Why the lock could not be taken, or, for an owner, why nobody can
  // reach it; empty when all is well.
  std::string problem;
};

// Creates the data folder (0700) and the lock file when missing, checks
// both are ours, takes the lock without waiting and, once held, writes its
// process id into it and listens (replacing the socket a crashed owner
// left behind). A process that finds the lock held creates and changes
// nothing.
DataFolderClaim ClaimDataFolder(const std::string& dataFolder);

enum class HandOffResult {
  Delivered,
  Refused,    // the owner answered 'N', or dropped the request
  NoAnswer,   // the owner lives but stopped working, or `patience` ran out
  OwnerGone,  // nobody holds the folder any more: take it
  NotOurs,    // the folder or its socket is not ours: nothing was sent
};

// How long a later start waits: while the owner works, up to `most` in
// all (a safety net against an owner that works forever without serving),
// and not past `stallLimit` without the owner using processor time.
struct HandOffPatience {
  std::chrono::milliseconds stallLimit = kOwnerStallLimit;
  std::chrono::milliseconds most = std::chrono::minutes(5);
};

// Sends an encoded request to the folder's owner and waits for its answer,
// connecting again while the owner is still starting. Writes nothing in
// the folder.
HandOffResult HandOffToOwner(const std::string& dataFolder, std::string_view encodedRequest,
                             HandOffPatience patience = {});

// A later start's whole part: encodes the addresses, hands them over and
// says how the process ends: exit code 0 when the owner took them; on
// `takeOver` the owner is gone and this process should claim the folder
// itself; otherwise 1 and what to tell the user, naming the addresses that
// were not opened.
struct HandOffOutcome {
  int exitCode = 1;
  bool takeOver = false;
  std::u16string message;  // empty on success and on takeOver
};
HandOffOutcome HandOffAddresses(const std::string& dataFolder, const std::vector<std::string>& addresses,
                                HandOffPatience patience = {});

// Why the browser did not start on a folder it refused, for the user.
std::u16string RefusedFolderMessage(const std::string& dataFolder, const FolderRefusal& refusal);

}  // namespace zelm
