#include "app/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/app_texts.h"
#include "base/little_endian.h"
#include "base/safe_file.h"
#include "base/utf.h"

namespace zelm {
namespace {

constexpr std::string_view kMagic = "ZELMOPEN";
constexpr std::uint32_t kVersion = 1;
constexpr char kOpened = 'Y';
constexpr char kRefused = 'N';
// How often a later start looks again while the owner is not listening yet,
// and how long it sleeps between looks at a silent owner.
constexpr std::chrono::milliseconds kRetryPause{50};
constexpr std::chrono::milliseconds kAnswerPoll{100};
// How long an owner that dropped a request may take to let its lock go.
constexpr std::chrono::milliseconds kEndingGrace{1000};

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; the returned events, 0 on
// timeout.
short WaitFor(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return p.revents;
    if (n == 0 || errno != EINTR) return 0;
  }
}

bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!(WaitFor(fd, POLLOUT, deadline) & POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The socket's address through the folder's descriptor, so the length of
// the folder's own path never matters (an AF_UNIX path holds 107 bytes).
sockaddr_un SocketAddress(int folderFd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + std::string(kInstanceSocketName);
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

std::string SystemError(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

std::optional<ucred> PeerOf(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return std::nullopt;
  return peer;
}

bool PeerIsThisUser(int connection) {
  const std::optional<ucred> peer = PeerOf(connection);
  return peer && peer->uid == ::geteuid();
}

// A sender that stopped waiting has closed its end completely.
bool PeerHasHungUp(int connection) {
  pollfd p{connection, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

// The data folder opened for use, or why it may not be used.
struct OpenedFolder {
  OwnedFd fd;
  std::optional<FolderRefusal> refusal;
  int error = 0;  // it could not be opened at all
};

OpenedFolder OpenDataFolder(const std::string& dataFolder) {
  OpenedFolder opened;
  opened.fd = OwnedFd(::open(dataFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!opened.fd.Valid() || ::fstat(opened.fd.Get(), &st) != 0) {
    opened.error = errno;
    return opened;
  }
  opened.refusal = RefusalOf("zelm_userdata", st.st_mode, st.st_uid, S_IFDIR);
  return opened;
}

// Whether the entry `name` in the folder, when there, is ours; a link is
// seen as itself.
std::optional<FolderRefusal> RefusalOfEntry(int folderFd, std::string_view name, unsigned expectedType) {
  struct stat st {};
  if (::fstatat(folderFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return RefusalOf(name, st.st_mode, st.st_uid, expectedType);
}

// Listens on the folder's socket. The caller holds the lock, so a socket
// found there is one a crashed owner left: it is replaced. Anything else of
// that name is the user's and stays.
std::optional<OwnedFd> Listen(int folderFd, std::string& problem) {
  const std::string name(kInstanceSocketName);
  struct stat existing {};
  if (::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      problem = name + " in the data folder is not a socket; it was left alone";
      return std::nullopt;
    }
    ::unlinkat(folderFd, name.c_str(), 0);
  }
  OwnedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const sockaddr_un address = SocketAddress(folderFd);
  if (!listener.Valid() || ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    problem = SystemError("cannot create " + name);
    return std::nullopt;
  }
  // The folder is private already; the socket is too, in case it is not.
  if (::fchmodat(folderFd, name.c_str(), S_IRUSR | S_IWUSR, 0) != 0 || ::listen(listener.Get(), 64) != 0) {
    problem = SystemError("cannot listen on " + name);
    ::unlinkat(folderFd, name.c_str(), 0);
    return std::nullopt;
  }
  return listener;
}

// What a later start knows of the owner while it waits: whether it still
// holds the folder, and whether it still uses processor time.
class OwnerWatch {
 public:
  OwnerWatch(int folderFd, std::chrono::milliseconds stallLimit)
      : folderFd_(folderFd), stallLimit_(stallLimit), lastProgress_(Clock::now()) {}

  enum class State { Working, Stalled, Gone };

  State Look() {
    OwnedFd lock(::openat(folderFd_, std::string(kInstanceLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock.Valid()) return State::Gone;
    // A shared lock is had only while nobody holds the exclusive one.
    if (::flock(lock.Get(), LOCK_SH | LOCK_NB) == 0) return State::Gone;
    const std::optional<std::uint64_t> cpu = ProcessorTime(OwnerPid(lock.Get()));
    if (cpu && cpu != lastCpu_) {
      lastCpu_ = cpu;
      lastProgress_ = Clock::now();
    }
    return Clock::now() - lastProgress_ >= stallLimit_ ? State::Stalled : State::Working;
  }

 private:
  static pid_t OwnerPid(int lockFd) {
    char text[32] = {};
    const ssize_t n = ::pread(lockFd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
  }

  // User and system time of the process in clock ticks; nothing for a
  // process stopped or gone, which makes no progress.
  static std::optional<std::uint64_t> ProcessorTime(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::string stat;
    if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat, 4096)) return std::nullopt;
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    const char state = stat[close + 2];
    if (state == 'T' || state == 't' || state == 'Z' || state == 'X') return std::nullopt;
    // After ")": state ppid pgrp session tty tpgid flags minflt cminflt
    // majflt cmajflt utime stime.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    for (int i = 0; i < 11 && fields >> field; ++i) {
    }
    if (!(fields >> utime >> stime)) return std::nullopt;
    return utime + stime;
  }

  int folderFd_;
  std::chrono::milliseconds stallLimit_;
  Clock::time_point lastProgress_;
  std::optional<std::uint64_t> lastCpu_;
};

}  // namespace

std::optional<FolderRefusal> RefusalOf(std::string_view name, unsigned mode, unsigned uid, unsigned expectedType) {
  const auto refused = [name](FolderRefusal::Reason reason) { return FolderRefusal{std::string(name), reason}; };
  if (S_ISLNK(mode)) return refused(FolderRefusal::Reason::Link);
  if ((mode & S_IFMT) != expectedType) return refused(FolderRefusal::Reason::NotRegular);
  if (uid != ::geteuid()) return refused(FolderRefusal::Reason::OtherOwner);
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) return refused(FolderRefusal::Reason::WritableByOthers);
  return std::nullopt;
}

std::optional<std::string> EncodeInstanceRequest(const InstanceRequest& request) {
  if (request.addresses.size() > kMaxHandedAddresses) return std::nullopt;
  std::string bytes(kMagic);
  AppendU32Le(kVersion, bytes);
  AppendU32Le(static_cast<std::uint32_t>(request.addresses.size()), bytes);
  for (const std::string& address : request.addresses) {
    if (address.empty() || address.size() > kMaxHandedAddressBytes) return std::nullopt;
    if (address.find('\0') != std::string::npos) return std::nullopt;
    AppendU32Le(static_cast<std::uint32_t>(address.size()), bytes);
    bytes += address;
    if (bytes.size() > kMaxInstanceRequestBytes) return std::nullopt;
  }
  return bytes;
}

std::optional<InstanceRequest> ParseInstanceRequest(std::string_view bytes) {
  if (bytes.size() > kMaxInstanceRequestBytes) return std::nullopt;
  if (bytes.substr(0, kMagic.size()) != kMagic || bytes.size() < kMagic.size() + 8) return std::nullopt;
  std::size_t at = kMagic.size();
  if (ReadU32Le(bytes, at) != kVersion) return std::nullopt;
  const std::uint32_t count = ReadU32Le(bytes, at + 4);
  at += 8;
  if (count > kMaxHandedAddresses) return std::nullopt;
  InstanceRequest request;
  request.addresses.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 4) return std::nullopt;
    const std::uint32_t length = ReadU32Le(bytes, at);
    at += 4;
    if (length == 0 || length > kMaxHandedAddressBytes || bytes.size() - at < length) return std::nullopt;
    const std::string_view address = bytes.substr(at, length);
    if (address.find('\0') != std::string_view::npos) return std::nullopt;
    request.addresses.emplace_back(address);
    at += length;
  }
  if (at != bytes.size()) return std::nullopt;
  return request;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int OwnedFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

InstanceOwner::InstanceOwner(OwnedFd folder, OwnedFd lock, OwnedFd listener)
    : folder_(std::move(folder)), lock_(std::move(lock)), listener_(std::move(listener)) {}

InstanceOwner::~InstanceOwner() {
  // The lock is still held here, so the socket removed is ours.
  if (listener_.Valid()) {
    listener_ = OwnedFd();
    ::unlinkat(folder_.Get(), std::string(kInstanceSocketName).c_str(), 0);
  }
}

bool InstanceOwner::Read(Reading& reading, const std::function<void(const InstanceRequest&)>& open) {
  const int fd = reading.connection.Get();
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reading.bytes.append(buffer, static_cast<std::size_t>(n));
      reading.silentSince = Clock::now();
      if (reading.bytes.size() > kMaxInstanceRequestBytes) break;  // refused below
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Silent for too long: not a browser, or one that is stuck. Dropped
      // without an answer; the others go on.
      return Clock::now() - reading.silentSince < kSilentConnectionLimit;
    }
    if (n < 0) return false;
    break;  // the sender ended its side: the request is complete
  }
  // Sent whole before the sender waits for the answer, so a full socket
  // buffer takes no time.
  const auto deadline = Clock::now() + std::chrono::milliseconds(100);
  const std::optional<InstanceRequest> request = ParseInstanceRequest(reading.bytes);
  if (!request || PeerHasHungUp(fd)) {
    SendAll(fd, std::string_view(&kRefused, 1), deadline);
    return false;
  }
  open(*request);
  SendAll(fd, std::string_view(&kOpened, 1), deadline);
  return false;
}

bool InstanceOwner::ServePending(const std::function<void(const InstanceRequest&)>& open) {
  if (!listener_.Valid()) return false;
  for (;;) {
    OwnedFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection.Valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // EAGAIN: nobody else is waiting
    }
    if (PeerIsThisUser(connection.Get())) reading_.push_back({std::move(connection), {}, Clock::now()});
  }
  // `open` may run the event loop (a window coming forward), which may
  // serve again: the list is taken out while it is read.
  std::vector<Reading> reading = std::move(reading_);
  reading_.clear();
  std::erase_if(reading, [&](Reading& r) { return !Read(r, open); });
  for (Reading& r : reading) reading_.push_back(std::move(r));
  return !reading_.empty();
}

DataFolderClaim ClaimDataFolder(const std::string& dataFolder) {
  DataFolderClaim claim;
  if (::mkdir(dataFolder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    claim.problem = SystemError("cannot create the data folder " + dataFolder);
    return claim;
  }
  OpenedFolder folder = OpenDataFolder(dataFolder);
  if (!folder.fd.Valid()) {
    errno = folder.error;
    claim.problem = SystemError("cannot open the data folder " + dataFolder);
    return claim;
  }
  const auto refuse = [&claim](FolderRefusal refusal) {
    claim.outcome = DataFolderClaim::Outcome::Refused;
    claim.refusal = std::move(refusal);
    return std::move(claim);
  };
  if (folder.refusal) return refuse(*folder.refusal);
  if (const auto refusal = RefusalOfEntry(folder.fd.Get(), kInstanceSocketName, S_IFSOCK);
      refusal && refusal->reason != FolderRefusal::Reason::NotRegular) {
    // A socket (or a link) of someone else where ours goes. Anything else
    // of that name is the user's own file: left alone, the folder held.
    return refuse(*refusal);
  }
  // Opening an existing lock file changes nothing in it, so a process that
  // then finds the lock held has touched no file. A link planted in its
  // place is not followed: it is refused.
  OwnedFd lock(::openat(folder.fd.Get(), std::string(kInstanceLockName).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
  if (!lock.Valid()) {
    if (errno == ELOOP) return refuse({std::string(kInstanceLockName), FolderRefusal::Reason::Link});
    claim.problem = SystemError("cannot open the lock file in " + dataFolder);
    return claim;
  }
  struct stat st {};
  if (::fstat(lock.Get(), &st) != 0) {
    claim.problem = SystemError("cannot read the lock file in " + dataFolder);
    return claim;
  }
  if (const auto refusal = RefusalOf(kInstanceLockName, st.st_mode, st.st_uid, S_IFREG)) return refuse(*refusal);
  while (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      claim.outcome = DataFolderClaim::Outcome::HeldByAnother;
    } else {
      claim.problem = SystemError("cannot lock " + dataFolder);
    }
    return claim;
  }
  // Later starts watch this process while it starts: whether it still
  // works, or has stopped and will never answer.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(lock.Get(), 0) != 0 || ::pwrite(lock.Get(), pid.data(), pid.size(), 0) < 0) {
    claim.problem = SystemError("cannot write the lock file in " + dataFolder);
  }
  std::optional<OwnedFd> listener = Listen(folder.fd.Get(), claim.problem);
  claim.outcome = DataFolderClaim::Outcome::Owner;
  claim.owner = std::make_unique<InstanceOwner>(std::move(folder.fd), std::move(lock),
                                                listener ? std::move(*listener) : OwnedFd());
  return claim;
}

namespace {

// Connects to the folder's socket once it is there and ours; nothing while
// the owner does not listen yet.
std::optional<OwnedFd> Connect(int folderFd, const sockaddr_un& address, bool& notOurs) {
  if (const auto refusal = RefusalOfEntry(folderFd, kInstanceSocketName, S_IFSOCK)) {
    notOurs = refusal->reason != FolderRefusal::Reason::NotRegular;
    return std::nullopt;
  }
  OwnedFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!connection.Valid()) return std::nullopt;
  if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::nullopt;
  }
  // The socket was ours when looked at; the process behind it must be too.
  if (!PeerIsThisUser(connection.Get())) {
    notOurs = true;
    return std::nullopt;
  }
  return connection;
}

}  // namespace

HandOffResult HandOffToOwner(const std::string& dataFolder, std::string_view encodedRequest, HandOffPatience patience) {
  const auto giveUp = Clock::now() + patience.most;
  OpenedFolder folder = OpenDataFolder(dataFolder);
  if (!folder.fd.Valid()) return HandOffResult::OwnerGone;
  if (folder.refusal) return HandOffResult::NotOurs;
  OwnerWatch owner(folder.fd.Get(), patience.stallLimit);
  const auto waitedEnough = [&]() -> std::optional<HandOffResult> {
    switch (owner.Look()) {
      case OwnerWatch::State::Gone: return HandOffResult::OwnerGone;
      case OwnerWatch::State::Stalled: return HandOffResult::NoAnswer;
      case OwnerWatch::State::Working: break;
    }
    if (Clock::now() >= giveUp) return HandOffResult::NoAnswer;
    return std::nullopt;
  };

  // The owner may hold the lock but not listen yet (it is starting, or its
  // queue is full): try again while it works.
  const sockaddr_un address = SocketAddress(folder.fd.Get());
  OwnedFd connection;
  for (;;) {
    bool notOurs = false;
    if (std::optional<OwnedFd> connected = Connect(folder.fd.Get(), address, notOurs)) {
      connection = std::move(*connected);
      break;
    }
    if (notOurs) return HandOffResult::NotOurs;
    if (const auto result = waitedEnough()) return *result;
    std::this_thread::sleep_for(kRetryPause);
  }

  // A large request fills the socket's buffer until the owner reads it,
  // which a busy owner does late: sending goes on while it works.
  for (std::string_view rest = encodedRequest; !rest.empty();) {
    const ssize_t n = ::send(connection.Get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return HandOffResult::Refused;  // the owner closed it
    if (WaitFor(connection.Get(), POLLOUT, Clock::now() + kAnswerPoll) & POLLOUT) continue;
    if (const auto result = waitedEnough()) return *result;
  }
  ::shutdown(connection.Get(), SHUT_WR);
  for (;;) {
    char answer = 0;
    const ssize_t n = ::recv(connection.Get(), &answer, 1, 0);
    if (n == 1) return answer == kOpened ? HandOffResult::Delivered : HandOffResult::Refused;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      // Dropped unanswered: an owner of this user answers every request it
      // reads, so it is ending (its lock goes a moment after its socket).
      const auto ended = Clock::now() + kEndingGrace;
      while (owner.Look() != OwnerWatch::State::Gone) {
        if (Clock::now() >= ended) return HandOffResult::Refused;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return HandOffResult::OwnerGone;
    }
    if (WaitFor(connection.Get(), POLLIN, Clock::now() + kAnswerPoll) & (POLLIN | POLLHUP)) continue;
    if (const auto result = waitedEnough()) return *result;
  }
}

HandOffOutcome HandOffAddresses(const std::string& dataFolder, const std::vector<std::string>& addresses,
                                HandOffPatience patience) {
  const std::u16string folder = Utf8ToUtf16(dataFolder, UtfRule::Lenient);
  const std::optional<std::string> request = EncodeInstanceRequest({addresses});
  if (!request) return {1, false, texts::AddressesNotHandedOver(folder, texts::kAddressesTooLarge, addresses)};
  switch (HandOffToOwner(dataFolder, *request, patience)) {
    case HandOffResult::Delivered: return {0, false, {}};
    case HandOffResult::OwnerGone: return {1, true, {}};
    case HandOffResult::Refused:
      return {1, false, texts::AddressesNotHandedOver(folder, texts::kOwnerRefused, addresses)};
    case HandOffResult::NoAnswer:
      return {1, false, texts::AddressesNotHandedOver(folder, texts::kOwnerNotAnswering, addresses)};
    case HandOffResult::NotOurs:
      return {1, false, texts::AddressesNotHandedOver(folder, texts::kSocketNotOurs, addresses)};
  }
  return {};
}

std::u16string RefusedFolderMessage(const std::string& dataFolder, const FolderRefusal& refusal) {
  const std::u16string name = Utf8ToUtf16(refusal.name, UtfRule::Lenient);
  std::u16string why;
  switch (refusal.reason) {
    case FolderRefusal::Reason::OtherOwner: why = texts::BelongsToAnotherUser(name); break;
    case FolderRefusal::Reason::WritableByOthers: why = texts::WritableByOthers(name); break;
    case FolderRefusal::Reason::Link: why = texts::IsALink(name); break;
    case FolderRefusal::Reason::NotRegular: why = texts::NotWhatItShouldBe(name); break;
  }
  return texts::DataFolderRefused(Utf8ToUtf16(dataFolder, UtfRule::Lenient), why);
}

}  // namespace zelm
