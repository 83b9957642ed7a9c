// One browser per data folder: the request format, the lock and the socket,
// exercised with real processes and sockets in a temporary folder.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/little_endian.h"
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

  // Serves the owner's socket until `done` says so, recording what opened.
  void ServeUntil(InstanceOwner& owner, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      pollfd p{owner.ListenFd(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        owner.ServePending([this](const InstanceRequest& r) { opened.push_back(r); });
      }
    }
  }

  HandOffResult HandOffServed(InstanceOwner& owner, const std::string& request) {
    std::atomic<bool> finished = false;
    HandOffResult result = HandOffResult::NoAnswer;
    std::thread later([&] {
      result = HandOffToOwner(dataFolder, request, kHandOffTimeout);
      finished = true;
    });
    ServeUntil(owner, [&] { return finished.load(); });
    later.join();
    return result;
  }

  test::TempFolder temp;
  std::string dataFolder;
  std::vector<InstanceRequest> opened;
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
  // Nobody serves: the later start gives up after its timeout.
  EXPECT_EQ(HandOffToOwner(dataFolder, *EncodeInstanceRequest({{"a.example"}}), 300ms), HandOffResult::NoAnswer);
  EXPECT_EQ(Snapshot(dataFolder), before);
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
  const std::unique_ptr<InstanceOwner> owner = ClaimAsOwner();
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
  EXPECT_EQ(delivered.message, "");
  EXPECT_EQ(opened.size(), 1u);

  const HandOffOutcome silent = HandOffAddresses(dataFolder, {"a.example"}, 1500ms);
  EXPECT_EQ(silent.exitCode, 1);
  EXPECT_EQ(silent.message,
            "Zelm Browser is already running on " + dataFolder + " but did not answer within 1.5 s; nothing was opened.");

  const HandOffOutcome tooMany =
      HandOffAddresses(dataFolder, std::vector<std::string>(kMaxHandedAddresses + 1, "a.example"));
  EXPECT_EQ(tooMany.exitCode, 1);
  EXPECT_NE(tooMany.message.find("too many or too long"), std::string::npos) << tooMany.message;
  EXPECT_EQ(opened.size(), 1u);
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
  EXPECT_EQ(HandOffToOwner(dataFolder, *EncodeInstanceRequest({}), 200ms), HandOffResult::NoAnswer);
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
// still dropped unread.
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
    const HandOffResult result = HandOffToOwner(dataFolder, *EncodeInstanceRequest({{"evil.example"}}), 5s);
    ::_exit(static_cast<int>(result));
  }
  int status = 0;
  ServeUntil(*owner, [&] { return ::waitpid(other, &status, WNOHANG) == other; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(HandOffResult::Refused));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace zelm
