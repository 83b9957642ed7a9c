#include "vault/vault_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "base/utf.h"
#include "vault/vault_text.h"

namespace zelm {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// A context keyed for AES-256-GCM with a 12-byte nonce, for encryption or
// decryption.
CipherContext StartGcm(const VaultKey& key, const VaultNonce& nonce, bool encrypt) {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kVaultNonceSize), nullptr) != 1 ||
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypt) != 1) {
    return nullptr;
  }
  return ctx;
}

// Runs the whole input through the context; GCM is a stream mode, so the
// output has the input's length and Final adds nothing.
bool RunGcm(EVP_CIPHER_CTX* ctx, std::string_view in, std::string& out) {
  if (in.size() > std::size_t(INT_MAX)) return false;
  out.assign(in.size(), '\0');
  int written = 0;
  if (!in.empty() &&
      (EVP_CipherUpdate(ctx, Bytes(out), &written, Bytes(in), int(in.size())) != 1 ||
       std::size_t(written) != in.size())) {
    return false;
  }
  int tail = 0;
  unsigned char unused[16];
  return EVP_CipherFinal_ex(ctx, unused, &tail) == 1 && tail == 0;
}

}  // namespace

void PrepareVaultCrypto() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

bool RandomBytes(std::span<std::uint8_t> out) {
  return out.size() <= std::size_t(INT_MAX) && RAND_bytes(out.data(), int(out.size())) == 1;
}

void WipeBytes(std::span<std::uint8_t> bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

bool DeriveVaultKey(std::u16string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations, VaultKey& key) {
  if (iterations == 0 || iterations > std::uint32_t(INT_MAX) || salt.size() > std::size_t(INT_MAX)) {
    WipeBytes(key);
    return false;
  }
  std::string utf8;
  utf8.reserve(Utf8Length(password, UtfRule::Strict));
  AppendUtf8(password, utf8, UtfRule::Strict);
  const bool ok = utf8.size() <= std::size_t(INT_MAX) &&
                  PKCS5_PBKDF2_HMAC(utf8.data(), int(utf8.size()), salt.data(), int(salt.size()),
                                    int(iterations), EVP_sha256(), int(key.size()),
                                    key.data()) == 1;
  WipeString(utf8);
  if (!ok) WipeBytes(key);
  return ok;
}

bool SealWithNonce(const VaultKey& key, const VaultNonce& nonce, std::string_view plaintext,
                   SealedPayload& out) {
  CipherContext ctx = StartGcm(key, nonce, true);
  if (!ctx || !RunGcm(ctx.get(), plaintext, out.ciphertext) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kVaultTagSize), out.tag.data()) != 1) {
    return false;
  }
  out.nonce = nonce;
  return true;
}

bool EncryptVaultPayload(const VaultKey& key, std::string_view plaintext, SealedPayload& out) {
  VaultNonce nonce{};
  return RandomBytes(nonce) && SealWithNonce(key, nonce, plaintext, out);
}

bool DecryptVaultPayload(const VaultKey& key, const VaultNonce& nonce, const VaultTag& tag,
                         std::string_view ciphertext, std::string& plaintext) {
  CipherContext ctx = StartGcm(key, nonce, false);
  if (!ctx) return false;
  // OpenSSL wants a writable tag buffer for the check.
  VaultTag expected = tag;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kVaultTagSize), expected.data()) != 1) {
    return false;
  }
  std::string out;
  if (!RunGcm(ctx.get(), ciphertext, out)) {
    // The bytes were decrypted before the tag was checked: they are either
    // forged or someone else's secrets, and in both cases must not linger.
    WipeString(out);
    return false;
  }
  WipeString(plaintext);
  plaintext = std::move(out);
  WipeString(out);  // a short text is copied, not moved, and stays behind
  return true;
}

}  // namespace zelm
