#!/usr/bin/env python3
"""End-to-end tests of the filter lists in the running browser: rules that
depend on the page making a request, exceptions (also of a built-in rule,
in the user's own list), and element hiding with its exceptions.

Usage: adblock_e2e.py ZELM_BROWSER ZELM_CHROME_REGIONS [unittest args]
"""
import os
import sys
import time
import unittest

import browser_e2e
from browser_e2e import EVENT_TIMEOUT, Browser, BrowserTestCase, wait_for

TEST_LIST = """[Adblock Plus 2.0]
! Title: end-to-end test list
||tracker.example^$third-party
||cdn.example^
@@||cdn.example/allowed.png
"""

# The user's own list: hiding rules, an exception for one site, and an
# exception for a host the built-in list blocks.
USER_LIST = """##.ad-banner
##.marker-ad
keep.example#@#.ad-banner
@@||cdn.segment.com^
"""


def embed(host, *images):
    return f"https://{host}/embed?" + "&".join(f"img={src}" for src in images)


class AdBlockEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-adblock-e2e-"

    def setUp(self):
        super().setUp()
        self.browser = Browser(self.display, self.site, self.folder)
        filters = os.path.join(self.folder, "zelm_userdata", "filters")
        os.makedirs(filters)
        # The list's address points at the local site; it was checked just
        # now, so the test does not depend on an update.
        with open(os.path.join(filters, "lists.conf"), "w") as f:
            f.write(f"e2e http://127.0.0.1:{self.site.port}/e2e-list.txt\n")
        with open(os.path.join(filters, "e2e.txt"), "w") as f:
            f.write(TEST_LIST)
        now = int(time.time())
        with open(os.path.join(filters, "e2e.state"), "w") as f:
            f.write(f"etag=\nlast-modified=\nupdated={now}\nchecked={now}\n")
        with open(os.path.join(self.folder, "zelm_userdata", "adblock_custom.txt"), "w") as f:
            f.write(USER_LIST)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def open_tab_until_loaded(self, index, done_title="embed done"):
        """Clicks the tab (again, while the window is still settling) until its
        page has done its work."""
        def title():
            return self.browser.read_session()["spaces"][0]["tabs"][index]["title"]

        deadline = time.monotonic() + EVENT_TIMEOUT
        while time.monotonic() < deadline:
            self.browser.click_tab(index)
            try:
                wait_for(lambda: title() != f"t{index}", 10, f"tab {index} to start loading")
                break
            except AssertionError:
                continue
        wait_for(lambda: title() == done_title, EVENT_TIMEOUT, f"tab {index} to finish loading")

    def requested(self, host, path):
        return [host, path] in self.site.requests()

    def test_rules_exceptions_and_element_hiding_decide_by_the_page_that_asks(self):
        tabs = [
            embed("news.example", "https://tracker.example/third.png", "https://cdn.example/allowed.png",
                  "https://cdn.example/blocked.png", "/own.png", "https://ad.doubleclick.net/built-in.png"),
            embed("tracker.example", "https://tracker.example/first.png"),
            "https://news.example/hiding",
            "https://keep.example/hiding",
        ]
        self.browser.write_session(browser_e2e.one_space(
            [{"title": f"t{i}", "url": url, "pinned": False, "folderIndex": -1} for i, url in enumerate(tabs)]))
        self.browser.start()
        for index in range(len(tabs)):
            self.open_tab_until_loaded(index, "hiding done" if tabs[index].endswith("/hiding") else "embed done")
        # Another site's page: the third-party rule blocks; the exception
        # lets its one image through while the rest of that host stays blocked.
        self.assertTrue(self.requested("news.example", "/own.png"))
        self.assertFalse(self.requested("tracker.example", "/third.png"))
        self.assertTrue(self.requested("cdn.example", "/allowed.png"))
        self.assertFalse(self.requested("cdn.example", "/blocked.png"))
        # The tracker's own page: first party, so the same rule lets it load.
        self.assertTrue(self.requested("tracker.example", "/first.png"))
        # A built-in rule blocks; the user's exception lets another one's
        # host through.
        self.assertFalse(self.requested("ad.doubleclick.net", "/built-in.png"))
        self.assertTrue(self.requested("cdn.segment.com", "/analytics.js/v1/e2e/analytics.min.js"))
        # The user's "##.ad-banner" hides the box; on the site with the
        # "#@#" exception it stays, while the other rule hides there too.
        self.assertTrue(self.requested("news.example", "/report?ad=hidden&marker=hidden"), self.site.requests())
        self.assertTrue(self.requested("keep.example", "/report?ad=shown&marker=hidden"), self.site.requests())


if __name__ == "__main__":
    browser_e2e.BROWSER = sys.argv.pop(1)
    browser_e2e.CHROME_REGIONS = sys.argv.pop(1)
    unittest.main()
