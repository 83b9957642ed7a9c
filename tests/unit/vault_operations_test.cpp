// Unlocking, verifying, storing, removing and wiping logins, and the site
// key logins are stored under.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "vault/password_vault.h"
#include "vault/vault_site.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using namespace vaulttest;

// An unlocked vault in a fresh folder, with the given logins saved.
struct OpenVault {
  explicit OpenVault(std::vector<VaultEntry> logins = {})
      : path(folder.File("vault.bin")), vault(path, kFastIterations) {
    EXPECT_TRUE(vault.Unlock(u"master"));
    for (const VaultEntry& e : logins) EXPECT_TRUE(vault.StoreLogin(e.site, e.user, e.password));
    EXPECT_TRUE(vault.WriteVaultFile());
  }
  std::vector<VaultEntry> Reopened(std::u16string_view password = u"master") const {
    PasswordVault other(path, kFastIterations);
    EXPECT_TRUE(other.Unlock(password));
    return other.SnapshotLogins();
  }

  TempFolder folder;
  std::string path;
  PasswordVault vault;
};

TEST(VaultOperations, FirstUnlockCreatesTheFileAndOnlyThatPasswordOpensIt) {
  OpenVault open({{u"https://a.b", u"u", u"p"}});
  EXPECT_TRUE(open.vault.VaultFileExists());
  EXPECT_EQ(open.vault.iterations(), kFastIterations);

  PasswordVault other(open.path, kFastIterations);
  EXPECT_FALSE(other.Unlock(u"Master"));
  EXPECT_FALSE(other.unlocked());
  EXPECT_TRUE(other.Unlock(u"master"));
  EXPECT_EQ(other.SnapshotLogins(), open.vault.SnapshotLogins());
}

TEST(VaultOperations, UnlockRefusesEmptyPasswordsAndPathsWithoutCreatingAnything) {
  TempFolder folder;
  PasswordVault vault(folder.File("vault.bin"), kFastIterations);
  EXPECT_FALSE(vault.Unlock(u""));
  EXPECT_FALSE(vault.VaultFileExists());
  PasswordVault noPath("", kFastIterations);
  EXPECT_FALSE(noPath.Unlock(u"master"));
  EXPECT_FALSE(noPath.VaultFileExists());
}

TEST(VaultOperations, AFailedUnlockKeepsTheOpenVaultAsItWas) {
  OpenVault open({{u"https://a.b", u"u", u"p"}});
  const auto before = open.vault.SnapshotLogins();
  EXPECT_FALSE(open.vault.Unlock(u"wrong"));
  EXPECT_TRUE(open.vault.unlocked());
  EXPECT_EQ(open.vault.SnapshotLogins(), before);
  // Saves still work with the key kept from the first unlock.
  EXPECT_TRUE(open.vault.WriteVaultFile());
  EXPECT_EQ(open.Reopened(), before);
}

TEST(VaultOperations, AFolderAtThePathCountsAsAFileThatCannotBeOpened) {
  TempFolder folder;
  const std::string path = folder.File("vault.bin");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  PasswordVault vault(path, kFastIterations);
  EXPECT_TRUE(vault.VaultFileExists());
  EXPECT_FALSE(vault.Unlock(u"master"));
  EXPECT_FALSE(vault.VerifyMasterPassword(u"master"));
}

TEST(VaultOperations, VerifyChecksThePasswordAgainstTheFileWithoutTouchingMemory) {
  OpenVault open({{u"https://a.b", u"u", u"p"}});
  ASSERT_TRUE(open.vault.StoreLogin(u"https://a.b", u"unsaved", u"x"));
  EXPECT_TRUE(open.vault.VerifyMasterPassword(u"master"));
  EXPECT_FALSE(open.vault.VerifyMasterPassword(u"wrong"));
  EXPECT_FALSE(open.vault.VerifyMasterPassword(u""));
  EXPECT_EQ(open.vault.SnapshotLogins().size(), 2u);

  PasswordVault locked(open.path, kFastIterations);
  EXPECT_TRUE(locked.VerifyMasterPassword(u"master"));
  EXPECT_FALSE(locked.unlocked());
  std::remove(open.path.c_str());
  EXPECT_FALSE(locked.VerifyMasterPassword(u"master"));
}

TEST(VaultOperations, StoreReplacesTheSameSiteAndUserAndAppendsOthers) {
  OpenVault open;
  PasswordVault& v = open.vault;
  ASSERT_TRUE(v.StoreLogin(u"HTTPS://Example.COM/login?x", u"ana", u"one"));
  ASSERT_TRUE(v.StoreLogin(u"https://example.com", u"ana", u"two"));  // same login
  ASSERT_TRUE(v.StoreLogin(u"https://example.com", u"Ana", u"three"));  // case counts
  ASSERT_TRUE(v.StoreLogin(u"https://example.com", u"", u"four"));
  ASSERT_TRUE(v.StoreLogin(u"http://example.com", u"ana", u"five"));  // other scheme
  const std::vector<VaultEntry> expected = {
      {u"https://example.com", u"ana", u"two"},
      {u"https://example.com", u"Ana", u"three"},
      {u"https://example.com", u"", u"four"},
      {u"http://example.com", u"ana", u"five"},
  };
  EXPECT_EQ(v.SnapshotLogins(), expected);
  const std::vector<VaultEntry> forSite = {expected[0], expected[1], expected[2]};
  EXPECT_EQ(v.LoginsForSite(u"https://EXAMPLE.com/path"), forSite);
}

TEST(VaultOperations, ManyStoredLoginsKeepTheirOrderThroughGrowth) {
  OpenVault open;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(open.vault.StoreLogin(u"https://a.b", std::u16string(1, char16_t(u'A' + i)), u"p"));
  }
  const auto logins = open.vault.SnapshotLogins();
  ASSERT_EQ(logins.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(logins[i].user, std::u16string(1, char16_t(u'A' + i)));
}

TEST(VaultOperations, RemoveDropsEverySameSiteAndUserAndSaves) {
  // Two logins with one site and user cannot be stored here, but a file
  // written elsewhere may hold them; both go.
  TempFolder folder;
  const std::string path = folder.File("vault.bin");
  const std::vector<VaultEntry> written = {
      {u"https://a.b", u"ana", u"1"}, {u"https://a.b", u"bia", u"2"},
      {u"https://a.b", u"ana", u"3"}, {u"https://c.d", u"ana", u"4"}};
  WriteVaultWith(path, u"master", written);
  PasswordVault vault(path, kFastIterations);
  ASSERT_TRUE(vault.Unlock(u"master"));

  EXPECT_TRUE(vault.RemoveLogins(u"HTTPS://A.B/", u"ana"));
  const std::vector<VaultEntry> expected = {written[1], written[3]};
  EXPECT_EQ(vault.SnapshotLogins(), expected);
  PasswordVault reopened(path, kFastIterations);
  ASSERT_TRUE(reopened.Unlock(u"master"));
  EXPECT_EQ(reopened.SnapshotLogins(), expected);

  EXPECT_TRUE(vault.RemoveLogins(u"https://a.b", u"BIA"));  // user names are compared exactly
  EXPECT_EQ(vault.SnapshotLogins(), expected);
}

TEST(VaultOperations, RemoveDoesNothingWhileLocked) {
  OpenVault open({{u"https://a.b", u"ana", u"1"}});
  PasswordVault locked(open.path, kFastIterations);
  EXPECT_EQ(locked.RemoveLogins(u"https://a.b", u"ana").failure, VaultFailure::Locked);
  EXPECT_EQ(open.Reopened().size(), 1u);
}

TEST(VaultOperations, WipeLocksAndForgetsEverything) {
  OpenVault open({{u"https://a.b", u"ana", u"1"}});
  open.vault.WipeVault();
  EXPECT_FALSE(open.vault.unlocked());
  EXPECT_EQ(open.vault.iterations(), 0u);
  EXPECT_TRUE(open.vault.SnapshotLogins().empty());
  EXPECT_TRUE(open.vault.LoginsForSite(u"https://a.b").empty());
  EXPECT_FALSE(open.vault.StoreLogin(u"https://a.b", u"x", u"y"));
  EXPECT_FALSE(open.vault.WriteVaultFile());
  EXPECT_EQ(open.Reopened().size(), 1u);
}

TEST(VaultOperations, UnlockAfterTheFileWasDeletedCreatesANewEmptyVault) {
  OpenVault open({{u"https://a.b", u"ana", u"1"}});
  ASSERT_EQ(std::remove(open.path.c_str()), 0);
  ASSERT_TRUE(open.vault.Unlock(u"new master"));
  EXPECT_TRUE(open.vault.SnapshotLogins().empty());
  EXPECT_TRUE(open.Reopened(u"new master").empty());
}

TEST(VaultSite, NormalizeKeepsSchemeHostAndPortInLowerCase) {
  const struct {
    const char* name;
    std::u16string address;
    std::u16string site;
  } cases[] = {
      {"origin_with_port_and_path", u"HTTPS://Example.COM:8443/Login/Page", u"https://example.com:8443"},
      {"plain_origin", u"https://example.com", u"https://example.com"},
      {"no_scheme_with_path", u"Example.COM/path/x", u"example.com"},
      {"no_slash_after_host_keeps_query", u"HTTPS://A.B?Q=1#F", u"https://a.b?q=1#f"},
      {"non_ascii_keeps_case", u"https://\u00c9T\u00c9.example/x", u"https://\u00c9t\u00c9.example"},
      {"scheme_only", u"file:///home/x", u"file://"},
      {"two_characters", u"A/", u"a"},
      {"empty", u"", u""},
      {"leading_slash", u"/path", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NormalizeSite(c.address), c.site);
  }
}

TEST(VaultSite, OnlyRealOriginsAreSites) {
  const struct {
    const char* site;
    bool origin;
  } cases[] = {
      {"https://example.com", true},
      {"http://localhost:8080", true},
      {"null", false},
      {"file://", false},
      {"https://", false},
      {"https://:443", false},
      {"://host", false},
      {"", false},
      {"example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    const std::string s = c.site;
    EXPECT_EQ(IsOriginSite(std::u16string(s.begin(), s.end())), c.origin);
  }
}

}  // namespace
}  // namespace zelm
