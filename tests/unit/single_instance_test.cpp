// One browser per data folder: the request format, the lock and the socket,
// exercised with real processes and sockets in a temporary folder.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <poll.h>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/little_endian.h"
#include "base/utf.h"
#include "session_test_support.h"

namespace zelm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A request written field by field, so malformed ones can be made.
std::string Request(std::uint32_t version, std::uint32_t count, const std::vector<std::string>& records,
                    std::string_view magic = "ZELMOPEN") {
  std::string bytes(magic);
  AppendU32Le(version, bytes);
  AppendU32Le(count, bytes);
  for (const std::string& record : records) {
    AppendU32Le(static_cast<std::uint32_t>(record.size()), bytes);
    bytes += record;
  }
  return bytes;
}

TEST(InstanceRequest, EncodedRequestsParseBackExactly) {
  const std::vector<InstanceRequest> requests = {
      {},
      {{"https://a.example/"}},
      {{"two words", "b.example", "https://c\xC3\xA9.example/?q=\xE2\x82\xAC&x=1", "--private"}},
      {{std::string(kMaxHandedAddressBytes, 'x')}},
      {std::vector<std::string>(kMaxHandedAddresses, "a.example")},
  };
  for (const InstanceRequest& request : requests) {
    SCOPED_TRACE(request.addresses.size());
    const std::optional<std::string> bytes = EncodeInstanceRequest(request);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(ParseInstanceRequest(*bytes), request);
  }
  EXPECT_EQ(*EncodeInstanceRequest({{"ab"}}), Request(1, 1, {"ab"}));
}

TEST(InstanceRequest, MalformedRequestsAreRefused) {
  const std::string good = Request(1, 2, {"a.example", "b.example"});
  std::string longLength = Request(1, 1, {});
  AppendU32Le(0xFFFFFFFFu, longLength);
  longLength += "abc";
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"empty", ""},
      {"magic only", "ZELMOPEN"},
      {"other magic", Request(1, 0, {}, "ZELMOPEM")},
      {"other version", Request(2, 0, {})},
      {"count beyond the records", Request(1, 3, {"a.example", "b.example"})},
      {"count below the records", Request(1, 1, {"a.example", "b.example"})},
      {"trailing byte", good + "x"},
      {"cut inside a record", good.substr(0, good.size() - 1)},
      {"cut inside a length", good.substr(0, 8 + 8 + 4 + 9 + 2)},
      {"empty address", Request(1, 1, {""})},
      {"address too long", Request(1, 1, {std::string(kMaxHandedAddressBytes + 1, 'x')})},
      {"length beyond the input", longLength},
      {"too many addresses", Request(1, kMaxHandedAddresses + 1,
                                     std::vector<std::string>(kMaxHandedAddresses + 1, "a"))},
      {"NUL inside an address", Request(1, 1, {std::string("a\0b", 3)})},
      {"larger than a request may be", Request(1, 17, std::vector<std::string>(17, std::string(64 * 1024, 'x')))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ParseInstanceRequest(row.bytes).has_value());
  }
  ASSERT_TRUE(ParseInstanceRequest(good).has_value()) << "the rows above differ from a good request";
}

TEST(InstanceRequest, EncodingRefusesWhatTheOwnerWouldRefuse) {
  const struct {
    const char* name;
    std::vector<std::string> addresses;
  } rows[] = {
      {"empty address", {""}},
      {"NUL inside", {std::string("a\0b", 3)}},
      {"address too long", {std::string(kMaxHandedAddressBytes + 1, 'x')}},
      {"too many", std::vector<std::string>(kMaxHandedAddresses + 1, "a")},
      {"too large in all", std::vector<std::string>(17, std::string(kMaxHandedAddressBytes, 'x'))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(EncodeInstanceRequest({row.addresses}).has_value());
  }
}

// What a folder holds, to show that a later start changed nothing.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& p = entry.path();
    entries[p.filename().string()] = {fs::is_regular_file(p) ? fs::file_size(p) : 0, fs::last_write_time(p)};
  }
  return entries;
}

mode_t ModeOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  return s.st_mode;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() : dataFolder(temp.File("zelm_userdata")) {}

  std::string InFolder(std::string_view name) const { return dataFolder + "/" + std::string(name); }

  std::unique_ptr<InstanceOwner> ClaimAsOwner() {
    DataFolderClaim claim = ClaimDataFolder(dataFolder);
    EXPECT_EQ(claim.outcome, DataFolderClaim::Outcome::Owner) << claim.problem;
    EXPECT_EQ(claim.problem, "");
    return std::move(claim.owner);
  }

  // Serves the owner's socket until `done` says so, recording what opened:
  // when the listener wakes, and soon again while connections are read,
  // as the window does.
  void ServeUntil(InstanceOwner& owner, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    bool reading = false;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      pollfd p{owner.ListenFd(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0 || reading) {
        reading = owner.ServePending([this](const InstanceRequest& r) { opened.push_back(r); });
      }
    }
  }

  HandOffResult HandOffServed(InstanceOwner& owner, const std::string& request) {
    std::atomic<bool> finished = false;
    HandOffResult result = HandOffResult::NoAnswer;
    std::thread later([&] {
      result = HandOffToOwner(dataFolder, request);
      finished = true;
    });
    ServeUntil(owner, [&] { return finished.load(); });
    later.join();
    return result;
  }

  // A plain connection to the owner's socket, past every check a later
  // start makes.
  int ConnectRaw() const {
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = InFolder(kInstanceSocketName);
    path.copy(address.sun_path, path.size());
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(client);
      return -1;
    }
    return client;
  }

  test::TempFolder temp;
  std::string dataFolder;
  std::vector<InstanceRequest> opened;
};

// A file outside the data folder that a planted link points to.
struct TempFolderWith {
  explicit TempFolderWith(std::string p) : path(std::move(p)) { sessiontest::WriteText(path, "not the browser's"); }
  std::string path;
};

TEST_F(SingleInstanceTest, FirstClaimHoldsAPrivateFolderAndALaterOneFindsItHeldAndTouchesNothing) {
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(ModeOf(dataFolder) & 0777, 0700u);
  EXPECT_EQ(ModeOf(InFolder(kInstanceLockName)) & 0777, 0600u);
  const mode_t socketMode = ModeOf(InFolder(kInstanceSocketName));
  EXPECT_TRUE(S_ISSOCK(socketMode));
  EXPECT_EQ(socketMode & 0777, 0600u);

  const auto before = Snapshot(dataFolder);
  const DataFolderClaim later = ClaimDataFolder(dataFolder);
  EXPECT_EQ(later.outcome, DataFolderClaim::Outcome::HeldByAnother);
  EXPECT_FALSE(later.owner);
  // Nobody serves: the later start gives up once its patience is spent.
  EXPECT_EQ(HandOffToOwner(dataFolder, *EncodeInstanceRequest({{"a.example"}}), {.most = 300ms}),
            HandOffResult::NoAnswer);
  EXPECT_EQ(Snapshot(dataFolder), before);
  EXPECT_EQ(sessiontest::ReadText(InFolder(kInstanceLockName)), std::to_string(::getpid()) + "\n")
      << "later starts watch the owner by its process id";
}

TEST_F(SingleInstanceTest, AHandedOverRequestReachesTheOwnerWhichAnswers) {
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  const InstanceRequest request{{"https://a.example/x", "b.example"}};
  EXPECT_EQ(HandOffServed(*owner, *EncodeInstanceRequest(request)), HandOffResult::Delivered);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], request);

  // A request without addresses only brings the window forward.
  EXPECT_EQ(HandOffServed(*owner, *EncodeInstanceRequest({})), HandOffResult::Delivered);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[1].addresses.empty());
}

TEST_F(SingleInstanceTest, AMalformedRequestIsRefusedAndOpensNothing) {
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(HandOffServed(*owner, Request(1, 2, {"a.example"})), HandOffResult::Refused);
  EXPECT_EQ(HandOffServed(*owner, std::string(kMaxInstanceRequestBytes + 1, 'Z')), HandOffResult::Refused);
  EXPECT_TRUE(opened.empty());
}

// A later start that stopped waiting has told its user nothing opened:
// its request, served late, must not open anything after all.
TEST_F(SingleInstanceTest, ARequestWhoseSenderGaveUpOpensNothing) {
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = InFolder(kInstanceSocketName);
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string request = *EncodeInstanceRequest({{"late.example"}});
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ::close(client);

  owner->ServePending([this](const InstanceRequest& r) { opened.push_back(r); });
  EXPECT_TRUE(opened.empty());
}

// What a later start tells its user and how it ends, for each answer.
TEST_F(SingleInstanceTest, ALaterStartEndsWithTheOwnersAnswer) {
  std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);

  HandOffOutcome delivered;
  std::atomic<bool> finished = false;
  std::thread later([&] {
    delivered = HandOffAddresses(dataFolder, {"a.example"});
    finished = true;
  });
  ServeUntil(*owner, [&] { return finished.load(); });
  later.join();
  EXPECT_EQ(delivered.exitCode, 0);
  EXPECT_EQ(delivered.message, u"");
  EXPECT_EQ(opened.size(), 1u);

  const HandOffOutcome silent = HandOffAddresses(dataFolder, {"a.example", "b.example/x"}, {.most = 300ms});
  EXPECT_EQ(silent.exitCode, 1);
  EXPECT_FALSE(silent.takeOver);
  EXPECT_EQ(silent.message,
            u"Os endereços não puderam ser entregues ao Zelm Browser já aberto na pasta de dados " +
                Utf8ToUtf16(dataFolder, UtfRule::Lenient) +
                u": ele parou de responder. Estes endereços não foram abertos:\na.example\nb.example/x");

  const HandOffOutcome tooMany =
      HandOffAddresses(dataFolder, std::vector<std::string>(kMaxHandedAddresses + 1, "a.example"));
  EXPECT_EQ(tooMany.exitCode, 1);
  EXPECT_NE(tooMany.message.find(u"os endereços são muitos ou longos demais."), std::u16string::npos);
  EXPECT_EQ(opened.size(), 1u);

  owner.reset();  // the owner ended: the later start is to take the folder
  const HandOffOutcome gone = HandOffAddresses(dataFolder, {"a.example"});
  EXPECT_TRUE(gone.takeOver);
  EXPECT_EQ(gone.message, u"");
}

TEST_F(SingleInstanceTest, ReleasingTheFolderRemovesTheSocketAndLetsTheNextProcessHoldIt) {
  ClaimAsOwner().reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(InFolder(kInstanceSocketName))));
  EXPECT_TRUE(fs::exists(InFolder(kInstanceLockName)));
  EXPECT_TRUE(ClaimAsOwner());
}

// A crashed owner runs no destructor: the kernel drops its lock, and its
// socket stays behind for the next owner to replace.
TEST_F(SingleInstanceTest, AfterAnOwnerCrashedTheFolderIsTakenAtOnceAndServed) {
  const pid_t crashed = ::fork();
  ASSERT_GE(crashed, 0);
  if (crashed == 0) {
    DataFolderClaim claim = ClaimDataFolder(dataFolder);
    claim.owner.release();  // never destroyed: the process just ends
    ::_exit(claim.outcome == DataFolderClaim::Outcome::Owner ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(crashed, &status, 0), crashed);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(S_ISSOCK(ModeOf(InFolder(kInstanceSocketName)))) << "the crash left its socket";

  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  EXPECT_EQ(HandOffServed(*owner, *EncodeInstanceRequest({{"after.example"}})), HandOffResult::Delivered);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SingleInstanceTest, AFileThatIsNotASocketIsLeftAloneAndTheFolderStillHeld) {
  ASSERT_EQ(::mkdir(dataFolder.c_str(), 0700), 0);
  sessiontest::WriteText(InFolder(kInstanceSocketName), "the user's own file");

  DataFolderClaim claim = ClaimDataFolder(dataFolder);
  EXPECT_EQ(claim.outcome, DataFolderClaim::Outcome::Owner);
  EXPECT_NE(claim.problem, "");
  ASSERT_TRUE(claim.owner);
  EXPECT_EQ(claim.owner->ListenFd(), -1);
  EXPECT_EQ(ClaimDataFolder(dataFolder).outcome, DataFolderClaim::Outcome::HeldByAnother);
  EXPECT_EQ(HandOffToOwner(dataFolder, *EncodeInstanceRequest({}), {.most = 200ms}), HandOffResult::NoAnswer);
  claim.owner.reset();
  EXPECT_EQ(sessiontest::ReadText(InFolder(kInstanceSocketName)), "the user's own file");
}

TEST_F(SingleInstanceTest, AFolderThatCannotBeMadeIsReportedNotHeld) {
  sessiontest::WriteText(temp.File("plain-file"), "x");
  const DataFolderClaim claim = ClaimDataFolder(temp.File("plain-file") + "/zelm_userdata");
  EXPECT_EQ(claim.outcome, DataFolderClaim::Outcome::Unavailable);
  EXPECT_FALSE(claim.owner);
  EXPECT_NE(claim.problem, "");
}

// The socket is private, but the peer check must hold on its own: with
// the folder and socket opened to everyone, another user's request is
// still dropped unread (and that user's own later start would refuse a
// folder that is not its own before sending anything).
TEST_F(SingleInstanceTest, AnotherUsersRequestIsDroppedUnread) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  ASSERT_EQ(::chmod(temp.Path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(dataFolder.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(InFolder(kInstanceSocketName).c_str(), 0666), 0);

  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    if (HandOffToOwner(dataFolder, *EncodeInstanceRequest({{"evil.example"}})) != HandOffResult::NotOurs) ::_exit(11);
    const int client = ConnectRaw();
    if (client < 0) ::_exit(12);
    // The owner may drop the connection before the request is even sent.
    const std::string request = *EncodeInstanceRequest({{"evil.example"}});
    [[maybe_unused]] const ssize_t sent = ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
    char answer = 0;
    ::_exit(::recv(client, &answer, 1, 0) <= 0 ? 0 : 13);  // closed without an answer
  }
  int status = 0;
  ServeUntil(*owner, [&] { return ::waitpid(other, &status, WNOHANG) == other; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(opened.empty());
}

// What the folder holds decides whether it is used: each of these is
// refused, with the reason named, and nothing in it is changed.
TEST_F(SingleInstanceTest, AFolderLockOrSocketThatIsNotOursIsRefused) {
  TempFolderWith otherFile(temp.File("elsewhere"));
  const bool root = ::geteuid() == 0;
  using Reason = FolderRefusal::Reason;
  const struct {
    const char* name;
    std::function<void(const std::string& folder)> plant;
    std::optional<FolderRefusal> refusal;
    bool needsRoot;
  } rows[] = {
      {"a folder of another user", [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); },
       FolderRefusal{"zelm_userdata", Reason::OtherOwner}, true},
      {"a folder the group may write", [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 0770), 0); },
       FolderRefusal{"zelm_userdata", Reason::WritableByOthers}, false},
      {"a folder everyone may write", [](const std::string& f) { ASSERT_EQ(::chmod(f.c_str(), 01777), 0); },
       FolderRefusal{"zelm_userdata", Reason::WritableByOthers}, false},
      {"a lock that is a link",
       [&otherFile](const std::string& f) {
         ASSERT_EQ(::symlink(otherFile.path.c_str(), (f + "/instance.lock").c_str()), 0);
       },
       FolderRefusal{"instance.lock", Reason::Link}, false},
      {"a lock of another user",
       [](const std::string& f) {
         sessiontest::WriteText(f + "/instance.lock", "");
         ASSERT_EQ(::chown((f + "/instance.lock").c_str(), 65534, 65534), 0);
       },
       FolderRefusal{"instance.lock", Reason::OtherOwner}, true},
      {"a lock others may write",
       [](const std::string& f) {
         sessiontest::WriteText(f + "/instance.lock", "");
         ASSERT_EQ(::chmod((f + "/instance.lock").c_str(), 0622), 0);
       },
       FolderRefusal{"instance.lock", Reason::WritableByOthers}, false},
      {"a socket that is a link",
       [&otherFile](const std::string& f) {
         ASSERT_EQ(::symlink(otherFile.path.c_str(), (f + "/instance.socket").c_str()), 0);
       },
       FolderRefusal{"instance.socket", Reason::Link}, false},
      {"a socket of another user",
       [](const std::string& f) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = f + "/instance.socket";
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(s);
         ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
       },
       FolderRefusal{"instance.socket", Reason::OtherOwner}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && !root) continue;
    fs::remove_all(dataFolder);
    ASSERT_EQ(::mkdir(dataFolder.c_str(), 0700), 0);
    row.plant(dataFolder);
    const auto before = Snapshot(dataFolder);
    const DataFolderClaim claim = ClaimDataFolder(dataFolder);
    EXPECT_EQ(claim.outcome, DataFolderClaim::Outcome::Refused);
    EXPECT_EQ(claim.refusal, row.refusal);
    EXPECT_FALSE(claim.owner);
    EXPECT_EQ(Snapshot(dataFolder), before) << "nothing changed in a folder that is not ours";
    EXPECT_EQ(sessiontest::ReadText(otherFile.path), "not the browser's");
  }
  fs::remove_all(dataFolder);
  ASSERT_EQ(::mkdir(dataFolder.c_str(), 0700), 0);
  EXPECT_EQ(RefusedFolderMessage(dataFolder, {"instance.lock", Reason::Link}),
            u"O Zelm Browser não usou a pasta de dados " + Utf8ToUtf16(dataFolder, UtfRule::Lenient) +
                u": instance.lock é um link simbólico. Nada foi aberto nem salvo nela.");
}

// Connections that send nothing are dropped after a while and never stand
// in the way of a later start's request.
TEST_F(SingleInstanceTest, SilentConnectionsHoldUpNoHandOffAndAreDropped) {
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
  ASSERT_TRUE(owner);
  std::vector<int> silent;
  for (int i = 0; i < 30; ++i) silent.push_back(ConnectRaw());
  for (const int fd : silent) ASSERT_GE(fd, 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(HandOffServed(*owner, *EncodeInstanceRequest({{"after.example"}})), HandOffResult::Delivered);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kSilentConnectionLimit) << "served without waiting for them";
  ASSERT_EQ(opened.size(), 1u);

  // Past the limit the owner lets them go; their ends see it.
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (owner->ServePending([this](const InstanceRequest& r) { opened.push_back(r); }) &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(20ms);
  }
  for (const int fd : silent) {
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0) << "dropped without an answer";
    ::close(fd);
  }
  EXPECT_EQ(opened.size(), 1u);
}

// The later start waits as long as the owner works, however long it takes
// to start serving; it gives up on an owner that stopped, and takes over
// from one that ended.
TEST_F(SingleInstanceTest, ALaterStartWaitsForAWorkingOwnerGivesUpOnAStoppedOneAndTakesOverFromAnEndedOne) {
  const auto ownerThat = [this](auto&& then) {
    const pid_t child = ::fork();
    if (child == 0) {
      DataFolderClaim claim = ClaimDataFolder(dataFolder);
      if (claim.outcome != DataFolderClaim::Outcome::Owner) ::_exit(20);
      then(*claim.owner);
      ::_exit(0);
    }
    return child;
  };
  // Looked at without taking the lock, which would race the child for it.
  const auto waitUntilHeld = [this] {
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      const int lock = ::open(InFolder(kInstanceLockName).c_str(), O_RDONLY | O_CLOEXEC);
      const bool held = lock >= 0 && ::flock(lock, LOCK_SH | LOCK_NB) != 0;
      if (lock >= 0) ::close(lock);
      if (held || std::chrono::steady_clock::now() >= giveUp) return;
      std::this_thread::sleep_for(5ms);
    }
  };
  const std::string request = *EncodeInstanceRequest({{"busy.example"}});
  const HandOffPatience patience{.stallLimit = 1s, .most = 60s};
  const auto elapsed = [](auto since) { return std::chrono::steady_clock::now() - since; };

  // Busy for three stall limits (loading a large session) before it serves.
  const pid_t busy = ownerThat([](InstanceOwner& owner) {
    const auto until = std::chrono::steady_clock::now() + 3s;
    volatile std::uint64_t work = 0;
    while (std::chrono::steady_clock::now() < until) work = work + 1;
    const auto serveUntil = std::chrono::steady_clock::now() + 20s;
    bool served = false;
    while (!served && std::chrono::steady_clock::now() < serveUntil) {
      owner.ServePending([&served](const InstanceRequest&) { served = true; });
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(200ms);  // the answer reaches the later start
  });
  ASSERT_GT(busy, 0);
  waitUntilHeld();
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(HandOffToOwner(dataFolder, request, patience), HandOffResult::Delivered);
  EXPECT_GE(elapsed(started), 2s) << "it waited for the owner's work";
  int status = 0;
  ASSERT_EQ(::waitpid(busy, &status, 0), busy);

  // Stopped right after taking the folder: it never answers.
  const pid_t stopped = ownerThat([](InstanceOwner&) { ::raise(SIGSTOP); });
  ASSERT_GT(stopped, 0);
  waitUntilHeld();
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(HandOffToOwner(dataFolder, request, patience), HandOffResult::NoAnswer);
  EXPECT_LT(elapsed(started), 30s);
  ::kill(stopped, SIGKILL);
  ASSERT_EQ(::waitpid(stopped, &status, 0), stopped);

  // Ends while the later start waits for its answer.
  const pid_t ending = ownerThat([](InstanceOwner&) { std::this_thread::sleep_for(500ms); });
  ASSERT_GT(ending, 0);
  waitUntilHeld();
  EXPECT_EQ(HandOffToOwner(dataFolder, request, {.stallLimit = 20s, .most = 60s}), HandOffResult::OwnerGone);
  ASSERT_EQ(::waitpid(ending, &status, 0), ending);
}

}  // namespace
}  // namespace zelm
