#!/usr/bin/env python3
"""End-to-end tests of what pages ask of their windows: links with a target,
window.open, a middle-click, window.close(), and a page whose renderer was
killed. Pages come from a small site in this process that records what the
pages report.

Usage: windows_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the crash card (light
and dark) are written there.
"""
import os
import signal
import sys
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, wait_for
from commands_e2e import CONTENT_LEFT, EMPTY_SIDEBAR, wait_for_quietly
from local_pages import LocalPages, LocalPagesTestCase


# Big blocks at fixed places of the page, so clicks need no layout.
BLOCK = "position:absolute;left:20px;width:360px;height:90px;display:block;font:20px sans-serif;"
# Titles are set last: a title seen means the blocks are there to click.
OPENER_PAGE = """<!doctype html><html><head></head><body>
<a id="link" href="/child?via=link" target="_blank" rel="opener" style="BLOCKtop:20px;background:#cde">target _blank</a>
<button id="open" style="BLOCKtop:130px" onclick="window.open('/child?via=open')">window.open</button>
<button id="features" style="BLOCKtop:240px"
  onclick="window.open('/child?via=features', 'sign-in', 'width=420,height=300')">with features</button>
<a id="middle" href="/child?via=middle" style="BLOCKtop:350px;background:#edc">plain link</a>
<button id="closer" style="BLOCKtop:460px"
  onclick="window.open('/child?via=closer&close=1')">opens and closes</button>
<script>
window.addEventListener("message", function (e) { fetch("/report?message=" + encodeURIComponent(e.data)); });
document.addEventListener("visibilitychange", function () { fetch("/report?opener=" + document.visibilityState); });
// No click started this one: the pop-up rule keeps it closed.
window.open("/child?via=auto");
document.title = "Opener";
</script></body></html>""".replace("BLOCK", BLOCK)

CHILD_PAGE = """<!doctype html><html><head><title>Child</title></head><body><h1>Child</h1><script>
var params = new URLSearchParams(location.search), via = params.get("via");
document.title = "Child " + via;
if (window.opener) window.opener.postMessage("hello from " + via, "*");
fetch("/report?child=" + via + "&opener-" + via + "=" + (window.opener ? "yes" : "no")).then(function () {
  if (params.get("close")) window.close();
});
</script></body></html>"""

DIALOG_PAGE = """<!doctype html><html><head></head><body>
<button style="BLOCKtop:20px" onclick="fetch('/report?confirm=' + confirm('Apagar tudo?'))">confirm</button>
<button style="BLOCKtop:130px"
  onclick="fetch('/report?prompt=' + encodeURIComponent(prompt('Seu nome?', '')))">prompt</button>
<button style="BLOCKtop:240px" onclick="alert('Pronto'); fetch('/report?alert=closed')">alert</button>
<script>document.title = "Dialogs";</script>
</body></html>""".replace("BLOCK", BLOCK)

LEAVE_PAGE = """<!doctype html><html><head><title>Unsaved</title></head><body>
<textarea style="BLOCKtop:20px" onfocus="fetch('/report?typed=yes')"></textarea>
<script>
window.addEventListener("beforeunload", function (e) { e.preventDefault(); e.returnValue = ""; });
</script></body></html>""".replace("BLOCK", BLOCK)

# A window title as xdotool's pattern: the question mark is literal.
LEAVE_TITLE = "Sair desta p\u00e1gina\\?"

CRASH_PAGE = "<!doctype html><html><head><title>Will crash</title></head><body><h1>Fragile</h1></body></html>"

# The crash card's button for a pane of `width` x `height` at (left, 0):
# its middle, and the fill it has when not hovered, by theme.
CARD_WIDTH, CARD_HEIGHT, BUTTON_WIDTH, BUTTON_HEIGHT = 420, 150, 132, 34
BUTTON_FILL = {"light": "E5F1FF", "dark": "1D2D44"}


def card_button(left, width, height):
    card_x = left + (width - CARD_WIDTH) / 2
    card_y = max((height - CARD_HEIGHT) / 3, 0)
    return int(card_x + CARD_WIDTH / 2), int(card_y + CARD_HEIGHT - BUTTON_HEIGHT - 22 + BUTTON_HEIGHT / 2)


class WindowSite(LocalPages):
    pages = {"/opener": OPENER_PAGE, "/child": CHILD_PAGE, "/dialogs": DIALOG_PAGE, "/leave": LEAVE_PAGE,
             "/crash": CRASH_PAGE}


class WindowsEndToEnd(LocalPagesTestCase):
    folder_prefix = "zelm-windows-"
    site_class = WindowSite

    def tab_urls(self):
        session = self.browser.read_session()
        return [tab["url"] for tab in session["spaces"][0]["tabs"]]

    def wait_report(self, key, value):
        wait_for(lambda: value in self.pages.reported(key), EVENT_TIMEOUT, f"the report {key}={value}",
                 lambda: f"reports: {self.pages.reports[-12:]}\n" + self.browser.explain())

    def wait_tabs(self, predicate, what):
        return wait_for(lambda: predicate(self.tab_urls()), EVENT_TIMEOUT, what,
                        lambda: f"tabs: {self.tab_urls()}\n" + self.browser.explain())

    def click_page(self, x, y, button="1"):
        ox, oy = self.browser.window_origin()
        self.browser._xdotool("mousemove", str(ox + CONTENT_LEFT + x), str(oy + y), "click", button)

    def open_opener(self, case="main"):
        """A new tab with the opener page; its address is the case's own, so
        the wait is for this tab's load and not an earlier one's."""
        b = self.browser
        url = f"http://pages.test/opener?case={case}"
        b.open_address(url)
        b.wait_title(url, "Opener")
        return url

    def test_new_windows_open_as_tabs_that_keep_their_opener(self):
        self.start()
        for via, y in [("link", 20 + 45), ("open", 130 + 45), ("features", 240 + 45)]:
            with self.subTest(via=via):
                # Each new tab takes the view: every case starts from an opener of its own.
                opener = self.open_opener(via)
                child = f"http://pages.test/child?via={via}"
                self.click_page(100, y)
                self.wait_report("child", via)
                self.wait_report(f"opener-{via}", "yes")
                self.wait_report("message", f"hello from {via}")
                self.browser.wait_title(child, f"Child {via}")
                urls = self.wait_tabs(lambda urls: child in urls and urls, f"{child} in session.json")
                self.assertEqual(urls[urls.index(child) - 1], opener, "the new tab follows its opener")
        self.assertNotIn("/child?via=auto", self.pages.paths, "a pop-up without a click was opened")

    def test_a_middle_click_opens_a_tab_behind_the_page(self):
        b = self.start()
        self.open_opener()
        self.click_page(100, 350 + 45, button="2")
        self.wait_report("child", "middle")
        self.assertEqual(self.pages.paths.count("/opener?case=main"), 1)
        self.assertEqual(self.wait_tabs(lambda urls: len(urls) == 2 and urls, "the second tab in session.json"),
                         ["http://pages.test/opener?case=main", "http://pages.test/child?via=middle"])
        # The opener stays in view: a click on its link still opens a tab.
        self.click_page(100, 20 + 45)
        self.wait_report("child", "link")

    def test_the_page_menus_new_tab_opens_behind_the_page(self):
        b = self.start()
        self.open_opener()
        ox, oy = b.window_origin()
        b._xdotool("mousemove", str(ox + CONTENT_LEFT + 100), str(oy + 20 + 45), "click", "3")
        menu = b.wait_popup("the page menu")
        # Back and Forward are greyed out on a first page: Reload, Save page,
        # then the link's "new tab".
        b.keys("Down", "Down", "Down", "Return")
        b.wait_popup_closed(menu, "the page menu to close")
        self.wait_report("child", "link")
        self.wait_tabs(lambda urls: urls == ["http://pages.test/opener?case=main", "http://pages.test/child?via=link"],
                       "the new tab after its opener in session.json")
        # The opener is still the page in view: its button still answers.
        self.click_page(100, 130 + 45)
        self.wait_report("child", "open")

    def test_a_page_closing_itself_closes_its_tab(self):
        self.start()
        self.open_opener()
        self.click_page(100, 460 + 45)
        self.wait_report("child", "closer")
        child = "http://pages.test/child?via=closer&close=1"
        self.wait_tabs(lambda urls: child not in urls and urls == ["http://pages.test/opener?case=main"],
                       "the closed tab to leave session.json")
        # The opener is shown again and answers clicks once it sees itself shown.
        self.wait_report("opener", "visible")
        self.click_page(100, 20 + 45)
        self.wait_report("child", "link")

    def test_script_dialogs_ask_in_portuguese_and_answer_the_page(self):
        b = self.start()
        page = "http://pages.test/dialogs"
        b.open_address(page)
        b.wait_title(page, "Dialogs")
        title = "pages.test diz"
        self.click_page(100, 20 + 45)
        b.answer(title, "Escape")
        self.wait_report("confirm", "false")
        self.click_page(100, 20 + 45)
        b.answer(title, "Return")
        self.wait_report("confirm", "true")
        self.click_page(100, 130 + 45)
        b.answer(title, "Return", text="Ana Souza")
        self.wait_report("prompt", "Ana Souza")
        self.click_page(100, 240 + 45)
        b.answer(title, "Return")
        self.wait_report("alert", "closed")

    def test_closing_a_tab_whose_page_guards_leaving_asks_first(self):
        b = self.start()
        page = "http://pages.test/leave"
        b.open_address(page)
        b.wait_title(page, "Unsaved")
        # The engine asks only for a page the user has interacted with. The
        # title can come before the field: clicked until the field reports.
        def focused():
            self.click_page(100, 20 + 45)
            return wait_for_quietly(lambda: "yes" in self.pages.reported("typed"), 3)
        wait_for(focused, EVENT_TIMEOUT, "the page's field to take the click", b.explain)
        b.type("rascunho")
        b.click(*EMPTY_SIDEBAR)
        b.keys("ctrl+w")
        b.answer(LEAVE_TITLE, "Escape")
        self.assertIn(page, self.tab_urls(), "the user chose to stay")
        b.click(*EMPTY_SIDEBAR)
        b.keys("ctrl+w")
        b.answer(LEAVE_TITLE, "Return")
        self.wait_tabs(lambda urls: page not in urls, "the tab to close after Sair")

    def test_a_killed_renderer_shows_the_card_and_recarregar_brings_the_page_back(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                if theme == "dark":
                    self.browser.kill()
                    self.pages.paths.clear()
                b = self.start(theme)
                page = "http://pages.test/crash"
                b.open_address(page)
                b.wait_title(page, "Will crash")
                width, height = b.size()
                button = card_button(CONTENT_LEFT, width - CONTENT_LEFT, height)
                renderers = wait_for(b.renderers, EVENT_TIMEOUT, "the page's renderer", b.explain)
                for pid in renderers:
                    os.kill(pid, signal.SIGKILL)
                wait_for(lambda: b.pixel(*button) == BUTTON_FILL[theme], EVENT_TIMEOUT, "the crash card",
                         lambda: f"pixel {b.pixel(*button)}\n" + b.explain())
                b.shot(f"crash card {theme}")
                self.assertEqual(self.pages.paths.count("/crash"), 1, "nothing reloaded by itself")
                b.click(*button)
                wait_for(lambda: self.pages.paths.count("/crash") == 2, EVENT_TIMEOUT, "the page loaded again",
                         b.explain)
                wait_for(lambda: b.pixel(*button) not in BUTTON_FILL.values(), EVENT_TIMEOUT,
                         "the page in place of the card", b.explain)


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
