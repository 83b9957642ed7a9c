#!/usr/bin/env python3
"""End-to-end tests of how the browser treats its files: a page that
changes its title and address in a loop causes at most one session write
per second, and a FIFO in place of session.json neither hangs the start
nor is lost.

Usage: files_e2e.py ZELM_BROWSER ZELM_CHROME_REGIONS [unittest args]
"""
import ctypes
import os
import select
import stat
import struct
import sys
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, Browser, BrowserTestCase, wait_for

IN_MOVED_TO = 0x00000080
IN_CLOSE_WRITE = 0x00000008


class RenameWatch:
    """Records when a file name in a folder is renamed into place (inotify),
    so writes that follow each other closely are all seen."""

    def __init__(self, folder, name):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self.libc.inotify_add_watch(self.fd, folder.encode(), IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")
        self.name = name.encode()
        self.times = []

    def collect(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                if left == 0.0:
                    break
                continue
            now = time.monotonic()
            data = os.read(self.fd, 65536)
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0")
                offset += 16 + length
                if mask & IN_MOVED_TO and name == self.name:
                    self.times.append(now)
        return self.times

    def close(self):
        os.close(self.fd)


class FilesEndToEnd(BrowserTestCase):
    def setUp(self):
        super().setUp()
        self.browser = Browser(self.display, self.site, self.folder)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def test_a_title_loop_causes_at_most_one_session_write_per_second(self):
        self.browser.write_session(e2e.one_space(
            [{"title": "Loop", "url": "https://loop.example/title-loop", "pinned": False, "folderIndex": -1}]))
        self.browser.start()
        watch = RenameWatch(os.path.dirname(self.browser.session), "session.json")
        try:
            self.browser.click_tab(0)
            wait_for(lambda: self.browser.read_session()["spaces"][0]["tabs"][0]["title"].startswith("loop "), EVENT_TIMEOUT,
                     "the looping title in session.json")
            # Events queued before now carry no time of their own: drop them.
            watch.collect(0)
            watch.times.clear()
            times = watch.collect(8)
        finally:
            watch.close()
        # The page changes its title a hundred times a second; without the
        # coalescing there would be hundreds of writes here.
        self.assertGreaterEqual(len(times), 4, "the loop keeps the session changing")
        # The times are when this test read the events: on a busy machine a
        # late read shortens the gap after it, so single gaps get a margin
        # and the second apart is checked on the average.
        gaps = [b - a for a, b in zip(times, times[1:])]
        self.assertGreaterEqual(min(gaps), 0.5, f"writes in a burst: {gaps}")
        self.assertGreaterEqual((times[-1] - times[0]) / len(gaps), 0.9, f"writes closer than a second apart: {gaps}")
        self.assertLessEqual(len(times), 9)
        tab = self.browser.read_session()["spaces"][0]["tabs"][0]
        self.assertLessEqual(len(tab["url"].encode()), 8192, "a 20 KB address is stored cut")
        self.assertTrue(tab["url"].startswith("https://loop.example/title-loop?n="))
        self.assertEqual(self.browser.close(), 0)
        self.assertTrue(self.browser.read_session()["spaces"][0]["tabs"][0]["title"].startswith("loop "))

    def test_a_fifo_in_place_of_the_session_is_named_and_kept_aside(self):
        folder = os.path.dirname(self.browser.session)
        os.makedirs(folder)
        os.mkfifo(self.browser.session)
        self.browser.start()  # a blocking read would never show the window
        text = wait_for(lambda: stat.S_ISREG(os.lstat(self.browser.session).st_mode)
                        and open(self.browser.session).read(), EVENT_TIMEOUT, "the first-run session.json")
        self.assertEqual([s["name"] for s in e2e.json.loads(text)["spaces"]], ["Personal", "Work", "Media"])
        kept = [n for n in os.listdir(folder) if n.startswith("session.json.unreadable-")]
        self.assertEqual(len(kept), 1, os.listdir(folder))
        self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(folder, kept[0])).st_mode))
        self.assertEqual(self.browser.close(), 0)
        with open(os.path.join(self.folder, "stderr.log"), encoding="utf-8") as f:
            log = f.read()
        self.assertIn("Sessão ignorada: " + self.browser.session + " não pôde ser lido (não é um arquivo comum).",
                      log)
        self.assertIn(os.path.join(folder, kept[0]), log)


if __name__ == "__main__":
    e2e.BROWSER, e2e.CHROME_REGIONS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
