#!/usr/bin/env python3
"""End-to-end tests of one browser per data folder: a later start hands its
addresses to the running browser and ends, a crashed browser leaves no lock
behind, and a link opened from the desktop (xdg-open, with the installed
menu entry as the default browser) arrives in the running browser.

Usage: instance_e2e.py ZELM_BROWSER ZELM_SETUP [unittest args]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, START_TIMEOUT, Browser, BrowserTestCase, wait_for

SETUP = None


def snapshot(folder):
    """The files directly in `folder` with their sizes and modification times
    (the engine's own folders below, and the log its helper processes share,
    are written by processes a stopped browser does not stop)."""
    found = {}
    for name in os.listdir(folder):
        if name.endswith(".log"):
            continue
        st = os.lstat(os.path.join(folder, name))
        found[name] = (st.st_size, st.st_mtime_ns)
    return found


def process_state(pid, task):
    """The state letter of one thread of a process (R, S, T, ...)."""
    with open(f"/proc/{pid}/task/{task}/stat", encoding="utf-8", errors="replace") as f:
        stat = f.read()
    return stat[stat.rindex(")") + 2]


def starve(proc, done):
    """Lets `proc` run 100 ms of every second until `done` is set."""
    while not done.is_set() and proc.poll() is None:
        proc.send_signal(signal.SIGSTOP)
        done.wait(0.9)
        proc.send_signal(signal.SIGCONT)
        time.sleep(0.1)
    if proc.poll() is None:
        proc.send_signal(signal.SIGCONT)


class InstanceEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-instance-"

    def setUp(self):
        super().setUp()
        self.browser = Browser(self.display, self.site, self.folder)
        self.data = os.path.join(self.folder, "zelm_userdata")
        self.socket = os.path.join(self.data, "instance.socket")

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def start_first(self, *args):
        self.browser.start(*args)
        wait_for(lambda: os.path.exists(self.socket), EVENT_TIMEOUT, "the browser to listen on its data folder",
                 self.browser.explain)

    def start_later(self, *args, exe=None, env=None):
        """A plain later start, as a user or the desktop would run it."""
        started = time.monotonic()
        result = subprocess.run([exe or self.browser.exe, *args], cwd=self.folder, capture_output=True, text=True,
                                env=env or dict(os.environ, DISPLAY=self.display.name), timeout=START_TIMEOUT)
        return result, time.monotonic() - started

    def later_that_says_why(self, *args):
        """A later start that cannot hand its addresses over: it says why on
        stderr and in a message box, which is closed here as a user would."""
        started = time.monotonic()
        # On the test's display, not offscreen: its message box is a window to close.
        env = self.browser.environment()
        later = subprocess.Popen([self.browser.exe, *args], cwd=self.folder, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, env=env)

        def message_box():
            if later.poll() is not None:
                raise AssertionError(f"the later start ended without its message box: {later.stderr.read()}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(later.pid), "--name", "."],
                                   env=env, capture_output=True, text=True).stdout.split()
            # The search may also list windows of other processes: each is checked.
            for window in found:
                pid = subprocess.run(["xdotool", "getwindowpid", window], env=env, capture_output=True, text=True)
                if pid.stdout.strip() == str(later.pid):
                    return window
            return None

        box = wait_for(message_box, START_TIMEOUT, "the later start's message box", self.browser.explain)
        seconds = time.monotonic() - started

        def answered():
            # A key sent while the box is still being mapped goes nowhere: sent again until it closes.
            subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"], env=env, timeout=60,
                           stderr=subprocess.DEVNULL)
            try:
                later.wait(1)
            except subprocess.TimeoutExpired:
                return False
            return True

        wait_for(answered, EVENT_TIMEOUT, "the message box to close", self.browser.explain)
        return later.returncode, later.stderr.read(), seconds

    def requested(self, host, path):
        return [host, path] in self.site.requests()

    def session_urls(self):
        state = self.browser.read_session()
        return [tab["url"] for tab in state["spaces"][state["activeSpaceIndex"]]["tabs"]]

    def test_a_later_start_hands_its_address_to_the_running_browser(self):
        self.start_first()
        result, seconds = self.start_later("https://second.example/opened")
        print(f"\nlater start handed its address over in {seconds:.2f} s")
        self.assertEqual(result.returncode, 0, result.stderr)
        wait_for(lambda: self.requested("second.example", "/opened"), EVENT_TIMEOUT, "the handed address to load")
        self.assertEqual(self.browser.proc.poll(), None, "the running browser goes on")

        self.assertEqual(self.browser.close(), 0)
        self.assertIn("https://second.example/opened", self.session_urls())
        self.assertFalse(os.path.exists(self.socket), "a closed browser leaves no socket")

    def test_addresses_on_the_first_start_open_as_tabs_the_last_in_front(self):
        self.start_first("https://first.example/back", "https://first.example/front")
        wait_for(lambda: self.requested("first.example", "/front"), EVENT_TIMEOUT, "the last address to load")
        self.assertEqual(self.browser.close(), 0)
        urls = self.session_urls()
        self.assertEqual(urls[-2:], ["https://first.example/back", "https://first.example/front"])
        # Only the tab in front was loaded; the other waits to be chosen.
        self.assertFalse(self.requested("first.example", "/back"))

    def test_after_a_crash_the_lock_is_taken_at_once(self):
        self.start_first()
        self.browser.proc.kill()
        self.browser.proc.wait(10)
        self.assertTrue(os.path.exists(self.socket), "SIGKILL leaves the socket behind")

        # A start that found the lock held would hand over and end; this one
        # owns the folder, shows its window and serves later starts.
        self.start_first("https://after.example/crash")
        self.assertEqual(self.browser.proc.poll(), None)
        wait_for(lambda: self.requested("after.example", "/crash"), EVENT_TIMEOUT, "the new owner's own address")
        result, _ = self.start_later("https://after.example/handed")
        self.assertEqual(result.returncode, 0, result.stderr)
        wait_for(lambda: self.requested("after.example", "/handed"), EVENT_TIMEOUT, "the address handed to the new owner")

    def test_a_silent_owner_makes_a_later_start_fail_without_touching_a_file(self):
        self.start_first()
        self.browser.proc.send_signal(signal.SIGSTOP)
        # Only once every thread of the owner has stopped (a session save may
        # still have been under way) is the folder's content fixed.
        wait_for(lambda: all(process_state(self.browser.proc.pid, task) == "T"
                             for task in os.listdir(f"/proc/{self.browser.proc.pid}/task")),
                 EVENT_TIMEOUT, "the owner to stop")
        before = snapshot(self.data), snapshot(self.folder)
        try:
            returncode, err, seconds = self.later_that_says_why("https://late.example/never")
        finally:
            self.browser.proc.send_signal(signal.SIGCONT)
        print(f"\nlater start gave up after {seconds:.2f} s")
        self.assertEqual(returncode, 1)
        # It names what it could not open, so nothing is lost unseen.
        self.assertIn("ele parou de responder. Estes endereços não foram abertos:\nhttps://late.example/never", err)
        self.assertEqual((snapshot(self.data), snapshot(self.folder)), before)

        # The owner serves requests in order: once a later one has loaded,
        # the abandoned one has been seen, and it opened nothing.
        result, _ = self.start_later("https://late.example/answered")
        self.assertEqual(result.returncode, 0, result.stderr)
        wait_for(lambda: self.requested("late.example", "/answered"), EVENT_TIMEOUT, "the answered address to load")
        self.assertEqual(self.browser.close(), 0)
        self.assertNotIn("https://late.example/never", self.session_urls())
        self.assertFalse(self.requested("late.example", "/never"))

    def test_twenty_later_starts_against_an_owner_still_loading_a_huge_session_all_open(self):
        spaces = [{"name": f"Space {i}", "folders": [],
                   "tabs": [{"title": "Tab", "url": "https://example.org/", "pinned": i % 2 == 0, "folderIndex": -1}]}
                  for i in range(80000)]
        self.browser.write_session(spaces)
        # The owner holds the folder and listens before it reads the session:
        # the later starts come while it loads, and wait for it. A machine
        # busy with other work gives the owner a tenth of a core: here it
        # runs a tenth of each second, so its start takes many seconds, as
        # such a machine's would, yet it keeps working.
        self.browser.launch()
        wait_for(lambda: os.path.exists(self.socket), START_TIMEOUT, "the owner to hold its folder", self.browser.explain)
        starved = threading.Event()
        throttle = threading.Thread(target=starve, args=(self.browser.proc, starved))
        throttle.start()
        env = self.browser.environment()
        started = time.monotonic()
        try:
            later = [subprocess.Popen([self.browser.exe, f"https://many.example/start{i}"], cwd=self.folder, env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True) for i in range(20)]
            results = [(p.wait(START_TIMEOUT), p.stderr.read()) for p in later]
        finally:
            starved.set()
            throttle.join()
        print(f"\n20 later starts handed over within {time.monotonic() - started:.1f} s")
        self.assertEqual([code for code, _ in results], [0] * 20, [err for _, err in results if err])
        self.browser.window = self.browser.wait_window_mapped()
        self.assertEqual(self.browser.close(), 0)
        urls = self.session_urls()
        self.assertEqual(sorted(u for u in urls if "many.example" in u),
                         sorted(f"https://many.example/start{i}" for i in range(20)))

    def test_a_private_window_holds_no_lock_and_runs_beside_the_owner(self):
        private = Browser(self.display, self.site, self.folder)
        private.start("--private", "https://private.example/page")
        try:
            wait_for(lambda: self.requested("private.example", "/page"), EVENT_TIMEOUT, "the private window's address")
            self.assertFalse(os.path.exists(os.path.join(self.data, "instance.lock")))
            self.assertFalse(os.path.exists(self.socket))
            self.start_first()
            self.assertEqual(private.proc.poll(), None, "the private window goes on beside the owner")
        finally:
            private.kill()

    @unittest.skipUnless(shutil.which("xdg-open") and shutil.which("xdg-mime"), "xdg-utils is not installed")
    def test_xdg_open_of_a_link_opens_it_in_the_running_browser(self):
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("BROWSER", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                                         "GNOME_DESKTOP_SESSION_ID")}
        env.update(HOME=home, DISPLAY=self.display.name)
        subprocess.run([SETUP, "--silent"], env=env, check=True, timeout=120, capture_output=True)
        install = os.path.join(home, ".local", "share", "ZelmBrowser")
        entry = os.path.join(home, ".local", "share", "applications", "zelm-browser.desktop")
        self.assertTrue(os.path.exists(entry))
        # Choosing the default browser is the user's step, done here as a user would.
        for kind in ("x-scheme-handler/https", "x-scheme-handler/http", "text/html"):
            subprocess.run(["xdg-mime", "default", "zelm-browser.desktop", kind], env=env, check=True, timeout=60)
        query = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/https"], env=env,
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(query.stdout.strip(), "zelm-browser.desktop")

        self.browser = Browser(self.display, self.site, install)
        self.socket = os.path.join(install, "zelm_userdata", "instance.socket")
        self.start_first()
        opened = subprocess.run(["xdg-open", "https://desktop.example/link?from=xdg"], env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(opened.returncode, 0, opened.stderr)
        wait_for(lambda: self.requested("desktop.example", "/link?from=xdg"), EVENT_TIMEOUT, "the link to load")
        self.assertEqual(self.browser.close(), 0)
        self.assertIn("https://desktop.example/link?from=xdg", self.session_urls())


if __name__ == "__main__":
    e2e.BROWSER, SETUP = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
