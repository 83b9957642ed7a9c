#!/usr/bin/env python3
"""End-to-end tests of working with a page: find, zoom, the keyboard after
the command bar, stopping a load, a PDF of the page, a page that comes back
as it was left after its tab was unloaded. Pages come from a
small site in this process that records what the pages report and whether
a streaming response was cut off.

Usage: page_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the find bar, the zoom
indicator and the loading line (light and dark) are written there.
"""
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, wait_for
from commands_e2e import EMPTY_SIDEBAR, MAIN_TITLE, PANEL
from downloads_e2e import INDICATOR
from local_pages import LocalPages, LocalPagesTestCase

WORD = "zelmachado"
MATCHES = 17
PDF_TITLE = "Relatorio Zelm 4242"
PRINT_TITLE = "Imprimir"
SAVE_TITLE = "Salvar p\u00e1gina como"
STREAM_SECONDS = 20

# Each match in a block of its own, far apart, after a screen of space: the
# page says which block is nearest the middle of the view (find scrolls to
# the active match), the scroll position and the zoom it sees.
REPORTER = """<script>
var last = {}, sent = Promise.resolve();
// One report after the other: two fetches in flight may arrive out of order,
// and an older value would then look like the latest.
function report(key, value) {
  if (last[key] === value) return;
  last[key] = value;
  var query = "/report?" + key + "=" + encodeURIComponent(value);
  sent = sent.then(function () { return fetch(query); }).catch(function () {});
}
function nearest() {
  var best = 0, distance = 1e9;
  document.querySelectorAll("p[data-n]").forEach(function (p) {
    var r = p.getBoundingClientRect(), d = Math.abs((r.top + r.bottom) / 2 - innerHeight / 2);
    if (d < distance) { distance = d; best = p.dataset.n; }
  });
  return best;
}
setInterval(function () {
  report("scroll", Math.round(scrollY));
  report("dpr", devicePixelRatio.toFixed(2));
  report("view", nearest());
}, 150);
</script>"""

FIND_PAGE = ("<!doctype html><html><head><title>Find test</title></head><body style='font:18px sans-serif'>" +
             "".join(f"<div style='height:1400px'></div><p data-n='{n}'>match {n}: {WORD}</p>"
                     for n in range(1, MATCHES + 1)) +
             "<div style='height:1400px'></div>" + REPORTER + "</body></html>")
TALL_PAGE = ("<!doctype html><html><head><title>Tall page</title></head><body>" +
             "".join(f"<p style='height:300px'>row {n}</p>" for n in range(60)) + REPORTER + "</body></html>")
# A first page whose link leads to a draft: a text box on a tall page. Each
# load of the first page says so once; the draft page reports its text, its
# scroll position and the length of its history.
FIRST_PAGE = ("<!doctype html><html><head><title>Primeira</title></head><body style='margin:0'>"
              "<a href='/draft' style='display:block;height:600px;font:40px sans-serif'>Seguinte</a>"
              "<script>fetch('/report?first=' + Date.now(), {cache: 'no-store'});</script></body></html>")
DRAFT_PAGE = ("<!doctype html><html><head><title>Rascunho</title></head><body style='margin:0'>"
              "<input id='draft' style='position:absolute;left:20px;top:20px;width:300px;height:30px'>" +
              "".join(f"<p style='height:300px'>row {n}</p>" for n in range(60)) + REPORTER.replace(
                  "setInterval(function () {",
                  "setInterval(function () {\n  report(\"draft\", document.getElementById(\"draft\").value);"
                  "\n  report(\"entries\", history.length);") + "</body></html>")
# Its button asks for the page's own print (window.print()); it is left off
# the printed page.
PRINT_BUTTON = (244 + 400, 330)
PRINT_PAGE = (f"<!doctype html><html><head><title>{PDF_TITLE}</title>"
              "<style>@media print { button { display: none } }</style></head><body>"
              f"<h1>{PDF_TITLE}</h1><p>Uma p\u00e1gina para imprimir.</p>"
              "<button onclick='window.print()' style='position:fixed;left:300px;top:300px;width:200px;"
              "height:60px'>window.print()</button></body></html>")


class PageSite(LocalPages):
    """The pages, and a page that streams for a while: `stream_closed` is set
    when its reader went away before the end."""

    pages = {"/find": FIND_PAGE, "/tall": TALL_PAGE, "/print": PRINT_PAGE, "/first": FIRST_PAGE,
             "/draft": DRAFT_PAGE}

    def __init__(self):
        self.stream_started = threading.Event()
        self.stream_closed = threading.Event()
        self.stream_finished = threading.Event()

    def answer(self, handler, parts):
        if parts.path != "/stream":
            return False
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html; charset=utf-8")
        handler.end_headers()
        try:
            handler.wfile.write(b"<!doctype html><html><head><title>Stream</title></head><body>")
            self.stream_started.set()
            deadline = time.monotonic() + STREAM_SECONDS
            while time.monotonic() < deadline:
                handler.wfile.write(b"<p>" + b"x" * 512 + b"</p>\n")
                handler.wfile.flush()
                time.sleep(0.2)
            handler.wfile.write(b"</body></html>")
            self.stream_finished.set()
        except (BrokenPipeError, ConnectionResetError):
            self.stream_closed.set()
        return True


class PageEndToEnd(LocalPagesTestCase):
    folder_prefix = "zelm-page-"
    site_class = PageSite

    def open_page(self, path, title):
        """Types the address into the command bar: the page gets the keyboard."""
        b = self.browser
        b.open_address(f"http://pages.test{path}", new_tab=False)
        b.wait_title(f"http://pages.test{path}", title)

    def wait_report(self, key, predicate, what):
        """Waits until the page's latest report of `key` satisfies `predicate`; returns it."""
        return wait_for(lambda: predicate(self.pages.last(key)) and self.pages.last(key), EVENT_TIMEOUT, what,
                        lambda: f"reports: {self.pages.reports[-12:]}\n" + self.browser.explain())

    def test_find_in_page_counts_and_moves_to_the_next_match(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                if theme == "dark":
                    self.browser.kill()
                self.start(theme)
                b = self.browser
                self.open_page("/find", "Find test")
                self.wait_report("view", lambda v: v is not None, "the page's first report")
                b.keys("ctrl+f")
                b.type(WORD)
                self.wait_report("view", lambda v: v == "1", "the first match scrolled into view")
                b.keys("Return")
                self.wait_report("view", lambda v: v == "2", "the second match after Enter")
                b.keys("shift+Return")
                self.wait_report("view", lambda v: v == "1", "back to the first after Shift+Enter")
                b.keys("Return", "Return")
                self.wait_report("view", lambda v: v == "3", "the third match")
                b.shot(f"find bar 3 de 17 {theme}")
                b.keys("Escape")
                # The bar is closed: the page has the keyboard again, so End
                # scrolls it to the bottom.
                b.keys("End")
                self.wait_report("view", lambda v: v == str(MATCHES), "End to reach the page after Escape")

    def test_zoom_keys_change_the_pages_pixel_ratio(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                if theme == "dark":
                    self.browser.kill()
                self.start(theme)
                b = self.browser
                self.open_page("/tall", "Tall page")
                self.wait_report("dpr", lambda v: v == "1.00", "the page at 100 %")
                b.keys("ctrl+plus")
                self.wait_report("dpr", lambda v: v == "1.10", "the page at 110 % after Ctrl+plus")
                b.keys("ctrl+equal")
                self.wait_report("dpr", lambda v: v == "1.25", "the page at 125 % after Ctrl+=")
                b.shot(f"zoom indicator {theme}")
                b.keys("ctrl+minus")
                self.wait_report("dpr", lambda v: v == "1.10", "back to 110 % after Ctrl+minus")
                b.keys("ctrl+0")
                self.wait_report("dpr", lambda v: v == "1.00", "100 % after Ctrl+0")
                # Ctrl+wheel over the page goes the same steps, not the engine's own.
                ox, oy = b.window_origin()
                b._xdotool("mousemove", str(ox + 700), str(oy + 300), "keydown", "ctrl", "click", "4", "keyup", "ctrl")
                self.wait_report("dpr", lambda v: v == "1.10", "110 % after Ctrl+wheel up")

    def test_after_the_command_bar_the_keyboard_is_on_the_page(self):
        b = self.start()
        self.open_page("/tall", "Tall page")
        self.wait_report("scroll", lambda v: v == "0", "the page at its top")
        b.keys("space")  # no click: the keyboard must already be on the page
        scrolled = int(self.wait_report("scroll", lambda v: v is not None and int(v) > 100, "Space to scroll the page"))
        # Escape in the command bar hands the keyboard back to the page.
        window = b.wait_window(MAIN_TITLE)
        b.keys("ctrl+l")
        popup = b.wait_popup("the command bar", window)
        b.keys("Escape")
        b.wait_popup_closed(popup, "the command bar to close", window)
        b.keys("space")
        self.wait_report("scroll", lambda v: int(v) > scrolled, "Space to scroll on after Escape in the command bar")

    def test_escape_stops_a_page_that_keeps_loading(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                if theme == "dark":
                    self.browser.kill()
                self.pages.stream_started.clear()
                self.pages.stream_closed.clear()
                self.pages.stream_finished.clear()
                b = self.start(theme)
                b.open_address("http://pages.test/stream", new_tab=False)
                wait_for(self.pages.stream_started.is_set, EVENT_TIMEOUT, "the stream to start", b.explain)
                b.shot(f"loading line {theme}")
                b.keys("Escape")
                wait_for(lambda: self.pages.stream_closed.is_set() or self.pages.stream_finished.is_set(),
                         STREAM_SECONDS + EVENT_TIMEOUT, "the stream to end", b.explain)
                self.assertTrue(self.pages.stream_closed.is_set(),
                                "Escape did not stop the load: the server sent the whole page")

    @unittest.skipUnless(shutil.which("pdftotext"), "pdftotext (poppler-utils) is not installed")
    def test_ctrl_p_and_ctrl_s_ask_where_and_list_the_files_they_write(self):
        b = self.start()
        self.open_page("/print", PDF_TITLE)
        downloads = os.path.join(self.home, "Downloads")
        pdf = os.path.join(downloads, PDF_TITLE + ".pdf")

        def pdf_text():
            if not os.path.exists(pdf) or os.path.getsize(pdf) == 0:
                return None
            done = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True)
            return done.stdout if done.returncode == 0 else None

        # No printer here: the dialog offers the PDF file in the download
        # folder, and Enter prints to it.
        window = b.wait_window(MAIN_TITLE)
        b.keys("ctrl+p")
        dialog = b.wait_window(PRINT_TITLE)
        b.shot("print dialog")
        b.look()
        b._xdotool("windowfocus", "--sync", dialog)
        b.keys("Return")
        text = wait_for(pdf_text, EVENT_TIMEOUT, f"the PDF {pdf}", b.explain)
        self.assertIn(PDF_TITLE, text)
        self.assertIn("Uma p\u00e1gina para imprimir.", text)
        self.assertFalse([n for n in os.listdir(downloads) if n.endswith(".part")], "no partial file is left")
        # The page's own window.print() asks the same dialog; cancelled, it
        # prints nothing.
        b.wait_popup_closed(dialog, "the print dialog to close")
        b.click(*PRINT_BUTTON)
        dialog = b.wait_window(PRINT_TITLE)
        b.shot("print dialog asked by the page")
        b.look()
        b._xdotool("windowfocus", "--sync", dialog)
        b.keys("Escape")
        wait_for(lambda: not b.windows(PRINT_TITLE), EVENT_TIMEOUT, "the print dialog to close", b.explain)
        self.assertEqual(os.listdir(downloads), [PDF_TITLE + ".pdf"], "a cancelled print writes nothing")
        # The downloads list holds it: one row, "Abrir" and "Mostrar na pasta".
        width, height = b.size()
        b.click(width - INDICATOR[0], height - INDICATOR[1])
        corner = (10 + 460, 10 + 38 + 8 + 8 + 64 + 44)
        wait_for(lambda: b.pixel(width - corner[0], height - corner[1]) == PANEL["light"], EVENT_TIMEOUT,
                 "the downloads list with the PDF", b.explain)
        b.shot("downloads list with the pdf")

        # Ctrl+S: a name typed over the suggested one, "Somente HTML" chosen.
        page = os.path.join(downloads, "so o html.html")
        b.click_in(window, *EMPTY_SIDEBAR)
        b.keys("ctrl+s")
        dialog = b.wait_window(SAVE_TITLE)
        b._xdotool("windowfocus", "--sync", dialog)
        b.keys("ctrl+a")
        b.type(page)
        b.keys("Tab", "Down")  # the file type list: from "Página completa" to "Somente HTML"
        b.shot("save dialog")
        b.keys("Return")
        wait_for(lambda: f"<h1>{PDF_TITLE}</h1>" in e2e.read_text(page), EVENT_TIMEOUT,
                 f"the saved page {page} with its heading", b.explain)
        self.assertEqual(sorted(os.listdir(downloads)), [PDF_TITLE + ".pdf", "so o html.html"],
                         "the HTML alone: no resource folder, no partial file")
        wait_for(lambda: b.read_session()["settings"].get("saveFolder") == downloads, EVENT_TIMEOUT,
                 "the folder kept in session.json", b.explain)

    def field_pixels(self, position):
        """The pixels of the bar's address field (the bar's default height in
        the default window), as "RRGGBB" strings."""
        b = self.browser
        ox, oy = b.window_origin()
        _, height = b.size()
        top = 9 if position == "top" else height - 42 + 9
        out = subprocess.run(["import", "-window", "root", "-crop", f"270x24+{ox + 134}+{oy + top}", "-depth", "8",
                              "txt:-"], env=dict(os.environ, DISPLAY=self.display.name), capture_output=True,
                             text=True).stdout
        return [line.split("#", 1)[1][:6].upper() for line in out.splitlines()[1:] if "#" in line]

    def test_the_bars_field_holds_the_shown_tabs_address_and_marks_plain_http(self):
        for position, theme in (("top", "light"), ("bottom", "dark")):
            with self.subTest(position=position, theme=theme):
                self.browser.kill()
                b = self.browser
                b.write_session(e2e.one_space([]), theme=theme, tabBarPosition=position)
                b.start()
                placeholder = wait_for(lambda: self.field_pixels(position), EVENT_TIMEOUT, "the field drawn")
                b.shot(f"{position} bar {theme} empty")
                b.open_address("http://pages.test/print", new_tab=False)
                b.wait_title("http://pages.test/print", PDF_TITLE)
                first = wait_for(lambda: (lambda p: p != placeholder and p)(self.field_pixels(position)),
                                 EVENT_TIMEOUT, "the field to show the address")
                # "Não seguro" before the host, in the theme's danger colour.
                danger = {"light": (0xE5, 0x48, 0x4D), "dark": (0xFF, 0x6B, 0x6B)}[theme]
                near = lambda p: sum(abs(int(p[i:i + 2], 16) - danger[i // 2]) for i in (0, 2, 4)) < 60
                self.assertTrue(any(near(p) for p in first), "no \"N\u00e3o seguro\" mark for a plain http page")
                b.open_address("http://pages.test/tall", new_tab=True)
                b.wait_title("http://pages.test/tall", "Tall page")
                wait_for(lambda: self.field_pixels(position) not in (first, placeholder), EVENT_TIMEOUT,
                         "the field to follow the new tab")
                b.shot(f"{position} bar {theme} second tab")
                b.keys("ctrl+1")  # back to the first tab
                wait_for(lambda: self.field_pixels(position) == first, EVENT_TIMEOUT,
                         "the field to show the first tab's address again")

    def test_an_unloaded_tab_comes_back_with_its_text_scroll_and_history(self):
        b = self.browser
        b.write_session([{"name": "Test", "folders": [], "tabs": []},
                         {"name": "Outro", "folders": [],
                          "tabs": [{"title": "Outro", "url": "http://pages.test/tall", "pinned": False,
                                    "folderIndex": -1}]}])
        b.start()
        self.open_page("/first", "Primeira")
        b.click(700, 300)  # the link
        self.wait_report("entries", lambda v: v == "2", "the draft page, second in its history")
        b.click(244 + 100, 35)  # the text box
        b.type("rascunho")
        self.wait_report("draft", lambda v: v == "rascunho", "the typed draft")
        ox, oy = b.window_origin()
        b._xdotool("mousemove", str(ox + 700), str(oy + 400), "click", "--repeat", "8", "--delay", "30", "5")
        self.wait_report("scroll", lambda v: v is not None and int(v) > 0, "the page scrolled")

        def settled_scroll():
            """Wheel scrolling glides: the place is where it stays for a second."""
            before = self.pages.last("scroll")
            time.sleep(1)
            return before if before == self.pages.last("scroll") else None
        left_at = wait_for(settled_scroll, EVENT_TIMEOUT, "the scroll to settle")

        # The other space's chip (each as wide as its name: "Test" from 10 to
        # about 50, "Outro" from about 55 to 105), then back: leaving a space
        # unloads its tabs.
        b.click(80, 738)
        b.click(120, 122)  # its one tab, the first row of the sidebar
        self.wait_report("scroll", lambda v: v == "0", "the other space's page")
        back_at = len(self.pages.reports)
        b.click(25, 738)

        def restored():
            draft, scroll = self.pages.reported("draft", back_at), self.pages.reported("scroll", back_at)
            entries = self.pages.reported("entries", back_at)
            return (draft and draft[-1] == "rascunho" and scroll and scroll[-1] == left_at and
                    entries and entries[-1] == "2")
        wait_for(restored, EVENT_TIMEOUT, f"the draft page back with its text, scroll {left_at} and history",
                 lambda: f"reports: {self.pages.reports[back_at:]}\n" + b.explain())

        first_before = len(self.pages.reported("first"))
        b.click(23, 47)  # back
        wait_for(lambda: len(self.pages.reported("first")) > first_before, EVENT_TIMEOUT,
                 "the first page again from the restored back entry", b.explain)


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
