// The overlays over the page explain their controls too: wherever a press
// would reach a button, the tooltip there names that button's action, and
// a text the overlay cuts is whole in its tooltip.
#include <gtest/gtest.h>

#include "app/command_bar.h"
#include "app/downloads.h"
#include "app/overlays.h"
#include "app/page_find.h"
#include "app/prompt_card.h"
#include "ui/save_login_bar.h"

namespace zelm {
namespace {

std::u16string TipAt(const HitRegions& tips, int x, int y) {
  const auto region = FindHitRegion(tips, static_cast<float>(x), static_cast<float>(y));
  return region ? region->tooltip : std::u16string();
}

TEST(OverlayTooltips, TheHeadersCaptionAndEveryButtonColumnSayWhatAPressThereDoes) {
  constexpr int kWidth = 600, kHeight = 32;
  for (const bool maximized : {false, true}) {
    SCOPED_TRACE(maximized);
    const HitRegions tips = HeaderOverlayTips(kWidth, kHeight, maximized);
    const std::u16string expected[] = {u"Arraste para mover a janela; clique duplo maximiza", u"Minimizar",
                                       maximized ? u"Restaurar" : u"Maximizar", u"Fechar a janela"};
    for (int x = 0; x < kWidth; ++x) {
      for (const int y : {0, kHeight / 2, kHeight - 1}) {
        ASSERT_EQ(TipAt(tips, x, y), expected[HeaderButtonAt(kWidth, x)]) << "x " << x << " y " << y;
      }
    }
  }
}

TEST(OverlayTooltips, TheFindBarsButtonsNameTheirKeys) {
  const FindBarLayout layout = PlaceFindBar({240, 0, 1240, 700});
  const HitRegions tips = FindBarTips(layout);
  const std::u16string byButton[] = {u"", u"Resultado anterior (Shift+Enter)", u"Pr\u00F3ximo resultado (Enter)",
                                     u"Fechar a busca (Esc)"};
  int buttonsSeen = 0;
  for (int y = 0; y < layout.bar.Height(); ++y) {
    for (int x = 0; x < layout.bar.Width(); ++x) {
      const FindBarButton button = FindBarButtonAt(layout, x, y);
      if (button == FindBarButton::None) continue;
      ++buttonsSeen;
      ASSERT_EQ(TipAt(tips, x, y), byButton[static_cast<int>(button)]) << x << "," << y;
    }
  }
  EXPECT_GT(buttonsSeen, 3 * 20 * 20);
  const RectF edit = ToRectF(layout.edit);
  EXPECT_EQ(TipAt(tips, static_cast<int>(edit.left + 4), static_cast<int>((edit.top + edit.bottom) / 2)),
            u"Texto a localizar na p\u00E1gina (Ctrl+F)");
}

TEST(OverlayTooltips, TheDownloadListsButtonsSayTheirActionAndARowCarriesItsWholeNameAndFile) {
  DownloadEntry finished;
  finished.id = 1;
  finished.url = u"https://files.example/a";
  finished.name = {"relatorio-anual-com-um-nome-comprido-demais-para-a-linha", ".pdf"};
  finished.path = "/home/u/Downloads/relatorio-anual-com-um-nome-comprido-demais-para-a-linha.pdf";
  finished.state = DownloadState::Finished;
  DownloadEntry running;
  running.id = 2;
  running.url = u"https://files.example/b";
  running.name = {"video", ".mp4"};
  running.path = "/home/u/Downloads/video.mp4.part";
  DownloadEntry failed = running;
  failed.id = 3;
  failed.state = DownloadState::Failed;
  DownloadEntry printed;
  printed.id = 4;
  printed.name = {"Pagina (impress\u00E3o)", ""};
  printed.pageFile = true;
  printed.state = DownloadState::Finished;
  const std::vector<DownloadEntry> entries = {finished, running, failed, printed};
  const DownloadPanelLayout layout = LayoutDownloadPanel({240, 0, 1240, 700}, entries);
  ASSERT_EQ(layout.rows, entries.size());
  const HitRegions tips = DownloadPanelTips(layout, entries);

  struct Row {
    DownloadAction action;
    std::u16string_view tip;
  };
  std::vector<DownloadAction> seen;
  for (const DownloadButton& button : layout.buttons) {
    const int x = (button.rect.left + button.rect.right) / 2, y = (button.rect.top + button.rect.bottom) / 2;
    ASSERT_EQ(DownloadButtonAt(layout, x, y), &button);
    for (const Row row : {Row{DownloadAction::Open, u"Abrir o arquivo"},
                          Row{DownloadAction::ShowInFolder, u"Mostrar o arquivo na pasta"},
                          Row{DownloadAction::Cancel, u"Cancelar o download e apagar o arquivo parcial"},
                          Row{DownloadAction::Retry, u"Baixar o arquivo de novo"},
                          Row{DownloadAction::Clear, u"Tirar da lista os downloads que terminaram"},
                          Row{DownloadAction::Close, u"Fechar a lista"}}) {
      if (row.action == button.action) {
        EXPECT_EQ(TipAt(tips, x, y), row.tip);
      }
    }
    seen.push_back(button.action);
  }
  for (const DownloadAction action : {DownloadAction::Open, DownloadAction::ShowInFolder, DownloadAction::Cancel,
                                      DownloadAction::Retry, DownloadAction::Clear, DownloadAction::Close}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), action), seen.end()) << static_cast<int>(action);
  }
  // Left on each row, where its name is drawn (and cut when long).
  const auto rowTip = [&](std::size_t i) { return TipAt(tips, 20, 38 + static_cast<int>(i) * 64 + 18); };
  EXPECT_EQ(rowTip(0),
            u"relatorio-anual-com-um-nome-comprido-demais-para-a-linha.pdf\n"
            u"/home/u/Downloads/relatorio-anual-com-um-nome-comprido-demais-para-a-linha.pdf");
  EXPECT_EQ(rowTip(1), u"video.mp4\n/home/u/Downloads/video.mp4.part");
  EXPECT_EQ(rowTip(3), u"Pagina (impress\u00E3o)") << "a print has no file to name";

  const HitRegions indicator = DownloadIndicatorTips(kDownloadIndicatorWidth, kDownloadIndicatorHeight, entries);
  EXPECT_EQ(TipAt(indicator, 5, 5), DownloadIndicatorText(entries) + u"\nMostrar ou ocultar a lista de downloads");
}

TEST(OverlayTooltips, PromptCardsNameTheirAnswersAndHoldTheWholeQuestion) {
  const std::u16string title = u"https://um-site-com-um-nome-de-dominio-muito-comprido.example quer";
  const std::vector<std::u16string> lines = {u"saber a sua localiza\u00e7\u00e3o"};
  struct Case {
    const char* name;
    PromptCard card;
    std::u16string_view refuse, accept;
  };
  for (const Case& c :
       {Case{"permission", MakePermissionCard({240, 0, 600, 700}, title, lines), u"Bloquear (Esc)", u"Permitir"},
        Case{"notice", MakeNoticeCard({240, 0, 600, 700}, title, lines), u"Fechar (Esc)", u""},
        Case{"warning", MakeWarningCard({240, 0, 1240, 700}, title, lines, true), u"Voltar (Esc)",
             u"Continuar mesmo assim (inseguro)"}}) {
    SCOPED_TRACE(c.name);
    const HitRegions tips = PromptCardTips(c.card);
    const auto centre = [&](const Rect& r) { return TipAt(tips, (r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    ASSERT_EQ(PromptButtonAt(c.card, (c.card.refuse.left + c.card.refuse.right) / 2, c.card.refuse.top + 2),
              PromptButton::Refuse);
    EXPECT_EQ(centre(c.card.refuse), c.refuse);
    if (!c.accept.empty()) {
      EXPECT_EQ(centre(c.card.accept), c.accept);
    }
    // The title's line, where PaintPromptCard draws it.
    const int titleY = c.card.warning ? c.card.refuse.top - 24 - 22 - 40 + 16 : 20;
    const int textX = c.card.warning ? c.card.refuse.left + 10 : 30;
    EXPECT_EQ(TipAt(tips, textX, titleY), title + u"\n" + lines[0]);
  }
}

TEST(OverlayTooltips, TheSaveBarHoldsItsWholeQuestionAndNamesBothAnswers) {
  const SaveBarLayout layout = PlaceSaveBar({240, 0, 700, 700});
  const std::u16string question = SaveQuestionText(u"https://login.example", u"uma.pessoa.com.nome.longo@example");
  const HitRegions tips = SaveBarTips(layout, question);
  const auto centre = [&](const Rect& r) { return TipAt(tips, (r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  EXPECT_EQ(SaveBarButtonAt(layout, (layout.yes.left + layout.yes.right) / 2, 22), SaveBarButton::Yes);
  EXPECT_EQ(centre(layout.yes), u"Guardar este login no cofre de senhas");
  EXPECT_EQ(centre(layout.no), u"N\u00E3o guardar este login");
  EXPECT_EQ(centre(layout.text), question);
}

TEST(OverlayTooltips, EachCommandBarRowCarriesItsWholeTitleAndDetail) {
  const std::vector<CommandBarRow> rows = {
      {7, ShellCommand::None, u"Um t\u00EDtulo de aba longo demais para caber na linha da barra de comandos",
       u"Trabalho  \u00B7  news.example"},
      {0, ShellCommand::PrintToPdf, u"Imprimir", u"Ctrl+P"}};
  const HitRegions tips = MatchRowTips(540, rows);
  int rowsSeen = 0;
  for (int y = 0; y < 200; ++y) {
    const int row = MatchRowAt(y, rows.size());
    if (row < 0) continue;
    ++rowsSeen;
    const CommandBarRow& r = rows[static_cast<std::size_t>(row)];
    ASSERT_EQ(TipAt(tips, 270, y), r.title + u"\n" + r.detail) << "y " << y;
  }
  EXPECT_EQ(rowsSeen, 2 * kMatchRowHeight);
}

}  // namespace
}  // namespace zelm
