// The vault file as written by an independent tool (the fixtures), the
// header checks that come before any key derivation, damage anywhere in
// the file, and the plaintext login list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "vault/login_list.h"
#include "vault/password_vault.h"
#include "vault/vault_file.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using namespace vaulttest;

std::string U32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  return out;
}

// A header with the given magic, version and count, followed by zeros for
// salt, nonce and tag and a 4-byte ciphertext.
std::string Header(std::string_view magic, std::uint32_t version, std::uint32_t iterations) {
  return std::string(magic) + U32(version) + U32(iterations) + std::string(44, '\0') + "ciph";
}

// Opens a copy of a fixture at `path` with the fixture password.
bool UnlockCopy(const TempFolder& folder, std::string_view bytes) {
  const std::string path = folder.File("vault.bin");
  WriteText(path, std::string(bytes));
  PasswordVault vault(path, kFastIterations);
  const bool ok = static_cast<bool>(vault.Unlock(kFixturePassword));
  EXPECT_EQ(vault.unlocked(), ok);
  return ok;
}

TEST(VaultFile, OpensTheFixtureMadeByAnIndependentWriter) {
  PasswordVault vault(FixturePath("three_logins.bin"));
  ASSERT_TRUE(vault.VaultFileExists());
  ASSERT_TRUE(vault.Unlock(kFixturePassword));
  EXPECT_EQ(vault.iterations(), 100000u);
  const std::vector<VaultEntry> expected = {
      {u"https://example.com", u"alice", u"s3cret"},
      {u"https://example.com", u"", u"no user \"quoted\" \\ tab\there"},
      {u"https://mail.example.org:8443", u"jos\u00e9", u"p\u00e4ssw\u00f6rd \U0001F600\U0001F511"},
  };
  EXPECT_EQ(vault.SnapshotLogins(), expected);
}

TEST(VaultFile, FixturesWithDamagedContentAreRefusedAndOthersAccepted) {
  const struct {
    const char* file;
    VaultFailure failure;
    std::size_t logins;
  } cases[] = {
      {"empty.bin", VaultFailure::None, 0},
      {"iterations_10000.bin", VaultFailure::None, 1},
      {"trailing_bytes.bin", VaultFailure::None, 1},
      {"invalid_utf8.bin", VaultFailure::None, 1},
      {"iterations_9999.bin", VaultFailure::IterationsOutOfRange, 0},
      {"iterations_above_ceiling.bin", VaultFailure::IterationsOutOfRange, 0},
      {"truncated_string.bin", VaultFailure::WrongPasswordOrDamaged, 0},
      {"truncated_length.bin", VaultFailure::WrongPasswordOrDamaged, 0},
      {"too_many_logins.bin", VaultFailure::WrongPasswordOrDamaged, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PasswordVault vault(FixturePath(c.file));
    ASSERT_TRUE(vault.VaultFileExists());
    EXPECT_EQ(vault.Unlock(kFixturePassword).failure, c.failure);
    EXPECT_EQ(vault.unlocked(), c.failure == VaultFailure::None);
    EXPECT_EQ(vault.SnapshotLogins().size(), c.logins);
  }
}

TEST(VaultFile, InvalidUtf8InTheFileBecomesReplacementCharacters) {
  PasswordVault vault(FixturePath("invalid_utf8.bin"));
  ASSERT_TRUE(vault.VaultFileExists());
  ASSERT_TRUE(vault.Unlock(kFixturePassword));
  const std::u16string r(1, char16_t(0xFFFD));
  const std::vector<VaultEntry> expected = {
      {u"https://example.com", u"a" + r + u"b", r + r + u"|" + r + r + r + u"|" + r}};
  EXPECT_EQ(vault.SnapshotLogins(), expected);
}

// Magic, version and count are checked on the bytes alone, so a refused
// header never costs a key derivation.
TEST(VaultFile, HeaderChecksComeBeforeAnyCryptography) {
  const struct {
    const char* name;
    std::string bytes;
    VaultFailure failure;
  } cases[] = {
      {"minimum_count", Header("ZELMVLT1", 1, 10000), VaultFailure::None},
      {"program_count", Header("ZELMVLT1", 1, 100000), VaultFailure::None},
      {"ceiling", Header("ZELMVLT1", 1, 10000000), VaultFailure::None},
      {"one_below_minimum", Header("ZELMVLT1", 1, 9999), VaultFailure::IterationsOutOfRange},
      {"zero_count", Header("ZELMVLT1", 1, 0), VaultFailure::IterationsOutOfRange},
      {"above_ceiling", Header("ZELMVLT1", 1, 10000001), VaultFailure::IterationsOutOfRange},
      {"largest_count", Header("ZELMVLT1", 1, 0xFFFFFFFF), VaultFailure::IterationsOutOfRange},
      {"version_0", Header("ZELMVLT1", 0, 100000), VaultFailure::UnsupportedVersion},
      {"version_2", Header("ZELMVLT1", 2, 100000), VaultFailure::UnsupportedVersion},
      {"other_magic", Header("ZELMVLT2", 1, 100000), VaultFailure::NotAVault},
      {"lower_case_magic", Header("zelmvlt1", 1, 100000), VaultFailure::NotAVault},
      {"header_only", Header("ZELMVLT1", 1, 100000).substr(0, 60), VaultFailure::None},
      {"one_byte_short", Header("ZELMVLT1", 1, 100000).substr(0, 59), VaultFailure::NotAVault},
      {"empty", "", VaultFailure::NotAVault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VaultFileContents file;
    EXPECT_EQ(ParseVaultFile(c.bytes, file).failure, c.failure);
  }
}

// What is at the path decides before any byte is parsed: a link, a FIFO
// (which must not block), a folder, and the size limit just under and
// just over 64 MB (sparse files, so they cost no disk).
TEST(VaultFile, OnlyARegularFileWithinTheSizeLimitIsRead) {
  TempFolder folder;
  const std::string real = folder.File("real.bin");
  WriteText(real, FixtureBytes("iterations_10000.bin"));
  const std::string link = folder.File("link.bin");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  const std::string fifo = folder.File("fifo.bin");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dir = folder.File("dir.bin");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  auto sparse = [&folder](const char* name, off_t size) {
    const std::string path = folder.File(name);
    WriteText(path, FixtureBytes("iterations_10000.bin"));
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  };
  const struct {
    const char* name;
    std::string path;
    VaultFailure failure;
  } cases[] = {
      {"regular", real, VaultFailure::None},
      {"symbolic link", link, VaultFailure::NotRegularFile},
      {"fifo", fifo, VaultFailure::NotRegularFile},
      {"folder", dir, VaultFailure::NotRegularFile},
      {"missing", folder.File("missing.bin"), VaultFailure::Unreadable},
      {"exactly the limit", sparse("limit.bin", kMaxVaultFileBytes), VaultFailure::None},
      {"one byte over", sparse("over.bin", kMaxVaultFileBytes + 1), VaultFailure::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VaultFileContents file;
    EXPECT_EQ(ReadVaultFile(c.path, file).failure, c.failure);
  }
  // The limit file reads whole; its tag no longer matches what follows.
  PasswordVault atLimit(folder.File("limit.bin"), kFastIterations);
  EXPECT_EQ(atLimit.Unlock(kFixturePassword).failure, VaultFailure::WrongPasswordOrDamaged);
  PasswordVault fromFifo(fifo, kFastIterations);
  EXPECT_EQ(fromFifo.Unlock(kFixturePassword).failure, VaultFailure::NotRegularFile);
}

TEST(VaultFile, SplitsAndComposesAtTheDocumentedOffsets) {
  const std::string bytes = FixtureBytes("three_logins.bin");
  VaultFileContents file;
  ASSERT_TRUE(ParseVaultFile(bytes, file));
  EXPECT_EQ(file.iterations, 100000u);
  EXPECT_EQ(ToHex(file.salt), ToHex(bytes.substr(16, 16)));
  EXPECT_EQ(ToHex(file.payload.nonce), ToHex(bytes.substr(32, 12)));
  EXPECT_EQ(ToHex(file.payload.tag), ToHex(bytes.substr(44, 16)));
  EXPECT_EQ(file.payload.ciphertext, bytes.substr(60));
  EXPECT_EQ(ComposeVaultFile(file), bytes);
}

// A real count, flipped, can land below the minimum or above the ceiling
// (refused as a header) or on another valid count (another key, so the tag
// check fails); every other byte is refused by the tag.
TEST(VaultFile, FlippingABitAnywhereIsRefused) {
  TempFolder folder;
  const std::string original = FixtureBytes("iterations_10000.bin");
  ASSERT_TRUE(UnlockCopy(folder, original));
  for (std::size_t offset = 0; offset < original.size(); ++offset) {
    SCOPED_TRACE("byte " + std::to_string(offset));
    std::string damaged = original;
    damaged[offset] ^= 0x01;
    VaultFileContents file;
    // 10000 is 10 27 00 00: byte 13 drops the count to 9744, byte 15
    // raises it above ten million.
    const bool headerRefused = offset < 12 || offset == 13 || offset == 15;
    EXPECT_EQ(static_cast<bool>(ParseVaultFile(damaged, file)), !headerRefused);
    EXPECT_FALSE(UnlockCopy(folder, damaged));
  }
}

TEST(VaultLogins, SerializesToTheDocumentedBytes) {
  const std::vector<VaultEntry> logins = {{u"https://a.b", u"", u"\U0001F511"},
                                          {u"x", u"\u00e9", u"p"}};
  std::string plaintext;
  ASSERT_TRUE(SerializeLogins(logins, plaintext));
  const std::string expected = U32(2) + U32(11) + "https://a.b" + U32(0) + U32(4) +
                               "\xf0\x9f\x94\x91" + U32(1) + "x" + U32(2) + "\xc3\xa9" + U32(1) +
                               "p";
  EXPECT_EQ(ToHex(plaintext), ToHex(expected));

  std::string empty;
  ASSERT_TRUE(SerializeLogins({}, empty));
  EXPECT_EQ(empty, std::string(4, '\0'));
}

TEST(VaultLogins, ParseAcceptsWhatFitsAndRefusesWhatRunsPastTheEnd) {
  const std::string one = U32(1) + U32(1) + "s" + U32(1) + "u" + U32(1) + "p";
  const struct {
    const char* name;
    std::string plaintext;
    bool accepted;
    std::size_t count;
  } cases[] = {
      {"empty_vault", U32(0), true, 0},
      {"three_bytes", std::string(3, '\0'), false, 0},
      {"one_login", one, true, 1},
      {"trailing_bytes_ignored", one + "junk", true, 1},
      {"empty_strings", U32(1) + U32(0) + U32(0) + U32(0), true, 1},
      {"password_bytes_cut", one.substr(0, one.size() - 1), false, 0},
      {"password_length_cut", U32(1) + U32(1) + "s" + U32(1) + "u" + "\x01\x00", false, 0},
      {"count_larger_than_list", U32(2) + one.substr(4), false, 0},
      {"length_near_4gib", U32(1) + U32(0xFFFFFFFF) + "s", false, 0},
      {"count_at_limit", U32(50000) + std::string(50000 * 12, '\0'), true, 50000},
      {"count_above_limit", U32(50001) + std::string(50001 * 12, '\0'), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VaultEntry> logins = {{u"kept", u"on", u"failure"}};
    EXPECT_EQ(ParseLogins(c.plaintext, logins), c.accepted);
    EXPECT_EQ(logins.size(), c.accepted ? c.count : 1u);
  }
}

TEST(VaultLogins, RoundTripKeepsEmptyUsersAndCharactersOutsideTheBmp) {
  const std::vector<VaultEntry> logins = {{u"https://a.b", u"", u"\U0001F600x\U0001F511"},
                                          {u"https://a.b", u"\u00e9\u20ac", u""}};
  std::string plaintext;
  ASSERT_TRUE(SerializeLogins(logins, plaintext));
  std::vector<VaultEntry> back;
  ASSERT_TRUE(ParseLogins(plaintext, back));
  EXPECT_EQ(back, logins);
}

// The reader refuses a list longer than the limit, so the writer must
// never produce one: that file could not be opened again.
TEST(VaultLogins, SerializeRefusesMoreLoginsThanTheReaderAccepts) {
  std::vector<VaultEntry> logins(kMaxVaultLogins + 1);
  std::string plaintext = "untouched";
  EXPECT_FALSE(SerializeLogins(logins, plaintext));
  EXPECT_EQ(plaintext, "untouched");
}

TEST(VaultFileWrite, NewVaultIsSixtyFourBytesAndCarriesTheProgramsCount) {
  TempFolder folder;
  const std::string path = folder.File("data/vault.bin");
  PasswordVault vault(path);
  ASSERT_TRUE(vault.Unlock(u"master"));
  const std::string bytes = ReadText(path);
  EXPECT_EQ(bytes.size(), 64u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("ZELMVLT1") + U32(1) + U32(100000));
}

TEST(VaultFileWrite, TwoSavesGiveANewNonceAndKeepTheSalt) {
  TempFolder folder;
  const std::string path = folder.File("vault.bin");
  PasswordVault vault(path, kFastIterations);
  ASSERT_TRUE(vault.Unlock(u"master"));
  ASSERT_TRUE(vault.StoreLogin(u"https://a.b", u"u", u"p"));
  ASSERT_TRUE(vault.WriteVaultFile());
  const VaultFileContents first = ParsedFile(path);
  ASSERT_TRUE(vault.WriteVaultFile());
  const VaultFileContents second = ParsedFile(path);
  EXPECT_EQ(first.salt, second.salt);
  EXPECT_EQ(first.iterations, second.iterations);
  EXPECT_NE(first.payload.nonce, second.payload.nonce);
  EXPECT_NE(first.payload.tag, second.payload.tag);
  EXPECT_NE(first.payload.ciphertext, second.payload.ciphertext);
}

// A file made elsewhere with another count keeps it: the key in memory was
// derived with that count, and writing any other would lock the owner out.
TEST(VaultFileWrite, SavingKeepsTheCountTheFileWasOpenedWith) {
  TempFolder folder;
  const std::string path = folder.File("vault.bin");
  WriteText(path, FixtureBytes("iterations_10000.bin"));
  {
    PasswordVault vault(path);
    ASSERT_TRUE(vault.Unlock(kFixturePassword));
    ASSERT_TRUE(vault.StoreLogin(u"https://new.example", u"bob", u"pw"));
    ASSERT_TRUE(vault.WriteVaultFile());
  }
  EXPECT_EQ(ParsedFile(path).iterations, 10000u);
  PasswordVault reopened(path);
  ASSERT_TRUE(reopened.Unlock(kFixturePassword));
  EXPECT_EQ(reopened.SnapshotLogins().size(), 2u);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(VaultFileWrite, TheFileIsPrivateToTheUserWhateverWasThereBefore) {
  TempFolder folder;
  const std::string path = folder.File("new/vault.bin");
  PasswordVault created(path, kFastIterations);
  ASSERT_TRUE(created.Unlock(u"master"));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(folder.File("new")), 0700u);

  // An older file readable by others, and a temporary file an interrupted
  // save left behind with the same mode.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  WriteText(path + ".tmp", "stale");
  ASSERT_EQ(::chmod((path + ".tmp").c_str(), 0644), 0);
  ASSERT_TRUE(created.WriteVaultFile());
  EXPECT_EQ(ModeOf(path), 0600u);
}

// Fails the rename that would put the new file in place.
class RenameFails : public FileSystem {
 public:
  bool Rename(const std::string&, const std::string&) override { return false; }
};

TEST(VaultFileWrite, AFailedSaveKeepsThePreviousFileAndAFailedCreationKeepsTheVaultInMemoryOnly) {
  TempFolder folder;
  const std::string path = folder.File("vault.bin");
  {
    PasswordVault vault(path, kFastIterations);
    ASSERT_TRUE(vault.Unlock(u"master"));
  }
  const std::string before = ReadText(path);
  RenameFails failing;
  PasswordVault vault(path, kFastIterations, failing);
  ASSERT_TRUE(vault.Unlock(u"master"));
  ASSERT_TRUE(vault.StoreLogin(u"https://a.b", u"u", u"p"));
  EXPECT_EQ(vault.WriteVaultFile().failure, VaultFailure::WriteFailed);
  EXPECT_EQ(ReadText(path), before);
  EXPECT_TRUE(vault.HasUnsavedChanges());

  // The login the user is saving must not be lost to a full disk: the new
  // vault stays open, and nothing is on the disk yet.
  const std::string other = folder.File("other.bin");
  PasswordVault fresh(other, kFastIterations, failing);
  EXPECT_EQ(fresh.Unlock(u"master").failure, VaultFailure::WriteFailed);
  EXPECT_TRUE(fresh.unlocked());
  EXPECT_TRUE(fresh.HasUnsavedChanges());
  EXPECT_NE(::access(other.c_str(), F_OK), 0);
  EXPECT_NE(::access((other + ".tmp").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace zelm
