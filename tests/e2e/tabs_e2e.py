#!/usr/bin/env python3
"""End-to-end tests of reaching every tab in a long session: the sidebar
scrolled by the wheel, the command bar's tab search, the tab keys (also
while a page has the keyboard), reopening a closed tab, and a space made,
named and filled through the interface that survives a restart.

Usage: tabs_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of a scrolled sidebar, an
overflowing top bar, the command bar listing tabs and the space name editor
are written there in both themes.
"""
import os
import subprocess
import sys
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, Browser, BrowserTestCase, wait_for

TABS = 60
# The default window is 1280 x 760 with a 244-pixel sidebar: the list of
# loose tabs starts at 108, one row every 31 pixels, and shows down to 708.
ROW_X = 120
FOCUS_SPOT = (150, 64)  # between the tool buttons and the address field: nothing but the window
PAGE_SPOT = (700, 400)
SHOTS = os.environ.get("ZELM_E2E_SHOTS")


def row_y(index_from_top):
    return 108 + 31 * index_from_top + 14


def tab(i):
    return {"title": f"Report {i}", "url": f"https://tab{i}.example/page{i}", "pinned": False, "folderIndex": -1}


class TabsBrowser(Browser):
    def keys(self, *keys):
        self._xdotool("key", "--delay", "80", *keys)

    def type(self, text):
        self._xdotool("type", "--delay", "40", text)

    def move(self, x, y):
        ox, oy = self.window_origin()
        self._xdotool("mousemove", str(ox + x), str(oy + y))

    def focus(self):
        """A click on the chrome where nothing is gives the window the keyboard."""
        self.click(*FOCUS_SPOT)
        time.sleep(0.3)

    def wheel_down(self, x, y, notches):
        self.move(x, y)
        self._xdotool("click", "--repeat", str(notches), "--delay", "20", "5")

    def drag(self, start, end):
        """Presses, moves in small steps (so the drag is seen) and releases."""
        ox, oy = self.window_origin()
        self._xdotool("mousemove", str(ox + start[0]), str(oy + start[1]), "mousedown", "1")
        steps = 12
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self._xdotool("mousemove", str(ox + x), str(oy + y))
            time.sleep(0.03)
        self._xdotool("mouseup", "1")

    def open_chip_menu_entry(self, downs):
        """Chooses an entry of the first space chip's menu by keys, once the menu is there."""
        ox, oy = self.window_origin()
        self._xdotool("mousemove", str(ox + 25), str(oy + 738), "click", "3")
        menu = self.wait_popup("the space chip's menu")
        self.keys(*["Down"] * downs, "Return")
        self.wait_popup_closed(menu, "the menu to close")

    def shot(self, name):
        if not SHOTS:
            return
        os.makedirs(SHOTS, exist_ok=True)
        env = dict(os.environ, DISPLAY=self.display.name)
        time.sleep(0.8)  # the last repaint
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], env=env, check=False)


class TabsEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-tabs-e2e-"

    def setUp(self):
        super().setUp()
        self.browser = TabsBrowser(self.display, self.site, self.folder)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def start_with_many_tabs(self, **settings):
        self.browser.write_session([{"name": "Test", "folders": [], "tabs": [tab(i) for i in range(TABS)]}], **settings)
        self.browser.start()

    def requested(self, i):
        return [f"tab{i}.example", f"/page{i}"] in self.site.requests()

    def wait_loaded(self, i, what):
        wait_for(lambda: self.requested(i), EVENT_TIMEOUT, what, self.browser.explain)

    def wait_titled(self, url):
        """Until the page of `url` reported its own title: its web view is in
        place (Qt may remake the native window for the first one, which
        takes the keyboard focus away)."""
        def titled():
            return any(t["url"] == url and not t["title"].startswith("Report ")
                       for s in self.browser.read_session()["spaces"] for t in s["tabs"])
        wait_for(titled, EVENT_TIMEOUT, f"the title of {url}", self.browser.explain)

    def test_the_wheel_brings_the_last_row_into_view_and_clicking_it_loads_its_page(self):
        earlier = len(self.site.requests())  # the site serves every test of the class
        self.start_with_many_tabs()
        # 60 rows and the new-tab row are 1888 pixels long, 600 show: 30 notches of 48 are plenty.
        self.browser.wheel_down(ROW_X, 400, 30)
        self.browser.shot("scrolled sidebar, light")
        # Scrolled to the end the new-tab row ends at 708 and the last tab's row is just above it.
        self.browser.click(ROW_X, 708 - 28 - 3 - 14)
        self.wait_loaded(TABS - 1, "the last tab's page")
        self.assertNotIn(["tab0.example", "/page0"], self.site.requests()[earlier:], "no other row was hit")

    def test_typing_a_later_tabs_title_in_the_command_bar_loads_that_tab(self):
        self.start_with_many_tabs()
        self.browser.focus()
        self.browser.keys("ctrl+l")
        self.browser.wait_popup("the command bar")
        self.browser.type("Report 47")
        self.browser.keys("Down")
        self.browser.shot("command bar listing tabs, light")
        self.browser.keys("Return")
        self.wait_loaded(47, "the page of the tab found by its title")
        state = self.browser.read_session()
        self.assertEqual(len(state["spaces"][0]["tabs"]), TABS, "a found tab is shown, not opened again")

    def test_tab_keys_go_to_the_last_tab_and_back_while_a_page_has_the_keyboard(self):
        self.start_with_many_tabs()
        self.browser.click(ROW_X, row_y(0))
        self.wait_loaded(0, "the first tab's page")
        self.wait_titled(tab(0)["url"])
        self.browser.click(*PAGE_SPOT)  # the page takes the keyboard
        time.sleep(0.5)
        self.browser.keys("ctrl+9")
        self.wait_loaded(TABS - 1, "the last tab's page after Ctrl+9")
        self.browser.keys("ctrl+shift+Tab")
        self.wait_loaded(TABS - 2, "the tab before the last after Ctrl+Shift+Tab")
        self.browser.keys("ctrl+Prior")
        self.wait_loaded(TABS - 3, "the tab before that after Ctrl+PageUp")

    def test_keys_pressed_right_after_the_first_page_opens_reach_the_browser(self):
        # The first page of the run brings the engine into the window: it
        # stays the same native window all the while, so no key pressed
        # meanwhile is lost. Ctrl+W pressed while the page before still
        # answers waits for that answer. Six presses from the click on: six
        # tabs go, in order.
        self.start_with_many_tabs()
        window = self.browser.window
        self.browser.click(ROW_X, row_y(0))
        self.browser._xdotool("key", "--delay", "100", *["ctrl+w"] * 6)
        urls = lambda: [t["url"] for t in self.browser.read_session()["spaces"][0]["tabs"]]
        wait_for(lambda: len(urls()) <= TABS - 6, EVENT_TIMEOUT, "six tabs to leave session.json", self.browser.explain)
        self.assertEqual(self.browser.wait_window_mapped(), window, "one native window for the whole run")
        self.assertEqual(self.browser.close(), 0)
        self.assertEqual(urls(), [tab(i)["url"] for i in range(6, TABS)], "each press closed one tab, in order")

    def test_closing_a_tab_and_reopening_it_brings_it_back_at_its_place(self):
        self.start_with_many_tabs()
        self.browser.click(ROW_X, row_y(3))
        self.wait_loaded(3, "the fourth tab's page")
        self.wait_titled(tab(3)["url"])
        self.browser.focus()
        self.browser.keys("ctrl+w")
        urls = lambda: [t["url"] for t in self.browser.read_session()["spaces"][0]["tabs"]]
        wait_for(lambda: len(urls()) == TABS - 1, EVENT_TIMEOUT, "the closed tab to leave session.json")
        self.assertNotIn(tab(3)["url"], urls())
        loads_before = self.site.requests().count(["tab3.example", "/page3"])
        self.browser.keys("ctrl+shift+t")
        wait_for(lambda: len(urls()) == TABS, EVENT_TIMEOUT, "the reopened tab in session.json")
        self.assertEqual(urls()[3], tab(3)["url"])
        wait_for(lambda: self.site.requests().count(["tab3.example", "/page3"]) > loads_before, EVENT_TIMEOUT,
                 "the reopened tab's page")

    def test_a_space_made_and_named_in_the_interface_keeps_a_moved_tab_after_a_restart(self):
        self.browser.write_session([{"name": "Test", "folders": [], "tabs": [tab(i) for i in range(5)]}])
        self.browser.start()
        self.browser.focus()
        # The menu of the space chip: three browser entries, then "Renomear espaço",
        # "Novo espaço" and "Nova pasta".
        self.browser.open_chip_menu_entry(5)
        self.browser.shot("space name editor, light")
        self.browser.keys("ctrl+a")
        self.browser.type("Viagem")
        self.browser.keys("Return")
        names = lambda: [s["name"] for s in self.browser.read_session()["spaces"]]
        wait_for(lambda: names() == ["Test", "Viagem"], EVENT_TIMEOUT, "the named space in session.json")
        # Each chip as wide as its name: back to "Test" (10 to about 50), then
        # drag its first row onto "Viagem" (from about 55 to 115).
        self.browser.click(25, 738)
        time.sleep(0.5)  # the repaint that registers the shown space's rows, which the drag starts on
        self.browser.drag((ROW_X, row_y(0)), (80, 738))
        moved = lambda: [t["url"] for t in self.browser.read_session()["spaces"][1]["tabs"]]
        wait_for(lambda: moved() == [tab(0)["url"]], EVENT_TIMEOUT, "the moved tab in the new space")
        self.assertEqual(self.browser.close(), 0)

        # The session is loaded before the window is shown; the close saves
        # what was loaded.
        self.browser.start()
        self.assertEqual(self.browser.close(), 0)
        state = self.browser.read_session()
        self.assertEqual([s["name"] for s in state["spaces"]], ["Test", "Viagem"])
        self.assertEqual([t["url"] for t in state["spaces"][1]["tabs"]], [tab(0)["url"]])
        self.assertEqual(len(state["spaces"][0]["tabs"]), 4)

    @unittest.skipUnless(SHOTS, "screenshots only when ZELM_E2E_SHOTS names a folder")
    def test_screens_in_both_themes(self):
        for theme in ("light", "dark"):
            self.start_with_many_tabs(theme=theme)
            self.browser.wheel_down(ROW_X, 400, 12)
            self.browser.shot(f"scrolled sidebar, {theme}")
            self.browser.focus()
            self.browser.keys("ctrl+l")
            self.browser.wait_popup("the command bar")
            self.browser.type("Report 1")
            self.browser.keys("Down", "Down")
            self.browser.shot(f"command bar listing tabs, {theme}")
            self.browser.keys("Escape")
            self.browser.open_chip_menu_entry(5)
            self.browser.shot(f"space name editor, {theme}")
            self.browser.keys("Escape")
            self.browser.close()
            self.start_with_many_tabs(theme=theme, tabBarPosition="top")
            self.browser.wheel_down(600, 21, 10)  # the strip scrolls sideways under the wheel
            self.browser.shot(f"overflowing top bar, {theme}")
            self.browser.close()


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
