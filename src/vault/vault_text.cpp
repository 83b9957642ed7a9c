#include "vault/vault_text.h"

#include <openssl/crypto.h>

#include "base/utf.h"

namespace zelm {
namespace {

template <typename String>
void Wipe(String& text) {
  // Growing into the spare capacity never reallocates, so the zeroing
  // reaches bytes an earlier, longer value left behind.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size() * sizeof(typename String::value_type));
  text.clear();
}

}  // namespace

void DecodeUtf8(std::string_view bytes, std::u16string& out) {
  WipeString(out);
  // Never more UTF-16 units than bytes, so this is the only allocation.
  out.reserve(bytes.size());
  AppendUtf16(bytes, out, UtfRule::Strict);
}

void WipeString(std::string& text) { Wipe(text); }
void WipeString(std::u16string& text) { Wipe(text); }

}  // namespace zelm
