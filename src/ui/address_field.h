// The address field of the sidebar and of the tab bar: the shown tab's
// address with its host set apart from the rest, the "Não seguro" mark of a
// page that is not private to its site, and a tooltip with the whole
// address. A click on it opens the command bar on that address.
#pragma once

#include <string>
#include <string_view>

#include "ui/chrome_frame.h"

namespace zelm {

// An address in three runs: what comes before the host (the scheme and any
// user part, which a page can use to pose as another site), the host the
// page really comes from, and the path, query and fragment after it. Text
// with no "://" is all host.
struct AddressParts {
  std::u16string_view before;
  std::u16string_view host;
  std::u16string_view after;
};
AddressParts SplitAddress(std::u16string_view url);

enum class AddressStyle {
  Host,     // only the host, as the sidebar shows it at rest
  Full,     // the whole address, the host emphasised
  Centred,  // the bar's placeholder is centred; an address is shown whole
};

// Registers the field and draws it in `box`; the text is inset by `inset`.
void DrawAddressField(const ChromeFrame& f, const RectF& box, float radius, float inset, AddressStyle style);

// The tooltip of the field: the whole address and why it is not secure,
// then what the field does.
std::u16string AddressTooltip(const ChromeFrame& f);

}  // namespace zelm
