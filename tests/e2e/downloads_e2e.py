#!/usr/bin/env python3
"""End-to-end tests of downloads: files a page hands over land in the
download folder of a temporary HOME byte for byte, under names a server
cannot abuse, and a download cancelled from the list leaves nothing. The
files come from a small site in this process.

Usage: downloads_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the downloads
indicator and list (light and dark) are written there.
"""
import hashlib
import os
import sys
import threading
import time
import unittest
import urllib.parse

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, wait_for
from commands_e2e import CONTENT_LEFT, PANEL
from local_pages import LocalPages, LocalPagesTestCase
from prompts_e2e import ACCENT, ALLOW_BUTTON, ALLOW_BUTTON_EDGE, BLOCK_BUTTON

# Bytes no text or encoding step would leave alone: every byte value, in an
# order that is not a repeat of a short block.
BODY = hashlib.shake_256(b"zelm downloads").digest(3 * 1024 * 1024 + 17)
SLOW_SIZE = 200 * 1024 * 1024
HOSTILE = "../../.config/autostart/..evil\x01.desktop"

# Where the chrome draws them, from the bottom right of the window (the
# content reaches both edges): the indicator's middle; the list stands on it
# (8 apart), a 44-pixel title and 64-pixel rows over an 8-pixel margin, a
# row's buttons 21 pixels under its top, "Cancelar" 76 wide 14 from the edge.
INDICATOR = (10 + 230 // 2, 10 + 38 // 2)
LIST_BOTTOM = 10 + 38 + 8


def list_corner(rows):
    """The list's top left corner, drawn in the panel colour around its rounding."""
    return 10 + 460, LIST_BOTTOM + 8 + rows * 64 + 44


def first_row_cancel(rows):
    return 10 + 14 + 76 // 2, list_corner(rows)[1] - 44 - 21


MENU_TITLE = "Menu da pagina"
MENU_PAGE = (f"<!doctype html><html><head><title>{MENU_TITLE}</title></head><body style='margin:0'>"
             "<a href='/pelo%20menu.bin' style='display:block;height:300px;font:40px sans-serif'>um link</a>"
             "<p>Salvar esta p\u00e1gina</p></body></html>")


NEW_TAB_LINK_TITLE = "Link para nova aba"
NEW_TAB_LINK_PAGE = (f"<!doctype html><html><head><title>{NEW_TAB_LINK_TITLE}</title></head><body style='margin:0'>"
                     "<a href='/attachment' target='_blank' "
                     "style='display:block;height:300px;font:40px sans-serif'>o arquivo</a></body></html>")


FLOOD_FILES = 4
# A page that hands over files from a timer, no click of the user's in
# sight, and says when it has asked for the last one.
FLOOD_PAGE = ("<!doctype html><title>Flood</title><p>Arquivos</p><script>"
              "var n = 0; var timer = setInterval(function () {"
              "  var a = document.createElement('a'); a.href = '/flood/' + (++n); a.download = 'lote-' + n + '.bin';"
              "  document.body.appendChild(a); a.click();"
              f"  if (n === {FLOOD_FILES}) {{ clearInterval(timer); fetch('/report?flood=asked'); }}"
              "}, 300);</script>")


def flood_body(n):
    return hashlib.shake_256(b"flood %d" % n).digest(4096)


def attachment_page(script):
    return (f"<!doctype html><html><head><title>Downloads</title></head><body>"
            f"<p>Downloads</p><script>{script}</script></body></html>")


class DownloadSite(LocalPages):
    """Serves the files; `slow_closed` is set when the reader of the slow
    file went away before its end."""

    def __init__(self):
        self.slow_started = threading.Event()
        self.slow_closed = threading.Event()

    def answer(self, handler, parts):
        binary = "application/octet-stream"
        path = parts.path
        if path == "/attachment":
            handler.send_body(BODY, binary, headers=[("Content-Disposition", 'attachment; filename="relatorio.bin"')])
        elif path == "/hostile":
            quoted = urllib.parse.quote(HOSTILE, safe="")
            handler.send_body(BODY, binary, headers=[
                ("Content-Disposition", f"attachment; filename=\"x.bin\"; filename*=UTF-8''{quoted}")])
        elif path == "/menu":
            # A link over the upper part of the page, nothing under the lower.
            handler.send_page(MENU_PAGE)
        elif path in ("/plain.bin", "/pelo%20menu.bin"):
            handler.send_body(BODY, binary)
        elif path == "/link":
            # The download attribute names the file; a click the page makes itself.
            handler.send_page(attachment_page(
                "var a = document.createElement('a'); a.href = '/plain.bin';"
                "a.download = 'nome do atributo.dat'; document.body.appendChild(a); a.click();"))
        elif path == "/new-tab-link":
            # A link that opens its address in a new tab; the address is a file.
            handler.send_page(NEW_TAB_LINK_PAGE)
        elif path == "/flood":
            handler.send_page(FLOOD_PAGE)
        elif path.startswith("/flood/"):
            handler.send_body(flood_body(int(path.rsplit("/", 1)[1])), binary)
        elif path == "/slow":
            self.slow(handler)
        else:
            return False
        return True

    def slow(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="lento.bin"')
        handler.send_header("Content-Length", str(SLOW_SIZE))
        handler.end_headers()
        chunk = b"z" * 65536
        try:
            sent = 0
            while sent < SLOW_SIZE:
                handler.wfile.write(chunk)
                handler.wfile.flush()
                sent += len(chunk)
                self.slow_started.set()
                time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            self.slow_closed.set()


class DownloadsEndToEnd(LocalPagesTestCase):
    folder_prefix = "zelm-downloads-"
    site_class = DownloadSite

    def setUp(self):
        super().setUp()
        self.downloads = os.path.join(self.home, "Downloads")

    def names(self, folder=None):
        folder = folder or self.downloads
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def wait_file(self, path, body=BODY):
        """Waits for the finished file; it appears only once complete."""
        def complete():
            if not os.path.exists(path):
                return False
            with open(path, "rb") as f:
                return f.read() == body
        wait_for(complete, EVENT_TIMEOUT, f"{path} with the whole body",
                 lambda: f"folder: {self.names(os.path.dirname(path))}\n" + self.browser.explain())

    def everything_under_home(self):
        found = []
        for root, dirs, files in os.walk(self.home):
            found += [os.path.relpath(os.path.join(root, name), self.home) for name in files]
        return sorted(found)

    def test_an_attachment_lands_byte_identical_in_the_xdg_download_folder(self):
        config = os.path.join(self.home, ".config")
        os.makedirs(config)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR="$HOME/Transfer\u00eancias"\n')
        folder = os.path.join(self.home, "Transfer\u00eancias")
        b = self.start()
        b.open_address("http://files.test/attachment")
        self.wait_file(os.path.join(folder, "relatorio.bin"))
        self.assertEqual(self.names(folder), ["relatorio.bin"], "no partial file is left beside it")
        # Again: the first file is kept and the second gets a number.
        b.open_address("http://files.test/attachment")
        self.wait_file(os.path.join(folder, "relatorio (1).bin"))
        self.assertEqual(self.names(folder), ["relatorio (1).bin", "relatorio.bin"])
        self.assertFalse(os.path.exists(self.downloads), "~/Downloads is only the fallback")

    def test_a_hostile_name_stays_inside_the_folder_and_the_download_attribute_names_the_file(self):
        b = self.start()
        b.open_address("http://files.test/hostile")
        wait_for(lambda: len(self.names()) == 1 and not self.names()[0].endswith(".part"), EVENT_TIMEOUT,
                 "the hostile download to finish", lambda: f"home: {self.everything_under_home()}")
        name = self.names()[0]
        self.wait_file(os.path.join(self.downloads, name))
        self.assertFalse(name.startswith("."), name)
        self.assertFalse(any(ord(c) < 0x20 for c in name), repr(name))
        outside = [p for p in self.everything_under_home()
                   if not p.startswith("Downloads" + os.sep) and ("evil" in p or "desktop" in p)]
        self.assertEqual(outside, [], "nothing was written outside the download folder")
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config", "autostart")))

        b.open_address("http://files.test/link")
        self.wait_file(os.path.join(self.downloads, "nome do atributo.dat"))

    def test_a_file_a_link_opens_in_a_new_tab_leaves_no_blank_tab(self):
        b = self.start()
        b.open_address("http://files.test/new-tab-link", new_tab=False)
        b.wait_title("http://files.test/new-tab-link", NEW_TAB_LINK_TITLE)
        ox, oy = b.window_origin()
        b._xdotool("mousemove", str(ox + CONTENT_LEFT + 150), str(oy + 150), "click", "1")
        self.wait_file(os.path.join(self.downloads, "relatorio.bin"))
        # The address bar now acts on the page with the link, shown again;
        # the session written for it holds no other tab.
        b.open_address("http://files.test/menu", new_tab=False)
        b.wait_title("http://files.test/menu", MENU_TITLE)
        tabs = [tab["url"] for space in b.read_session()["spaces"] for tab in space["tabs"]]
        self.assertEqual(tabs, ["http://files.test/menu"])

    def test_a_page_downloading_on_its_own_asks_once_and_gets_only_what_the_user_allows(self):
        b = self.start()
        card = lambda: b.pixel(*ALLOW_BUTTON_EDGE) == ACCENT["light"]
        flood = lambda host, n: os.path.join(self.downloads, f"lote-{n}.bin")
        for host, allow in (("flood.test", False), ("flood2.test", True)):
            with self.subTest(allow=allow):
                asked = len(self.pages.reported("flood"))
                for name in self.names():
                    os.remove(os.path.join(self.downloads, name))
                b.open_address(f"http://{host}/flood", new_tab=False)
                self.wait_file(flood(host, 1), flood_body(1))
                wait_for(card, EVENT_TIMEOUT, "the question about the other files", b.explain)
                wait_for(lambda: len(self.pages.reported("flood")) > asked, EVENT_TIMEOUT,
                         "the page to ask for its last file", b.explain)
                b.shot(f"many downloads question {host}")
                self.assertEqual(self.names(), ["lote-1.bin"], "a file came before the answer")
                b.look()
                b.click(*(ALLOW_BUTTON if allow else BLOCK_BUTTON))
                wait_for(lambda: not card(), EVENT_TIMEOUT, "the question to close", b.explain)
                if allow:
                    for n in range(2, FLOOD_FILES + 1):
                        self.wait_file(flood(host, n), flood_body(n))
                    self.assertEqual(self.names(), [f"lote-{n}.bin" for n in range(1, FLOOD_FILES + 1)])
                else:
                    # Every file was asked for before the answer, so nothing
                    # refused can still be on its way.
                    self.assertEqual(self.names(), ["lote-1.bin"])

    def menu_item_above_last(self, x, y):
        """Right-clicks the page and takes the item above the menu's last one
        (Up from no item wraps to the last): "Salvar link como" over a link
        (above "copy link address"), "Salvar página" elsewhere (above "view
        page source")."""
        b = self.browser
        ox, oy = b.window_origin()
        b._xdotool("mousemove", str(ox + x), str(oy + y), "click", "3")
        menu = b.wait_popup("the page menu")
        b.keys("Up", "Up", "Return")
        b.wait_popup_closed(menu, "the page menu to close")

    def test_save_link_and_save_page_from_the_page_menu_land_in_the_folder(self):
        b = self.start()
        b.open_address("http://files.test/menu", new_tab=False)
        b.wait_title("http://files.test/menu", MENU_TITLE)
        self.menu_item_above_last(CONTENT_LEFT + 150, 150)
        self.wait_file(os.path.join(self.downloads, "pelo menu.bin"))
        self.menu_item_above_last(CONTENT_LEFT + 150, 500)
        page = os.path.join(self.downloads, MENU_TITLE + ".mhtml")
        wait_for(lambda: "Salvar esta" in e2e.read_text(page), EVENT_TIMEOUT, f"the saved page {page}",
                 lambda: f"folder: {self.names()}\n" + b.explain())
        self.assertEqual(self.names(), [MENU_TITLE + ".mhtml", "pelo menu.bin"])

    def test_a_download_cancelled_from_the_list_leaves_no_partial_file(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                if theme == "dark":
                    self.browser.kill()
                    for name in self.names():
                        os.remove(os.path.join(self.downloads, name))
                self.pages.slow_started.clear()
                self.pages.slow_closed.clear()
                b = self.start(theme)
                b.open_address("http://files.test/attachment")
                self.wait_file(os.path.join(self.downloads, "relatorio.bin"))
                b.open_address("http://files.test/slow")
                partial = os.path.join(self.downloads, "lento.bin.part")
                wait_for(lambda: self.pages.slow_started.is_set() and os.path.exists(partial), EVENT_TIMEOUT,
                         "the slow download to start", lambda: f"folder: {self.names()}\n" + b.explain())
                width, height = b.size()
                b.shot(f"downloads indicator {theme}")
                b.click(width - INDICATOR[0], height - INDICATOR[1])
                corner = list_corner(2)
                wait_for(lambda: b.pixel(width - corner[0], height - corner[1]) == PANEL[theme], EVENT_TIMEOUT,
                         "the downloads list", b.explain)
                b.shot(f"downloads list {theme}")
                cancel = first_row_cancel(2)
                b.click(width - cancel[0], height - cancel[1])
                wait_for(self.pages.slow_closed.is_set, EVENT_TIMEOUT, "the slow download to be cut off",
                         lambda: f"folder: {self.names()}\n" + b.explain())
                wait_for(lambda: self.names() == ["relatorio.bin"], EVENT_TIMEOUT,
                         "only the finished file in the folder", lambda: f"folder: {self.names()}")
                b.shot(f"downloads cancelled {theme}")


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
