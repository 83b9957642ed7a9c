// What the chrome explains: every control it registers carries a tooltip
// (its action and shortcut, a tab's title, address and state, a space's
// name), the bars' address field shows the shown tab's address with its
// host emphasised, and a page that is not private to its site is marked.
#include <gtest/gtest.h>

#include "app/page_security.h"
#include "ui/address_field.h"
#include "ui/chrome_texts.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::ChromeHarness;
using uitest::Op;

class UiTooltips : public ::testing::Test {
 protected:
  UiTooltips() {
    space = h.state.AddSpace(u"Trabalho");
    h.state.AddSpace(u"Casa");
    folder = h.state.AddFolder(space, u"Leitura");
    pinned = h.state.AddTab(space, u"Correio", u"https://mail.example/inbox", true);
    sleeping = h.state.AddTab(space, u"Um t\u00EDtulo longo demais para caber na linha da barra lateral",
                              u"https://news.example/a/very/long/path", false);
    shown = h.state.AddTab(space, u"Docs", u"https://docs.example/guide", false);
    inFolder = h.state.AddTab(space, u"Artigo", u"https://blog.example/post", false, folder);
    h.state.FindSpace(space)->folders[0].expanded = true;
    h.state.FindTab(sleeping)->state = TabState::LightSleep;
    Tab& s = *h.state.FindTab(shown);
    s.state = TabState::Loaded;
    s.visible = true;
    h.state.FindSpace(space)->activeTabId = shown;
  }

  ChromeHarness h;
  std::uint64_t space = 0, folder = 0;
  TabId pinned = 0, sleeping = 0, shown = 0, inFolder = 0;
};

TEST_F(UiTooltips, EveryRegionOfEveryLayoutExplainsItself) {
  struct Layout {
    const char* name;
    TabBarPosition position;
    std::int32_t width, height;
  };
  for (const Layout l :
       {Layout{"sidebar", TabBarPosition::Left, 244, 42}, Layout{"compact sidebar", TabBarPosition::Right, 64, 42},
        Layout{"top bar", TabBarPosition::Top, 244, 42},
        Layout{"compact bottom bar", TabBarPosition::Bottom, 244, 36}}) {
    SCOPED_TRACE(l.name);
    h.settings.tabBarPosition = l.position;
    h.settings.sidebarWidth = l.width;
    h.settings.horizontalBarHeight = l.height;
    h.input.hoveredTabId = shown;  // so the row's close button is drawn too
    h.Paint();
    ASSERT_FALSE(h.regions.empty());
    for (const HitRegion& r : h.regions) {
      EXPECT_FALSE(r.tooltip.empty()) << "kind " << static_cast<int>(r.kind) << " id " << r.id;
    }
    // The window can be closed and moved from every position.
    EXPECT_EQ(h.Regions(HitKind::HitClose).size(), 1u);
    EXPECT_EQ(h.Regions(HitKind::HitMinimize).size(), 1u);
  }
}

TEST_F(UiTooltips, ButtonsSayTheirActionAndShortcutForTheStateTheyAreIn) {
  struct Row {
    HitKind kind;
    std::u16string_view tip;
  };
  h.Paint();
  for (const Row row :
       {Row{HitKind::HitBack, u"Voltar (Alt+\u2190)"}, Row{HitKind::HitReload, u"Recarregar (F5)"},
        Row{HitKind::HitToggleSidebar, u"Ocultar a barra (Ctrl+B)"},
        Row{HitKind::HitSettings, u"Configura\u00E7\u00F5es (Ctrl+,)"}, Row{HitKind::HitNewTab, u"Nova aba (Ctrl+T)"},
        Row{HitKind::HitMaximize, u"Maximizar"}, Row{HitKind::HitClose, u"Fechar a janela"}}) {
    EXPECT_EQ(h.Region(row.kind).tooltip, row.tip) << static_cast<int>(row.kind);
  }
  // Maximised, loading and with the bar hidden, the same buttons say what
  // they would do now.
  h.input.maximised = true;
  h.input.loading = {shown};
  h.settings.sidebarVisible = false;
  h.input.peeking = true;
  h.Paint();
  EXPECT_EQ(h.Region(HitKind::HitMaximize).tooltip, u"Restaurar");
  EXPECT_EQ(h.Region(HitKind::HitReload).tooltip, u"Parar o carregamento (Esc)");
  EXPECT_EQ(h.Region(HitKind::HitToggleSidebar).tooltip, u"Manter a barra vis\u00EDvel (Ctrl+B)");
}

TEST_F(UiTooltips, TabsCarryTheirWholeTitleAddressAndWhatTheirMarkMeans) {
  h.input.loading = {inFolder};
  h.Paint();
  const auto tip = [&](TabId id) { return h.Region(HitKind::HitTab, id).tooltip; };
  EXPECT_EQ(tip(shown), u"Docs\nhttps://docs.example/guide\n\u2022 Ativa: a p\u00E1gina est\u00E1 carregada");
  EXPECT_EQ(tip(sleeping),
            h.state.FindTab(sleeping)->title +
                u"\nhttps://news.example/a/very/long/path\n\u2218 Em sleep leve: pausada, volta na hora");
  EXPECT_EQ(tip(pinned),
            u"Correio\nhttps://mail.example/inbox\nDescarregada: carrega de novo ao abrir  \u00B7  Fixada");
  EXPECT_EQ(tip(inFolder), u"Artigo\nhttps://blog.example/post\nCarregando\u2026");
  // The row itself shows the title cut; the tooltip is where it is whole.
  EXPECT_TRUE(h.canvas.Any(Op::Text, [](const uitest::Call& c) { return c.text.ends_with(u"\u2026"); }));
  EXPECT_EQ(h.Region(HitKind::HitFolder, folder).tooltip, u"Pasta Leitura\nv aberta: clique para fechar");
  EXPECT_EQ(h.Region(HitKind::HitFolderKeepOpen, folder).tooltip, texts::kFolderKeepOpen);
  EXPECT_EQ(h.Region(HitKind::HitSpace, space).tooltip, u"Trabalho");
}

TEST_F(UiTooltips, TheBarsFieldShowsTheShownAddressWithItsHostEmphasised) {
  for (const TabBarPosition position : {TabBarPosition::Top, TabBarPosition::Bottom}) {
    SCOPED_TRACE(static_cast<int>(position));
    h.settings.tabBarPosition = position;
    h.Paint();
    const HitRegion field = h.Region(HitKind::HitAddress);
    const auto* host = h.canvas.Text(u"docs.example");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->format.weight, 600);
    EXPECT_EQ(host->color, h.palette.text);
    EXPECT_EQ(host->rect.left, field.box.left + 8 + 8 * 5.75f) << "after the muted \"https://\"";
    ASSERT_NE(h.canvas.Text(u"/guide"), nullptr);
    EXPECT_EQ(h.canvas.Text(u"/guide")->color, h.palette.mutedText);
    EXPECT_EQ(h.canvas.Text(u"URL / Search"), nullptr);
    EXPECT_EQ(field.tooltip, u"https://docs.example/guide\nEndere\u00E7o ou pesquisa (Ctrl+L)");
  }
  // Another tab shown: the field follows; none shown: the placeholder.
  h.state.FindSpace(space)->activeTabId = pinned;
  h.Paint();
  EXPECT_NE(h.canvas.Text(u"mail.example"), nullptr);
  EXPECT_EQ(h.canvas.Text(u"docs.example"), nullptr);
  h.state.FindSpace(space)->activeTabId.reset();
  h.Paint();
  EXPECT_NE(h.canvas.Text(u"URL / Search"), nullptr);
}

TEST_F(UiTooltips, APageNotPrivateToItsSiteIsMarkedBeforeItsHost) {
  h.settings.tabBarPosition = TabBarPosition::Top;
  for (const auto warning : {AddressWarning::PlainHttp, AddressWarning::Certificate}) {
    h.input.addressWarning = warning;
    h.Paint();
    const auto* mark = h.canvas.Text(u"N\u00E3o seguro");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->color, h.palette.danger);
    const auto* host = h.canvas.Text(u"docs.example");
    ASSERT_NE(host, nullptr);
    EXPECT_GT(host->rect.left, mark->rect.left + 10 * 5.5f) << "the host follows the mark";
    EXPECT_NE(
        h.Region(HitKind::HitAddress)
            .tooltip.find(warning == AddressWarning::PlainHttp ? texts::kNotSecureHttp : texts::kNotSecureCertificate),
        std::u16string::npos);
  }
  h.input.addressWarning = AddressWarning::None;
  h.Paint();
  EXPECT_EQ(h.canvas.Text(u"N\u00E3o seguro"), nullptr);
}

TEST(AddressParts, TheHostIsWhereThePageComesFrom) {
  struct Row {
    std::u16string_view url, before, host, after;
  };
  for (const Row r :
       {Row{u"https://docs.example/a?b#c", u"https://", u"docs.example", u"/a?b#c"},
        Row{u"http://host.test:8080", u"http://", u"host.test:8080", u""},
        // A user part before "@" is not where the page comes from.
        Row{u"https://bank.example@evil.example/login", u"https://bank.example@", u"evil.example", u"/login"},
        Row{u"https://a.example/path@x", u"https://", u"a.example", u"/path@x"},
        Row{u"about:blank", u"", u"about:blank", u""}}) {
    const AddressParts parts = SplitAddress(r.url);
    EXPECT_EQ(parts.before, r.before);
    EXPECT_EQ(parts.host, r.host);
    EXPECT_EQ(parts.after, r.after);
  }
}

TEST(PageSecurity, PlainHttpAndAPassedCertificateAreNotSecure) {
  PageSecurity security;
  EXPECT_EQ(security.WarningFor(u"http://shop.example/cart"), AddressWarning::PlainHttp);
  EXPECT_EQ(security.WarningFor(u"view-source:http://shop.example/"), AddressWarning::PlainHttp);
  EXPECT_EQ(security.WarningFor(u"https://secure.test/secret"), AddressWarning::None);
  EXPECT_EQ(security.WarningFor(u"about:blank"), AddressWarning::None);
  security.OnCertificatePassed(u"https://secure.test/secret");
  // The engine keeps the passed certificate for the host, so every page on
  // it is marked; other hosts are not.
  EXPECT_EQ(security.WarningFor(u"https://secure.test/other"), AddressWarning::Certificate);
  EXPECT_EQ(security.WarningFor(u"https://other.test/"), AddressWarning::None);
}

}  // namespace
}  // namespace zelm
