#include "app/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "base/little_endian.h"

namespace zelm {
namespace {

constexpr std::string_view kMagic = "ZELMOPEN";
constexpr std::uint32_t kVersion = 1;
constexpr char kOpened = 'Y';
constexpr char kRefused = 'N';
// The sender writes its whole request before waiting, so a connection that
// stays silent this long is not a browser: the window stops waiting for it.
constexpr std::chrono::milliseconds kServeReadTimeout{1000};
constexpr std::chrono::milliseconds kConnectRetryPause{50};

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

// Reads until the peer ends its side; nothing on timeout, error or when
// more than `limit` bytes arrive.
std::optional<std::string> ReceiveAll(int fd, std::size_t limit, Clock::time_point deadline) {
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return bytes;
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (bytes.size() > limit) return std::nullopt;
    } else if (errno == EAGAIN) {
      if (!(WaitFor(fd, POLLIN, deadline) & (POLLIN | POLLHUP))) return std::nullopt;
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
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

bool PeerIsThisUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

// A sender that stopped waiting has closed its end completely.
bool PeerHasHungUp(int connection) {
  pollfd p{connection, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

// Reads one request from a connection of this user and answers it.
void Serve(int connection, const std::function<void(const InstanceRequest&)>& open) {
  const auto deadline = Clock::now() + kServeReadTimeout;
  const std::optional<std::string> bytes = ReceiveAll(connection, kMaxInstanceRequestBytes, deadline);
  const std::optional<InstanceRequest> request = bytes ? ParseInstanceRequest(*bytes) : std::nullopt;
  if (!request || PeerHasHungUp(connection)) {
    SendAll(connection, std::string_view(&kRefused, 1), deadline);
    return;
  }
  open(*request);
  SendAll(connection, std::string_view(&kOpened, 1), Clock::now() + kServeReadTimeout);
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
  if (::fchmodat(folderFd, name.c_str(), S_IRUSR | S_IWUSR, 0) != 0 || ::listen(listener.Get(), 16) != 0) {
    problem = SystemError("cannot listen on " + name);
    ::unlinkat(folderFd, name.c_str(), 0);
    return std::nullopt;
  }
  return listener;
}

}  // namespace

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

void InstanceOwner::ServePending(const std::function<void(const InstanceRequest&)>& open) {
  if (!listener_.Valid()) return;
  for (;;) {
    OwnedFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection.Valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else is waiting
    }
    if (PeerIsThisUser(connection.Get())) Serve(connection.Get(), open);
  }
}

DataFolderClaim ClaimDataFolder(const std::string& dataFolder) {
  DataFolderClaim claim;
  if (::mkdir(dataFolder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    claim.problem = SystemError("cannot create the data folder " + dataFolder);
    return claim;
  }
  OwnedFd folder(::open(dataFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) {
    claim.problem = SystemError("cannot open the data folder " + dataFolder);
    return claim;
  }
  // Opening an existing lock file changes nothing in it, so a process that
  // then finds the lock held has touched no file.
  OwnedFd lock(::openat(folder.Get(), std::string(kInstanceLockName).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
  if (!lock.Valid()) {
    claim.problem = SystemError("cannot open the lock file in " + dataFolder);
    return claim;
  }
  while (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      claim.outcome = DataFolderClaim::Outcome::HeldByAnother;
    } else {
      claim.problem = SystemError("cannot lock " + dataFolder);
    }
    return claim;
  }
  std::optional<OwnedFd> listener = Listen(folder.Get(), claim.problem);
  claim.outcome = DataFolderClaim::Outcome::Owner;
  claim.owner = std::make_unique<InstanceOwner>(std::move(folder), std::move(lock),
                                                listener ? std::move(*listener) : OwnedFd());
  return claim;
}

HandOffResult HandOffToOwner(const std::string& dataFolder, std::string_view encodedRequest,
                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  OwnedFd folder(::open(dataFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return HandOffResult::NoAnswer;
  const sockaddr_un address = SocketAddress(folder.Get());

  // The owner may hold the lock but not listen yet (it is starting, or it
  // is busy): try again until the deadline.
  OwnedFd connection;
  for (;;) {
    connection = OwnedFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection.Valid()) return HandOffResult::NoAnswer;
    if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    if (Clock::now() + kConnectRetryPause >= deadline) return HandOffResult::NoAnswer;
    std::this_thread::sleep_for(kConnectRetryPause);
  }

  if (!SendAll(connection.Get(), encodedRequest, deadline)) {
    // A full buffer past the deadline is silence; a closed one is a refusal.
    return MillisecondsLeft(deadline) == 0 ? HandOffResult::NoAnswer : HandOffResult::Refused;
  }
  ::shutdown(connection.Get(), SHUT_WR);
  for (;;) {
    char answer = 0;
    const ssize_t n = ::recv(connection.Get(), &answer, 1, 0);
    if (n == 1) return answer == kOpened ? HandOffResult::Delivered : HandOffResult::Refused;
    if (n == 0) return HandOffResult::Refused;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return HandOffResult::Refused;
    if (!(WaitFor(connection.Get(), POLLIN, deadline) & (POLLIN | POLLHUP))) return HandOffResult::NoAnswer;
  }
}

HandOffOutcome HandOffAddresses(const std::string& dataFolder, const std::vector<std::string>& addresses,
                                std::chrono::milliseconds timeout) {
  const std::string running = "Zelm Browser is already running on " + dataFolder;
  const std::optional<std::string> request = EncodeInstanceRequest({addresses});
  if (!request) return {1, running + "; these addresses are too many or too long to hand over to it."};
  switch (HandOffToOwner(dataFolder, *request, timeout)) {
    case HandOffResult::Delivered: return {0, ""};
    case HandOffResult::Refused: return {1, running + " and refused the request."};
    case HandOffResult::NoAnswer: break;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(timeout).count();
  char waited[32];
  std::snprintf(waited, sizeof waited, "%g", seconds);
  return {1, running + " but did not answer within " + waited + " s; nothing was opened."};
}

}  // namespace zelm
