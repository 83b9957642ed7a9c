// The card the browser asks a page's question with: a site's permission
// request (a small card at the top of the page) or an untrusted
// certificate (a warning over the whole page). The front end draws it
// through PaintPromptCard and sends clicks back through PromptButtonAt;
// everything it says and where it goes is decided here.
#pragma once

#include <string>
#include <vector>

#include "app/shell_ports.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

enum class PromptButton { None, Refuse, Accept };

struct PromptCard {
  bool warning = false;  // a certificate warning: the whole page area
  Rect rect;             // window coordinates
  std::u16string title;
  std::vector<std::u16string> lines;
  std::u16string refuseLabel;  // "Bloquear" / "Voltar"
  std::u16string acceptLabel;  // empty: there is nothing to accept
  Rect refuse, accept;         // card coordinates; empty when not shown
  bool operator==(const PromptCard&) const = default;
};

inline constexpr int kPermissionCardWidth = 440;
inline constexpr int kPermissionCardHeight = 134;
inline constexpr int kWarningTextWidth = 600;

// The permission card at the top centre of `content`; the certificate
// warning fills it. Buttons sit at the card's bottom right (the warning's:
// under its text, the safe choice first).
PromptCard MakePermissionCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines);
// A site's notification shown in the window (no notification service
// runs): the permission card's place, with only "Fechar".
PromptCard MakeNoticeCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines);
PromptCard MakeWarningCard(const Rect& content, std::u16string title, std::vector<std::u16string> lines,
                           bool canProceed);

PromptButton PromptButtonAt(const PromptCard& card, int x, int y);

// The buttons' tooltips (the refusal with its key) and, over the text, the
// whole question: a narrow card cuts its lines. Card coordinates.
HitRegions PromptCardTips(const PromptCard& card);

// Draws the card in its own coordinates (0, 0 is its top left).
void PaintPromptCard(Canvas& canvas, const ThemePalette& palette, const PromptCard& card, PromptButton hovered);

}  // namespace zelm
