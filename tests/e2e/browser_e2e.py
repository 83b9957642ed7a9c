#!/usr/bin/env python3
"""End-to-end tests of the built ZelmBrowser, driven as a user would: a real
window on a virtual X display, clicks with xdotool, pages from a local site
to which every host name is mapped.

Usage: browser_e2e.py ZELM_BROWSER ZELM_CHROME_REGIONS [unittest args]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from site_server import site_mark

HERE = os.path.dirname(os.path.abspath(__file__))
BROWSER = CHROME_REGIONS = None
HIT_TAB = 8


# Deadlines are for things that never happen, not for how fast they happen:
# on a busy machine a cold start of the browser (its libraries read from disk
# for the first time, font caches built) can take far longer than a warm one.
START_TIMEOUT = 180
EVENT_TIMEOUT = 90


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def wait_for(predicate, timeout, what, explain=None):
    """Polls until `predicate` returns something true and returns it.

    A predicate that raises (a file not written yet, a page half-loaded) is
    polled again; on time-out the last error and `explain()` are reported,
    so a failure says what was there instead."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except (OSError, ValueError, KeyError, IndexError, StopIteration) as error:
            last_error = error
        if time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    message = f"timed out after {timeout}s waiting for {what}"
    if last_error is not None:
        message += f"\nlast error: {last_error!r}"
    if explain is not None:
        message += "\n" + explain()
    raise AssertionError(message)


def wait_for_quietly(predicate, timeout):
    """Like wait_for, but False instead of a failure at the deadline."""
    try:
        return wait_for(predicate, timeout, "")
    except AssertionError:
        return False


def process_memory(pid):
    """The bytes of every readable memory region of a process that is not
    a mapped file (heaps, stacks and anonymous mappings), joined."""
    chunks = []
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps, \
            open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for line in maps:
            fields = line.split()
            if not fields[1].startswith("r") or (len(fields) > 5 and fields[5].startswith("/")):
                continue
            start, end = (int(x, 16) for x in fields[0].split("-"))
            try:
                mem.seek(start)
                chunks.append(mem.read(end - start))
            except (OSError, OverflowError, ValueError):
                continue  # a guard page or a region gone meanwhile
    return b"\0".join(chunks)


def one_space(tabs, name="Test"):
    return [{"name": name, "folders": [], "tabs": tabs}]


class VirtualDisplay:
    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            # -noreset: by default the server resets whenever its last client
            # leaves, e.g. a window probe of the harness, and a browser
            # connecting during that reset is turned away.
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.name = ":" + number.decode().strip()
        # The number comes once the server has its socket; a client is
        # served only when it is fully up.
        wait_for(self.accepts_clients, START_TIMEOUT, f"the display {self.name} to accept clients")
        return self

    def accepts_clients(self):
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=self.name),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)


class Site:
    """The local web site; `requests()` lists what reached it."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="zelm-site-")
        self.log = os.path.join(self.folder, "requests.log")
        port_file = os.path.join(self.folder, "port")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "site_server.py"), self.log, port_file])
        self.port = int(wait_for(lambda: read_text(port_file), EVENT_TIMEOUT, "the site"))
        return self

    def requests(self):
        with open(self.log, encoding="utf-8") as f:
            return [line.split(" ", 1) for line in f.read().splitlines()]

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


class Browser:
    """A ZelmBrowser copied into its own folder, so its data folder is new."""

    def __init__(self, display, site, folder):
        self.display, self.site, self.folder = display, site, folder
        self.exe = os.path.join(folder, "ZelmBrowser")
        if not os.path.exists(self.exe):
            shutil.copy2(BROWSER, self.exe)
        self.session = os.path.join(folder, "zelm_userdata", "session.json")
        self.proc = None
        self.exe_prefix = []  # a command the program is run through

    def environment(self):
        env = dict(os.environ, DISPLAY=self.display.name)
        env.pop("QT_QPA_PLATFORM", None)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return env

    def launch(self, *args):
        """Starts the program; returns at once."""
        with open(self.stderr_path, "ab") as err:
            self.proc = subprocess.Popen(
                [*self.exe_prefix, self.exe, *args, "--webEngineArgs",
                 f"--host-resolver-rules=MAP * 127.0.0.1:{self.site.port}", "--ignore-certificate-errors"],
                cwd=self.folder, env=self.environment(), stdout=subprocess.DEVNULL, stderr=err)

    def start(self, *args):
        """Starts the program and waits for its main window to be mapped."""
        started = time.monotonic()
        self.launch(*args)
        self.window = self.wait_window_mapped()
        # Kept in the test log (ctest's LastTest.log): how long starts take
        # on the machine that ran the tests.
        print(f"[window mapped {time.monotonic() - started:.1f}s after start]", file=sys.stderr, flush=True)
        return self

    def wait_window_mapped(self, timeout=START_TIMEOUT):
        def mapped_window():
            window = self._find_window()
            if not window and self.proc.poll() is not None:
                raise AssertionError(f"the browser ended before it showed its window\n{self.explain()}")
            return window

        return wait_for(mapped_window, timeout, "the main window", self.explain)

    @property
    def stderr_path(self):
        return os.path.join(self.folder, "stderr.log")

    def explain(self):
        """What a failed wait saw: the process, its stderr and the windows."""
        state = "running" if self.proc and self.proc.poll() is None else \
            f"ended with {self.proc.returncode}" if self.proc else "not started"
        try:
            with open(self.stderr_path, "rb") as f:
                err = f.read()[-3000:].decode("utf-8", "replace")
        except OSError:
            err = "(no stderr.log)"
        windows = []
        for window in self._xdotool("search", "--name", ".").split():
            name = self._xdotool("getwindowname", window).strip()
            pid = self._xdotool("getwindowpid", window).strip()
            windows.append(f"  {window} pid={pid or '?'} {name!r}")
        return (f"browser process {self.proc.pid if self.proc else '-'}: {state}\n"
                f"windows on {self.display.name}:\n" + ("\n".join(windows) or "  (none)") +
                f"\nstderr (last 3000 bytes):\n{err}")

    def _xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.display.name)
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout

    def _find_window(self):
        # Only a mapped window: Qt names its window before it shows it, and a
        # click before the first paint would find no regions to hit.
        ids = self._xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "^Zelm Browser").split()
        return ids[0] if ids else None

    def popups(self, owner=None):
        """The other mapped windows of the process that shows `owner` (by
        default the main window): the command bar, a menu, a dialog."""
        owner = owner or self._find_window()
        pid = self._xdotool("getwindowpid", owner).strip() if owner else str(self.proc.pid)
        return [w for w in self._xdotool("search", "--onlyvisible", "--pid", pid).split() if w != owner]

    def wait_popup(self, what, owner=None):
        """Waits for a popup to be mapped: keys sent before it is there go elsewhere."""
        return wait_for(lambda: (self.popups(owner) or [None])[0], EVENT_TIMEOUT, what, self.explain)

    def wait_popup_closed(self, popup, what, owner=None):
        wait_for(lambda: popup not in self.popups(owner), EVENT_TIMEOUT, what, self.explain)

    def window_origin(self):
        # Looked up each time: Qt recreates the native window when the first
        # web view (an OpenGL surface) appears in it.
        self.window = self.wait_window_mapped(EVENT_TIMEOUT)
        out = self._xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def click(self, x, y):
        ox, oy = self.window_origin()
        self._xdotool("mousemove", str(ox + x), str(oy + y), "click", "1")

    def click_tab(self, tab_index_in_active_space):
        """Clicks the middle of the row the sidebar registered for a tab."""
        state = self.read_session()
        out = subprocess.run([CHROME_REGIONS, self.session, "1280", "760"], capture_output=True, text=True,
                             check=True).stdout
        regions = [line.split() for line in out.splitlines()]
        tab_regions = [r for r in regions if int(r[0]) == HIT_TAB]
        # Tab ids after a load follow the file order: spaces, folders, tabs.
        next_id, ids = 1, []
        for s, space in enumerate(state["spaces"]):
            next_id += 1 + len(space["folders"])
            tab_ids = list(range(next_id, next_id + len(space["tabs"])))
            next_id += len(space["tabs"])
            if s == state["activeSpaceIndex"]:
                ids = tab_ids
        wanted = str(ids[tab_index_in_active_space])
        region = next(r for r in tab_regions if r[1] == wanted)
        left, top, right, bottom = map(float, region[2:])
        self.click(int((left + right) / 2), int((top + bottom) / 2))

    def renderers(self):
        """Pids of the browser's page renderer processes: its descendants
        forked by the engine's zygote (or started as renderers)."""
        children, commands = {}, {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                    stat = f.read()
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    commands[int(entry)] = f.read()
                children.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry))
            except (OSError, ValueError, IndexError):
                continue
        found, stack = [], [self.proc.pid]
        while stack:
            parent = stack.pop()
            for child in children.get(parent, []):
                stack.append(child)
                if b"--type=renderer" in commands[child] or b"--type=zygote" in commands.get(parent, b""):
                    found.append(child)
        return found

    def write_session(self, spaces, **settings):
        """A session.json with these spaces, the first one active; the
        settings given replace the defaults (slow sleep and unload)."""
        base = {"lightSleepSeconds": 180, "unloadSeconds": 600}
        base.update(settings)
        os.makedirs(os.path.dirname(self.session), exist_ok=True)
        with open(self.session, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "activeSpaceIndex": 0, "settings": base, "spaces": spaces}, f)

    def read_session(self):
        with open(self.session, encoding="utf-8") as f:
            return json.load(f)

    def close(self):
        """Closes the window as a session logout would (SIGTERM)."""
        self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(EVENT_TIMEOUT)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)


class BrowserTestCase(unittest.TestCase):
    """One virtual display and one local site per test class; each test gets
    a new folder (kept for inspection when ZELM_E2E_KEEP is set)."""
    folder_prefix = "zelm-e2e-"

    @classmethod
    def setUpClass(cls):
        cls.display = VirtualDisplay().__enter__()
        cls.site = Site().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.site.__exit__()
        cls.display.__exit__()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)

    def tearDown(self):
        if os.environ.get("ZELM_E2E_KEEP"):
            print("kept", self.folder)
            return
        shutil.rmtree(self.folder, ignore_errors=True)


class BrowserEndToEnd(BrowserTestCase):
    def setUp(self):
        super().setUp()
        self.browser = Browser(self.display, self.site, self.folder)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def write_session(self, tabs, **settings):
        self.browser.write_session(one_space(tabs), **settings)

    def test_without_a_display_it_says_so_and_fails(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        result = subprocess.run([BROWSER], env=env, capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no display", result.stderr)

    def test_help_prints_the_usage_and_ends_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for option in ("--help", "-h"):
            result = subprocess.run([BROWSER, "https://a.example/", option], env=env, capture_output=True,
                                    text=True, timeout=30)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("Uso: ZelmBrowser [op\u00e7\u00f5es] [endere\u00e7o...]"),
                            result.stdout)
            self.assertIn("--webEngineArgs", result.stdout)
            self.assertEqual(result.stderr, "")

    def test_first_run_writes_the_session_at_once(self):
        self.browser.start()
        text = wait_for(lambda: read_text(self.browser.session), EVENT_TIMEOUT, "session.json")
        self.assertTrue(text.startswith('{\n  "version": 1,\n  "activeSpaceIndex": 0,\n  "settings": {\n'))
        self.assertTrue(text.endswith("  ]\n}\n"))
        state = json.loads(text)
        self.assertEqual([s["name"] for s in state["spaces"]], ["Personal", "Work", "Media"])
        personal = state["spaces"][0]
        self.assertEqual(personal["folders"], [{"name": "Reading", "expandedPinned": False}])
        self.assertEqual([t["pinned"] for t in personal["tabs"]], [True] * 3 + [False] * 4)
        self.assertEqual([t["folderIndex"] for t in personal["tabs"]], [-1, -1, -1, 0, 0, -1, -1])

    def test_clicking_a_tab_loads_its_page_and_saves_title_and_address(self):
        self.write_session([{"title": "Docs", "url": "https://docs.example/start", "pinned": False,
                             "folderIndex": -1}])
        self.browser.start()
        self.browser.click_tab(0)
        wait_for(lambda: self.browser.read_session()["spaces"][0]["tabs"][0]["title"] == "docs.example/start", EVENT_TIMEOUT,
                 "the page title in session.json", self.browser.explain)
        self.assertIn(["docs.example", "/start"], self.site.requests())

    def test_requests_to_blocked_hosts_never_reach_the_network(self):
        self.write_session([{"title": "Ads", "url": "https://news.example/ads", "pinned": False,
                             "folderIndex": -1}])
        self.browser.start()
        self.browser.click_tab(0)
        wait_for(lambda: ["news.example", "/pixel.gif"] in self.site.requests(), EVENT_TIMEOUT, "the allowed image",
                 self.browser.explain)
        # The image after the script is asked for only once the script is
        # done with (fetched or blocked), so by then any ad request was made.
        wait_for(lambda: ["news.example", "/after-ads.gif"] in self.site.requests(), EVENT_TIMEOUT,
                 "the image after the ad script", self.browser.explain)
        hosts = {host for host, _ in self.site.requests()}
        self.assertNotIn("doubleclick.net", hosts)
        self.assertNotIn("ad.doubleclick.net", hosts)

    def test_closing_and_starting_again_restores_the_spaces(self):
        self.browser.start()
        wait_for(lambda: os.path.exists(self.browser.session), EVENT_TIMEOUT, "session.json")
        self.browser.click_tab(6)  # "Example.com", a loose tab
        wait_for(lambda: ["example.com", "/"] in self.site.requests(), EVENT_TIMEOUT, "the clicked tab's page",
                 self.browser.explain)
        self.assertEqual(self.browser.close(), 0)
        before = self.browser.read_session()
        # The session is loaded before the window is shown; the close saves
        # what was loaded.
        self.browser.start()
        self.assertEqual(self.browser.close(), 0)
        self.assertEqual(self.browser.read_session(), before)

    def test_normal_mode_keeps_each_site_in_renderers_of_its_own(self):
        # Six sites, and a second tab of the first one. Each page's text is
        # looked for in the memory of every renderer: a site's page must be
        # in exactly one, never beside another site's page.
        hosts = [f"site{n}.example" for n in range(6)]
        urls = [f"https://{host}/mark" for host in hosts] + [f"https://{hosts[0]}/mark?second"]
        self.write_session([{"title": "Tab", "url": url, "pinned": False, "folderIndex": -1} for url in urls],
                           ultraLightMode=False, hiddenPageBudgetEnabled=False)
        self.browser.start()
        titles = lambda: [tab["title"] for tab in self.browser.read_session()["spaces"][0]["tabs"]]
        for n, url in enumerate(urls):
            self.browser.click_tab(n)
            host = urllib.parse.urlsplit(url).hostname
            # The page's own title in the session: its document is in a renderer.
            wait_for(lambda: titles()[n] == f"mark {host}", EVENT_TIMEOUT, f"{url}'s page", self.browser.explain)
        marks = {host: site_mark(host).encode("ascii") for host in hosts}

        def holders():
            """Each site's renderers, once every site's page is found."""
            found = {host: set() for host in hosts}
            for pid in self.browser.renderers():
                memory = process_memory(pid)
                for host, mark in marks.items():
                    if mark in memory or mark.decode().encode("utf-16-le") in memory:
                        found[host].add(pid)
            return found if all(found.values()) else None

        found = wait_for(holders, EVENT_TIMEOUT, "every site's page in a renderer's memory", self.browser.explain)
        sites_of = {}
        for host, pids in found.items():
            for pid in pids:
                sites_of.setdefault(pid, []).append(host)
        shared = {pid: sites for pid, sites in sites_of.items() if len(sites) > 1}
        self.assertEqual(shared, {}, "renderers holding pages of several sites")
        # The same site's two tabs share one renderer.
        self.assertEqual(len(found[hosts[0]]), 1, f"{hosts[0]}'s pages are in the renderers {found[hosts[0]]}")

    def test_beyond_the_hidden_budget_the_oldest_page_is_discarded_and_comes_back_with_its_text(self):
        # Four sites, so that a discarded page's renderer ends with it; a
        # budget of two hidden pages.
        urls = ["https://draft.example/draft"] + [f"https://site{n}.example/mark" for n in range(1, 4)]
        self.write_session([{"title": "Tab", "url": url, "pinned": False, "folderIndex": -1} for url in urls],
                           ultraLightMode=False, hiddenPageBudget=2)
        self.browser.start()
        title = lambda n: self.browser.read_session()["spaces"][0]["tabs"][n]["title"]
        self.browser.click_tab(0)
        wait_for(lambda: title(0) == "draft []", EVENT_TIMEOUT, "the draft page", self.browser.explain)
        def box_has_the_keyboard():
            # A click on a view that the window is still putting in place is
            # lost: clicked again until the page says the box has it.
            self.browser.click(244 + 100, 35)
            return wait_for_quietly(lambda: title(0) == "draft [] typing", 3)
        wait_for(box_has_the_keyboard, EVENT_TIMEOUT, "the text box to take the keyboard", self.browser.explain)
        self.browser._xdotool("type", "--delay", "60", "rascunho")
        wait_for(lambda: title(0) == "draft [rascunho] typing", EVENT_TIMEOUT, "the typed draft", self.browser.explain)
        self.browser.click(244 + 600, 400)  # the page beside the box: done typing there
        wait_for(lambda: title(0) == "draft [rascunho]", EVENT_TIMEOUT, "the text box to let go", self.browser.explain)
        drafts = lambda: self.site.requests().count(["draft.example", "/draft"])
        loads = drafts()

        def draft_renderers():
            return [pid for pid in self.browser.renderers() if b"draft [" in process_memory(pid)]
        self.assertTrue(draft_renderers(), "the draft page is in no renderer")
        for n in range(1, 4):
            self.browser.click_tab(n)
            host = urllib.parse.urlsplit(urls[n]).hostname
            wait_for(lambda: title(n) == f"mark {host}", EVENT_TIMEOUT, f"{host}'s page", self.browser.explain)
            if n < 3:  # two hidden pages are within the budget
                self.assertTrue(draft_renderers(), f"the draft page went with {n} hidden pages")
        # The fourth tab made three hidden pages: the oldest one goes.
        wait_for(lambda: not draft_renderers(), EVENT_TIMEOUT, "the draft page's renderer to end", self.browser.explain)

        self.browser.click_tab(0)
        wait_for(lambda: drafts() > loads, EVENT_TIMEOUT, "the discarded page to load again", self.browser.explain)
        # Shown, not hidden behind a card.
        wait_for(lambda: title(0) == "draft [rascunho]", EVENT_TIMEOUT, "the draft back in sight with its text",
                 lambda: f"title: {title(0)!r}\n" + self.browser.explain())

    def test_a_hidden_tab_falls_asleep_and_then_loses_its_web_view(self):
        # The ticker page retitles itself every 300 ms while its scripts run.
        light_sleep, unload = 20, 45
        self.write_session([{"title": "Ticker", "url": "https://ticker.example/ticker", "pinned": False,
                             "folderIndex": -1},
                            {"title": "Other", "url": "https://other.example/", "pinned": False,
                             "folderIndex": -1}],
                           lightSleepSeconds=light_sleep, unloadSeconds=unload)
        self.browser.start()
        self.browser.click_tab(0)
        title = lambda: self.browser.read_session()["spaces"][0]["tabs"][0]["title"]
        wait_for(lambda: title().startswith("tick "), EVENT_TIMEOUT, "the ticker to run", self.browser.explain)
        wait_for(lambda: len(self.browser.renderers()) == 1, EVENT_TIMEOUT, "the ticker's renderer")
        hidden_at = time.monotonic()
        self.browser.click_tab(1)

        # Still running while hidden, before the light-sleep time.
        first = title()
        wait_for(lambda: title() != first, max(1, hidden_at + light_sleep - 1 - time.monotonic()),
                 "the hidden ticker to go on before its light sleep")
        wait_for(lambda: len(self.browser.renderers()) == 2, EVENT_TIMEOUT, "the other tab's renderer")

        # Frozen after the light sleep (checked every 5 s): the title stops.
        time.sleep(max(0, hidden_at + light_sleep - time.monotonic()))

        def unchanged_for_three_seconds():
            before = title()
            time.sleep(3)
            return title() == before

        wait_for(unchanged_for_three_seconds, EVENT_TIMEOUT, "a sleeping tab to stop running its scripts")

        # Unloaded after its time: the ticker's web view, and so its renderer,
        # are gone, and shown again the page must be fetched anew (a sleeping
        # page would only resume).
        wait_for(lambda: len(self.browser.renderers()) == 1, unload + EVENT_TIMEOUT,
                 "the hidden tab's renderer to end", self.browser.explain)
        self.assertGreaterEqual(time.monotonic() - hidden_at, unload, "unloaded before its time")
        loads = lambda: self.site.requests().count(["ticker.example", "/ticker"])
        before = loads()
        self.browser.click_tab(0)
        wait_for(lambda: loads() > before, EVENT_TIMEOUT, "the unloaded tab to load again", self.browser.explain)


if __name__ == "__main__":
    BROWSER, CHROME_REGIONS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
