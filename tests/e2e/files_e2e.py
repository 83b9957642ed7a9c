#!/usr/bin/env python3
"""End-to-end tests of how the browser treats its files: a page that
changes its title and address in a loop causes at most one session write
per second, a FIFO in place of session.json neither hangs the start nor is
lost, a hang-up signal or a lost display still end with the last save, and
a data folder on a disk that fills up says why in the window until the
disk takes the session again.

Usage: files_e2e.py ZELM_BROWSER ZELM_CHROME_REGIONS [unittest args]
"""
import ctypes
import json
import os
import signal
import subprocess
import select
import stat
import shutil
import struct
import sys
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, START_TIMEOUT, Browser, BrowserTestCase, wait_for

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


    # --- The last save on every way out --------------------------------------

    def hand_over(self, browser, url, run=()):
        """`url` handed to the running browser by a later start, as a desktop
        link would; `run` prefixes the command (to enter the browser's mounts)."""
        result = subprocess.run([*run, browser.exe, url], cwd=self.folder, env=browser.environment(),
                                capture_output=True, text=True, timeout=START_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)

    def session_urls(self, browser):
        return [t["url"] for s in browser.read_session()["spaces"] for t in s["tabs"]]

    def change_only_memory_holds(self, browser):
        """A change made less than a second after the last write: the save
        rhythm holds it back, so only memory has it for a moment."""
        self.hand_over(browser, "https://last.example/one")
        wait_for(lambda: "https://last.example/one" in self.session_urls(browser), EVENT_TIMEOUT,
                 "the first change on disk", browser.explain)
        self.hand_over(browser, "https://last.example/two")
        return "https://last.example/two"

    def test_a_hang_up_signal_ends_with_the_last_save(self):
        self.browser.start()
        url = self.change_only_memory_holds(self.browser)
        self.browser.proc.send_signal(signal.SIGHUP)
        self.assertEqual(self.browser.proc.wait(EVENT_TIMEOUT), 0)
        self.assertIn(url, self.session_urls(self.browser))

    def test_a_lost_display_ends_with_the_last_save(self):
        # A display of its own: the one the other tests share stays up.
        display = e2e.VirtualDisplay().__enter__()
        browser = Browser(display, self.site, self.folder)
        try:
            browser.start()
            url = self.change_only_memory_holds(browser)
            display.proc.kill()
            display.proc.wait(10)
            # The platform ends the program itself once its display is gone.
            browser.proc.wait(EVENT_TIMEOUT)
            self.assertIn(url, self.session_urls(browser), browser.explain())
        finally:
            browser.kill()

    # --- A disk that fills up ---------------------------------------------------

    def notices(self):
        with open(self.browser.stderr_path, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line.startswith("zelm: notice")]

    def in_mounts(self, *command):
        """Runs `command` inside the browser's own mounts."""
        subprocess.run(["nsenter", "-t", str(self.browser.proc.pid), "-m", *command], check=True,
                       capture_output=True, timeout=EVENT_TIMEOUT)

    def test_a_full_disk_is_said_in_the_window_until_the_session_is_written(self):
        if os.geteuid() != 0 or not shutil.which("nsenter"):
            self.skipTest("needs root (for a mount namespace) and nsenter")
        data = os.path.dirname(self.browser.session)
        os.makedirs(data)
        # The browser in mounts of its own, its data folder a small tmpfs.
        self.browser.exe_prefix = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                                   f"mount -t tmpfs -o size=64m,mode=0700 zelm {data} && exec \"$0\" \"$@\""]
        self.browser.start()
        wait_for(lambda: os.path.exists(f"/proc/{self.browser.proc.pid}/root{data}/instance.socket"), EVENT_TIMEOUT,
                 "the browser to hold its data folder", self.browser.explain)
        in_ns = ["nsenter", "-t", str(self.browser.proc.pid), "-m"]
        session = f"/proc/{self.browser.proc.pid}/root{self.browser.session}"

        def saved_urls():
            with open(session, encoding="utf-8") as f:
                return [t["url"] for s in json.load(f)["spaces"] for t in s["tabs"]]

        # Twice, so the notice is shown anew for a new failure. (A read-only
        # remount cannot be had here: the engine keeps files of its profile
        # open for writing; the unit tests write-protect a disk under the
        # browser's core.)
        failing = ("zelm: notice [session-save]: Não foi possível salvar a sessão: o disco está cheio. "
                   "As alterações estão guardadas na memória; tentando de novo…")
        for i in range(2):
            shown = self.notices().count(failing)
            self.in_mounts("sh", "-c", f"cat /dev/zero > {data}/filler || true")
            url = f"https://disk.example/while-{i}"
            self.hand_over(self.browser, url, run=in_ns)
            wait_for(lambda: self.notices().count(failing) > shown, EVENT_TIMEOUT, "the notice that the disk is full",
                     self.browser.explain)
            self.assertNotIn(url, saved_urls())
            gone = len([n for n in self.notices() if n == "zelm: notice ended [session-save]"])
            self.in_mounts("rm", f"{data}/filler")
            wait_for(lambda: len([n for n in self.notices() if n == "zelm: notice ended [session-save]"]) > gone,
                     EVENT_TIMEOUT, "the notice to go once the disk takes the session", self.browser.explain)
            self.assertIn(url, saved_urls(), "nothing was lost")
        self.assertEqual(self.browser.close(), 0)


if __name__ == "__main__":
    e2e.BROWSER, e2e.CHROME_REGIONS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
