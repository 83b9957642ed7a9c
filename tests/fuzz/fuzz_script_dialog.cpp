// Arbitrary UTF-16 from a page as a script dialog's origin and message:
// the dialog never crashes, its text stays within the limit and never ends
// in half a character, and its caption always names something.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the kind and where the origin ends; the rest is
  // read as UTF-16 units.
  const auto kind = static_cast<zelm::ScriptDialogKind>(data[0] % 4);
  std::u16string units;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::size_t split = units.empty() ? 0 : data[0] % (units.size() + 1);
  const zelm::ScriptDialog dialog{kind, units.substr(0, split), units.substr(split), units.substr(split)};
  const zelm::PageDialogRequest request = zelm::ScriptDialogRequest(dialog);

  if (request.text.size() > zelm::kScriptDialogTextLimit + 1) std::abort();
  if (request.caption.empty() || request.acceptLabel.empty()) std::abort();
  if (dialog.message.size() > zelm::kScriptDialogTextLimit && kind != zelm::ScriptDialogKind::LeavePage) {
    if (request.text.back() != u'\u2026') std::abort();
    // What was kept is the message's start, and the cut never parts a
    // surrogate pair the message had.
    const std::size_t kept = request.text.size() - 1;
    if (request.text.compare(0, kept, dialog.message, 0, kept) != 0) std::abort();
    const char16_t before = dialog.message[kept - 1], after = dialog.message[kept];
    if (before >= 0xD800 && before <= 0xDBFF && after >= 0xDC00 && after <= 0xDFFF) std::abort();
  }
  if ((kind == zelm::ScriptDialogKind::Prompt) != request.input.has_value()) std::abort();
  return 0;
}
