// Key derivation and authenticated encryption against published vectors,
// and the UTF-8 conversions the derivation and the file depend on.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "vault/vault_crypto.h"
#include "vault/vault_text.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using vaulttest::FromHex;
using vaulttest::ToHex;

// Views the characters without copying, so the text must outlive the span. A literal passed in
// loses its terminating zero, which therefore never reaches the salt.
std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A wrong length fails the test but does not stop it. The copy takes the shorter of the two sizes,
// so it can't run past the array, and bytes not covered stay zero.
template <typename Array>
Array ArrayFromHex(std::string_view hex) {
  Array out{};
  const std::string bytes = FromHex(hex);
  EXPECT_EQ(bytes.size(), out.size());
  std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
  return out;
}

// PBKDF2-HMAC-SHA256 from RFC 7914 section 11 (dkLen 64: the vault's
// 32-byte key is the first block), and two more computed independently
// with Python's hashlib for what the RFC does not cover: a password
// outside ASCII and the plane above the BMP, and an unpaired surrogate,
// which becomes U+FFFD before hashing.
TEST(VaultCrypto, DeriveVaultKeyMatchesKnownAnswers) {
  const struct {
    const char* name;
    std::u16string password;
    const char* salt;
    std::uint32_t iterations;
    const char* key;
  } cases[] = {
      {"rfc7914_c1", u"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
      {"rfc7914_c80000", u"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
      {"utf8_outside_bmp", u"p\u00e4ssw\u00f6rd\U0001F600", "salt", 1,
       "19d6f39be6bdf6958d0f604c728010eb601ec1c17cbe37fc52ef88e721452866"},
      {"unpaired_surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "salt", 1,
       "76d635a14d4c88e463e5fbeea1dfd2916cc0419a1535041c60d9ed6fdb28844b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VaultKey key{};
    ASSERT_TRUE(DeriveVaultKey(c.password, AsBytes(c.salt), c.iterations, key));
    EXPECT_EQ(ToHex(key), c.key);
  }
}

// The key is filled beforehand so that a refusal which merely left it alone would show. A caller
// that ignores the result is left with zeros, not with an earlier key.
TEST(VaultCrypto, DeriveVaultKeyRefusesZeroIterationsAndClearsTheKey) {
  VaultKey key;
  key.fill(0xAB);
  EXPECT_FALSE(DeriveVaultKey(u"pw", AsBytes("salt"), 0, key));
  EXPECT_EQ(key, VaultKey{});
}

// McGrew and Viega, "The Galois/Counter Mode of Operation", test cases 13
// to 15 (256-bit keys, no associated data; case 16 needs associated data,
// which the vault never uses).
TEST(VaultCrypto, GcmMatchesPublishedTestCasesBothWays) {
  const struct {
    const char* name;
    const char* key;
    const char* nonce;
    const char* plaintext;
    const char* ciphertext;
    const char* tag;
  } cases[] = {
      {"tc13_empty", "0000000000000000000000000000000000000000000000000000000000000000",
       "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
      {"tc14_one_block", "0000000000000000000000000000000000000000000000000000000000000000",
       "000000000000000000000000", "00000000000000000000000000000000",
       "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
      {"tc15_four_blocks", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
       "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
       "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
       "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
       "b094dac5d93471bdec1a502270e3cc6c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = ArrayFromHex<VaultKey>(c.key);
    const auto nonce = ArrayFromHex<VaultNonce>(c.nonce);
    SealedPayload sealed;
    // The published cases fix the nonce, so they need the variant that takes one;
    // EncryptVaultPayload picks its own. An empty plaintext gives an empty ciphertext but still a
    // full tag.
    ASSERT_TRUE(SealWithNonce(key, nonce, FromHex(c.plaintext), sealed));
    EXPECT_EQ(ToHex(sealed.ciphertext), c.ciphertext);
    EXPECT_EQ(ToHex(sealed.tag), c.tag);

    std::string opened;
    ASSERT_TRUE(DecryptVaultPayload(key, nonce, ArrayFromHex<VaultTag>(c.tag),
                                    FromHex(c.ciphertext), opened));
    EXPECT_EQ(ToHex(opened), c.plaintext);
  }
}

// One flipped bit in the key or in the tag is enough for a refusal. The output string keeps its
// earlier text then, so a caller never sees unverified plaintext, and must look at the result to
// know whether the string is new.
TEST(VaultCrypto, DecryptRefusesAWrongKeyOrTagAndLeavesNoPlaintext) {
  const auto key = ArrayFromHex<VaultKey>(
      "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
  SealedPayload sealed;
  ASSERT_TRUE(EncryptVaultPayload(key, "the login list", sealed));

  VaultKey otherKey = key;
  otherKey[31] ^= 1;
  VaultTag otherTag = sealed.tag;
  otherTag[0] ^= 1;
  std::string plaintext = "previous";
  EXPECT_FALSE(DecryptVaultPayload(otherKey, sealed.nonce, sealed.tag, sealed.ciphertext, plaintext));
  EXPECT_FALSE(DecryptVaultPayload(key, sealed.nonce, otherTag, sealed.ciphertext, plaintext));
  EXPECT_EQ(plaintext, "previous");
  // The untouched inputs still open, which ties both refusals above to the flipped bits.
  ASSERT_TRUE(DecryptVaultPayload(key, sealed.nonce, sealed.tag, sealed.ciphertext, plaintext));
  EXPECT_EQ(plaintext, "the login list");
}

// GCM turns key and nonce into a key stream and XORs it with the text. Repeating a nonce under one
// key would expose the XOR of two plaintexts and weaken the tag, so two saves of the same text
// must differ. The ciphertext is as long as the text, 9 bytes here; nonce and tag are kept apart.
TEST(VaultCrypto, EveryEncryptionDrawsAFreshNonce) {
  const VaultKey key{};
  SealedPayload a, b;
  ASSERT_TRUE(EncryptVaultPayload(key, "same text", a));
  ASSERT_TRUE(EncryptVaultPayload(key, "same text", b));
  EXPECT_NE(a.nonce, b.nonce);
  EXPECT_NE(a.ciphertext, b.ciphertext);
  EXPECT_EQ(a.ciphertext.size(), 9u);
}

// A high surrogate without its partner uses up only itself: D83D followed by x gives EF BF BD and
// then the x, 4 bytes in all. In a reversed pair neither half has a partner in the right place, so
// it gives two replacements, 6 bytes.
TEST(VaultText, EncodesUtf16AsUtf8ReplacingUnpairedSurrogates) {
  const struct {
    const char* name;
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {"ascii", u"abc", "abc"},
      {"two_and_three_bytes", u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
      {"pair_becomes_four_bytes", u"\U0001F511", "\xf0\x9f\x94\x91"},
      {"lone_high", std::u16string(1, char16_t(0xD83D)) + u"x", "\xef\xbf\xbdx"},
      {"lone_low", std::u16string(1, char16_t(0xDC00)), "\xef\xbf\xbd"},
      {"reversed_pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
       "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendUtf8(c.text, out, UtfRule::Strict);
    EXPECT_EQ(ToHex(out), ToHex(c.utf8));
    // The length computed in advance must agree with the bytes written, replacements included.
    EXPECT_EQ(Utf8Length(c.text, UtfRule::Strict), c.utf8.size());
  }
}

TEST(VaultText, DecodesUtf8ReplacingEachMaximalInvalidPart) {
  const std::u16string r(1, char16_t(0xFFFD));
  // One U+FFFD stands for the longest prefix that could still have become a character. F0 9F 98 is
  // such a prefix and gives one; E0 may not be followed by 80, so E0 80 AF gives three. Some
  // literals are split in two because a hex escape would otherwise take in the following letter.
  const struct {
    const char* name;
    std::string utf8;
    std::u16string text;
  } cases[] = {
      {"empty", "", u""},
      {"valid_mix", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91", u"a\u00e9\u20ac\U0001F511"},
      {"stray_continuation", "a\x80" "b", u"a" + r + u"b"},
      {"overlong_slash", "\xc0\xaf", r + r},
      {"overlong_three_bytes", "\xe0\x80\xaf", r + r + r},
      {"encoded_surrogate", "\xed\xa0\x80", r + r + r},
      {"above_u10ffff", "\xf4\x90\x80\x80", r + r + r + r},
      {"cut_short_at_end", "x\xf0\x9f\x98", u"x" + r},
      {"cut_short_before_ascii", "\xe2\x82" "a", r + u"a"},
      {"invalid_lead_bytes", "\xf5\xff", r + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoding replaces what the string held, whereas AppendUtf8 adds to it; the empty case would
    // reveal leftovers.
    std::u16string out = u"old contents";
    DecodeUtf8(c.utf8, out);
    EXPECT_EQ(out, c.text);
  }
}

// Forty characters are too many for the string's internal buffer in the common standard libraries,
// so they live on the heap. Shrinking to 3 leaves old characters beyond the end, which a wipe
// limited to size() would miss.
TEST(VaultText, WipeStringZeroesTheWholeBufferIncludingSpareCapacity) {
  std::u16string secret(40, u's');
  secret.resize(3);  // keeps the capacity and the old characters behind it
  const char16_t* buffer = secret.data();
  const std::size_t capacity = secret.capacity();
  WipeString(secret);
  EXPECT_TRUE(secret.empty());
  // Must hold before the loop: had the string released its buffer, the pointer would dangle and
  // the reads below would be invalid.
  ASSERT_EQ(secret.data(), buffer);
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

}  // namespace
}  // namespace zelm
