#!/usr/bin/env python3
"""End-to-end tests of what a hostile page can get from the vault, driven
by real clicks on a virtual X display: a page harvesting logins with
synthetic events after an unlock gets none, while a real click on the
browser's own suggestion fills the visible form; a page flooding submits
leaves one question on a bar and the browser's memory flat.

Usage: autofill_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the suggestion list
and the save bar in both themes are written there.
"""
import os
import re
import shutil
import sys
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, BrowserTestCase, wait_for
from commands_e2e import (CONTENT_LEFT, EMPTY_SIDEBAR, ENTER_PASSWORD, FIRST_SUGGESTION, FIXTURE_PASSWORD,
                          FIXTURE_VAULT, SAVE_QUESTION, USER_FIELD, VAULT_MANAGER, UserBrowser)

PAGE_BODY = (CONTENT_LEFT + 500, 400)
BAIT = (CONTENT_LEFT + 240, 192)  # the trap pages' button (site_server.py)
FLOOD_SECONDS = 60


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class AutofillEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-autofill-"

    def setUp(self):
        super().setUp()
        home = os.path.join(self.folder, "home")
        app = os.path.join(self.folder, "app")
        os.makedirs(home)
        os.makedirs(app)
        self.browser = UserBrowser(self.display, self.site, app, home)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def leaks(self):
        return [r for r in self.site.requests() if r[1].startswith("/leak")]

    def test_a_harvesting_page_gets_nothing_and_a_real_click_fills_the_visible_form(self):
        os.makedirs(os.path.dirname(self.browser.vault), exist_ok=True)
        shutil.copy(FIXTURE_VAULT, self.browser.vault)
        b = self.browser.start()
        b.click(*EMPTY_SIDEBAR)
        b.keys("ctrl+shift+k")
        b.answer(ENTER_PASSWORD, "Return", text=FIXTURE_PASSWORD)
        b.answer(VAULT_MANAGER, "Escape")

        page = "https://example.com/harvest"
        b.open_address("example.com/harvest")

        def state():
            # The engine trims a title's trailing spaces.
            m = re.match(r"attempts (\d+) \| filled ?(.*)$", b.tab_title(page) or "")
            return (int(m.group(1)), m.group(2)) if m else None

        # Five seconds of synthetic focus and clicks on the hidden form.
        wait_for(lambda: (state() or (0, ""))[0] >= 25, EVENT_TIMEOUT, "25 harvesting attempts")
        self.assertEqual(self.leaks(), [])
        self.assertEqual(state()[1], "", "the page got a login without the user")

        for theme in ("light", "dark"):
            if theme == "dark":
                b.click(*EMPTY_SIDEBAR)
                b.keys("ctrl+shift+d")
            b.wait_suggestions(theme)
            b.shot(f"suggestions {theme}")
        b.look()
        b.click(*FIRST_SUGGESTION)
        wait_for(lambda: (state() or (0, ""))[1] == "alice s3cret", EVENT_TIMEOUT, "the visible form to be filled")
        # The harvester keeps trying; the login went into the visible form only.
        done = state()[0]
        wait_for(lambda: state()[0] >= done + 10, EVENT_TIMEOUT, "ten more harvesting attempts")
        self.assertEqual(self.leaks(), [])

        # A double-click on a button whose first press focuses a login field
        # where the list would open under the pointer: both presses reach
        # the page, and nothing is filled.
        for path in ("/trap-tiny", "/trap-under"):
            with self.subTest(path=path):
                trap = "https://example.com" + path
                b.open_address("example.com" + path, new_tab=False)
                b.wait_title(trap, "trap 0 | filled")
                b.double_click(*BAIT)
                b.wait_title(trap, "trap 2 | filled")
                b.shot(f"after the double-click on {path}")
        # The list, opened by the user's own click on the field and read
        # before choosing, fills the form.
        b.click(*PAGE_BODY)
        b.wait_suggestions("dark")
        b.look()
        b.click(*FIRST_SUGGESTION)
        b.wait_title(trap, "trap 2 | filled alice s3cret")

    def test_a_submit_flood_leaves_one_question_and_memory_flat(self):
        b = self.browser.start()
        page = "https://flood.example/flood"
        b.open_address("flood.example/flood")

        def submits():
            m = re.match(r"submits (\d+)$", b.tab_title(page) or "")
            return int(m.group(1)) if m else 0

        # Submits from script alone, with no person at the page, ask nothing.
        wait_for(lambda: submits() >= 20, EVENT_TIMEOUT, "20 submits from script")
        self.assertFalse(b.save_bar_shown())

        # A real click gives the page a few seconds of user activation, and
        # its submits then reach the browser: one question, on the bar.
        b.click(*PAGE_BODY)
        wait_for(b.save_bar_shown, EVENT_TIMEOUT, "the save bar")
        b.shot("save bar flood light")
        start_rss = rss_kib(b.proc.pid)
        deadline = time.monotonic() + FLOOD_SECONDS
        samples = []
        while time.monotonic() < deadline:
            b.click(*PAGE_BODY)  # keeps the page's activation, so the flood goes on
            samples.append(rss_kib(b.proc.pid))
            self.assertEqual(b.windows(SAVE_QUESTION), [], "a modal question appeared")
            time.sleep(2)  # the pace of the samples, not a wait for an event
        self.assertTrue(b.save_bar_shown(), "the one question stays until answered")
        growth_mib = (max(samples) - start_rss) / 1024
        print(f"\nflood: {submits()} submits, RSS {start_rss / 1024:.0f} MiB -> max {max(samples) / 1024:.0f} MiB "
              f"over {FLOOD_SECONDS} s", file=sys.stderr)
        self.assertLess(growth_mib, 40, "memory grew with the flood")

        b.click(*EMPTY_SIDEBAR)
        b.keys("ctrl+shift+d")
        wait_for(lambda: b.save_bar_shown("dark"), EVENT_TIMEOUT, "the save bar in the dark theme")
        b.shot("save bar flood dark")
        b.answer_save_bar(False, "dark")
        self.assertFalse(b.save_bar_shown("dark"))


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
