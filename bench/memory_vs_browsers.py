#!/usr/bin/env python3
"""Private memory of Zelm Browser next to Chromium, Firefox ESR, Falkon and
a bare QtWebEngine window, on the same machine, the same twenty pages and
the same timeline.

    bench/memory_vs_browsers.py [--pages synthetic|apps] [--runs 3] [--stages ...]
                                [--build-dir build/release] [--jobs 2]

Installs what it measures and serves (bench/install-bench-deps.sh), builds
ZelmBrowser, zelm_chrome_regions and zelm_bare_webengine_window, starts a
virtual X display and a local site serving the chosen page set (every host
name is mapped to it; bench/benchmark_site.py): "synthetic", twenty pages of
realistic weight made up by the site, or "apps", twenty real web
applications and documents from Debian packages. Then, for each browser in
turn (each in a throw-away profile), three runs of one timeline: start, idle
at least 7 s, the first page, 7.4 s, then one page every 650 ms as a new
tab; all twenty closed (Zelm Browser: its space left, which unloads every
tab). Figures are taken:

  idle         once the browser has started and its network is quiet;
  20 opened    once every page reported its load event to the site and the
               site's request log has been quiet for 3 s (deadline 240 s);
  after close  once processes stopped ending and the network is quiet.

A browser whose page requests did not reach the local site (so no page
reported its load there) fails loudly instead of reporting a figure. Each browser's table is printed as soon as
it is measured; a stage that fails prints its error and the others go on.
Stages: zelm-ultralight and zelm-normal (Zelm Browser, ultra-light mode on
and off, the tabs of a prepared session clicked open), chromium (DevTools
HTTP endpoints), firefox (Marionette), falkon (keys typed into its window),
bare (the bare window's commands), zelm-sleep (what light sleep, the
idle rule and memory pressure do in Zelm Browser; one run each) and
zelm-warm and zelm-warm-ultralight (Zelm Browser back to idle in normal
mode and in ultra-light mode: the memory after the twenty pages were
unloaded against the engine-warm memory with no tab loaded, taken after
one page was opened and unloaded; three runs). Zelm Browser's twenty pages
are all kept awake (its hidden-page budget off); --engine-switches adds
engine switches to its runs, to measure what one of them does.

Private memory is RssAnon + VmSwap from /proc/<pid>/status, summed over the
browser process and all its descendants. Pages are served over plain HTTP:
Firefox and Falkon reach the site through it as their proxy, the others map
every host to it. A full run of one page set takes about half an hour.
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse
import urllib.request

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchmark_site import RunningSite, pages  # noqa: E402
from browser_e2e import VirtualDisplay, wait_for  # noqa: E402

# The timeline: a settled start, the first page, a long pause, then one
# page every 650 ms; figures wait for the pages and the network (below).
IDLE_SETTLE, FIRST_PAGE_PAUSE, PAGE_INTERVAL, CLOSE_SETTLE = 7.0, 7.4, 0.65, 3.0
# The network counts as idle once the site's log has not grown for this long.
QUIET_SECONDS = 3.0
DONE_DEADLINE = 240.0
HIT_TAB, HIT_SPACE = 8, 12
# More than any machine ever has available: the pressure rule always acts.
PRESSURE_PERCENT = 100
CLK_TCK = os.sysconf("SC_CLK_TCK")
STAGES = ("zelm-ultralight", "zelm-normal", "chromium", "firefox", "falkon", "bare", "zelm-sleep", "zelm-warm",
          "zelm-warm-ultralight")
BACK_TO_IDLE_GOAL = 1.20
# Zelm Browser measured with every page awake: the hidden-page budget would
# discard all but a few of them.
ALL_AWAKE = {"hiddenPageBudgetEnabled": False}
# Extra engine switches for Zelm Browser (--engine-switches), to try what
# one of them does.
EXTRA_SWITCHES = []


# ---- measuring a process tree ------------------------------------------------

def process_tree(root):
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    stat = f.read()
                # The command name may hold spaces; fields after it are fixed.
                parents[int(name)] = int(stat[stat.rindex(")") + 2:].split()[1])
            except (OSError, ValueError):
                pass
    tree, added = {root}, True
    while added:
        added = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                added = True
    return tree


def private_mb(root):
    """RssAnon + VmSwap of the tree, in MiB."""
    return sum(own_private_mb(pid) for pid in process_tree(root))


def own_private_mb(pid):
    """RssAnon + VmSwap of the process alone, in MiB."""
    total_kb = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(("RssAnon:", "VmSwap:")):
                    total_kb += int(line.split()[1])
    except OSError:
        pass
    return total_kb / 1024


def cpu_seconds(root):
    total = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat = f.read()
            fields = stat[stat.rindex(")") + 2:].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, ValueError, IndexError):
            pass
    return total / CLK_TCK


def cpu_percent(root, seconds):
    before = cpu_seconds(root)
    time.sleep(seconds)
    return 100 * (cpu_seconds(root) - before) / seconds


def kill_tree(proc):
    for pid in sorted(process_tree(proc.pid), reverse=True):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    proc.wait(10)


# ---- set-up -------------------------------------------------------------------

def build(build_dir, jobs):
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(jobs), "--target", "ZelmBrowser",
                    "zelm_chrome_regions", "zelm_bare_webengine_window"], check=True, stdout=subprocess.DEVNULL)
    return {
        "browser": os.path.join(build_dir, "src", "qt", "browser", "ZelmBrowser"),
        "regions": os.path.join(build_dir, "zelm_chrome_regions"),
        "bare": os.path.join(build_dir, "bench", "zelm_bare_webengine_window"),
    }


def engine_env(display):
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def engine_args(port):
    return ["--webEngineArgs", f"--host-resolver-rules=MAP * 127.0.0.1:{port}", "--ignore-certificate-errors",
            *EXTRA_SWITCHES]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def host_and_target(url):
    parts = urllib.parse.urlsplit(url)
    return parts.hostname, parts.path + (f"?{parts.query}" if parts.query else "")


# ---- waiting for the pages and the network ---------------------------------------

def wait_quiet(site, what, deadline=DONE_DEADLINE):
    """Returns once the site's request log has not grown for QUIET_SECONDS."""
    size, changed, give_up = site.mark(), time.monotonic(), time.monotonic() + deadline
    while True:
        time.sleep(0.2)
        now, current = time.monotonic(), site.mark()
        if current != size:
            size, changed = current, now
        if now - changed >= QUIET_SECONDS:
            return
        if now > give_up:
            raise RuntimeError(f"the network did not become quiet within {deadline:.0f} s {what}")


def wait_loaded(site, since, urls, browser):
    """Returns the seconds it took until every page reported its load event
    and the network then became quiet. The reports are requests in the
    site's log, so a browser whose requests do not reach the local site
    (its host mapping failed) fails here instead of reporting a figure.
    Pages are counted, not matched by address: a browser may show a page
    under another one (ultra-light mode shows a video page as its player,
    on another host)."""
    def reported():
        return {host_and_target(url) for url in site.loaded(since)}

    started = time.monotonic()
    try:
        wait_for(lambda: len(reported()) >= len(urls), DONE_DEADLINE, "every page's load event")
    except AssertionError:
        silent = [url for url in urls if host_and_target(url) not in reported()]
        raise RuntimeError(f"{browser}: only {len(reported())} of {len(urls)} pages reported their load to the "
                           f"local site within {DONE_DEADLINE:.0f} s (requests not reaching it, or pages not "
                           f"finishing); not among them: {', '.join(silent)}") from None
    wait_quiet(site, "after the pages loaded")
    return time.monotonic() - started


def wait_settled(root_pid, site):
    """After closing: at least CLOSE_SETTLE, then until no process ended for
    2 s and the network is quiet."""
    time.sleep(CLOSE_SETTLE)
    count, changed = len(process_tree(root_pid)), time.monotonic()
    while time.monotonic() - changed < 2.0:
        time.sleep(0.25)
        current = len(process_tree(root_pid))
        if current != count:
            count, changed = current, time.monotonic()
    wait_quiet(site, "after closing the pages")


def open_close_timeline(root_pid, site, urls, open_page, close_all, browser):
    """The timeline for a browser the script drives: `open_page(n, url)`
    opens the nth page as a new tab, `close_all()` closes them."""
    def sample(name):
        result[name] = private_mb(root_pid)
        result[name + "_procs"] = len(process_tree(root_pid))
        result[name + "_own"] = own_private_mb(root_pid)

    result = {"pages": len(urls)}
    since = site.mark()
    time.sleep(IDLE_SETTLE)
    wait_quiet(site, "before the first page")
    sample("idle")
    for n, url in enumerate(urls):
        open_page(n, url)
        time.sleep(FIRST_PAGE_PAUSE if n == 0 else PAGE_INTERVAL)
    result["load_wait"] = wait_loaded(site, since, urls, browser)
    sample("twenty")
    close_all()
    wait_settled(root_pid, site)
    sample("closed")
    return result


# ---- the browsers ------------------------------------------------------------

class ZelmWindow:
    """A normal run of Zelm Browser from a prepared session: two spaces, the
    first holding the pages as tabs, the second empty; tabs and the second
    space are clicked where the chrome draws them."""

    def __init__(self, binaries, display, site, work, name, urls, settings):
        folder = os.path.join(work, name)
        self.session = os.path.join(folder, "zelm_userdata", "session.json")
        os.makedirs(os.path.dirname(self.session))
        exe = shutil.copy2(binaries["browser"], os.path.join(folder, "ZelmBrowser"))
        tabs = [{"title": f"Tab {n + 1}", "url": url, "pinned": False, "folderIndex": -1}
                for n, url in enumerate(urls)]
        with open(self.session, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "activeSpaceIndex": 0, "settings": settings,
                       "spaces": [{"name": "Benchmark", "folders": [], "tabs": tabs},
                                  {"name": "Rest", "folders": [], "tabs": []}]}, f)
        self.regions_tool = binaries["regions"]
        self.tab_count = len(urls)
        self.xdo_env = dict(os.environ, DISPLAY=display.name)
        self.proc = subprocess.Popen([exe, *engine_args(site.port)], cwd=folder, env=engine_env(display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.xdo_env, capture_output=True, text=True).stdout

    def window(self):
        # Looked up each time: Qt makes a new native window when the first
        # web view appears in it; for a moment while it does there is none.
        return wait_for(lambda: self.xdotool("search", "--pid", str(self.proc.pid), "--name", "^Zelm Browser").split(),
                        30, "the Zelm window")[0]

    def geometry(self):
        def read():
            values = {k: int(v) for k, v in (line.split("=", 1) for line in
                                             self.xdotool("getwindowgeometry", "--shell", self.window()).splitlines()
                                             if "=" in line)}
            return values if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys() else None
        return wait_for(read, 30, "the Zelm window's geometry")

    def start(self):
        """Waits for the window, makes it tall enough for twenty tab rows and
        learns where the chrome draws them."""
        self.window()
        self.xdotool("windowsize", self.window(), "1280", "960")
        size = wait_for(lambda: self.geometry()["HEIGHT"] == 960 and self.geometry(), 10, "the taller window")
        # Ids follow the file order: space 1, its tabs, the second space.
        regions = subprocess.run([self.regions_tool, self.session, str(size["WIDTH"]), str(size["HEIGHT"])],
                                 check=True, capture_output=True, text=True).stdout.splitlines()
        self.centre = {(int(r[0]), int(r[1])): ((float(r[2]) + float(r[4])) / 2, (float(r[3]) + float(r[5])) / 2)
                       for r in map(str.split, regions)}

    def click(self, kind, element):
        where, point = self.geometry(), self.centre[(kind, element)]
        self.xdotool("mousemove", str(where["X"] + int(point[0])), str(where["Y"] + int(point[1])), "click", "1")

    def click_tab(self, n):
        self.click(HIT_TAB, 2 + n)

    def leave_space(self):
        self.click(HIT_SPACE, 2 + self.tab_count)

    def close(self):
        kill_tree(self.proc)


def run_zelm(binaries, display, site, urls, work, ultra_light, run):
    zelm = ZelmWindow(binaries, display, site, work, f"zelm-{ultra_light}-{run}", urls,
                      {"ultraLightMode": ultra_light, "lightSleepSeconds": 7200, "unloadSeconds": 86400, **ALL_AWAKE})
    try:
        zelm.start()
        return open_close_timeline(zelm.proc.pid, site, urls, lambda n, url: zelm.click_tab(n), zelm.leave_space,
                                   "Zelm Browser")
    finally:
        zelm.close()


def launch_chromium(display, site, profile, *switches):
    """Chromium with a fresh profile, every host on the local site, and
    DevTools on a port it writes into the profile."""
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("WAYLAND_DISPLAY", None)
    # Chromium refuses to start as root with its sandbox on; a normal user keeps it.
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    return subprocess.Popen(
        ["chromium", *sandbox, f"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
         "--disable-features=HttpsUpgrades", "--password-store=basic",
         f"--host-resolver-rules=MAP * 127.0.0.1:{site.port}", "--ignore-certificate-errors",
         "--remote-debugging-port=0", *switches, "about:blank"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def devtools_endpoint(profile):
    port_file = os.path.join(profile, "DevToolsActivePort")
    port = int(wait_for(lambda: os.path.exists(port_file) and open(port_file).read().split("\n")[0], 60,
                        "Chromium's DevTools port"))
    return f"http://127.0.0.1:{port}/json"


def launch_firefox(display, site, profile, width, height):
    """Firefox ESR with a fresh profile behind the local site as its proxy;
    returns the process and its Marionette port."""
    os.makedirs(profile)
    marionette_port = free_port()
    prefs = dict(FIREFOX_PREFS, **{"network.proxy.http_port": site.port, "marionette.port": marionette_port})
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
        f.writelines(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in prefs.items())
    env = dict(os.environ, DISPLAY=display.name, HOME=profile)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("MOZ_HEADLESS", None)
    proc = subprocess.Popen(["firefox-esr", "--profile", profile, "--no-remote", "--new-instance", "--marionette",
                             "--width", str(width), "--height", str(height), "about:blank"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, marionette_port


def run_chromium(display, site, urls, work, run):
    profile = os.path.join(work, f"chromium-profile-{run}")
    proc = launch_chromium(display, site, profile, "--disable-background-networking", "--disable-component-update",
                           "--disable-sync", "--window-size=1280,760")
    try:
        endpoint = devtools_endpoint(profile)
        opened = []

        def open_page(n, url):
            # The whole query is the address, unescaped by Chromium: escaped
            # here so that its own "&" and "#" stay in it.
            request = urllib.request.Request(f"{endpoint}/new?{urllib.parse.quote(url, safe='')}", method="PUT")
            with urllib.request.urlopen(request, timeout=30) as response:
                opened.append(json.load(response)["id"])

        def close_all():
            for target in opened:
                urllib.request.urlopen(f"{endpoint}/close/{target}", timeout=30).read()

        return open_close_timeline(proc.pid, site, urls, open_page, close_all, "Chromium")
    finally:
        kill_tree(proc)


class Marionette:
    """The few commands of Firefox's remote protocol the timeline needs:
    messages are "LENGTH:JSON", commands [0, id, name, parameters]."""

    def __init__(self, port):
        self.sock = wait_for(lambda: socket.create_connection(("127.0.0.1", port), timeout=60), 90,
                             "Firefox's Marionette port")
        self.buffer, self.last_id = b"", 0
        self._read()  # the greeting
        self.call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"pageLoadStrategy": "none"}}})

    def _read(self):
        while b":" not in self.buffer:
            self._receive()
        length, self.buffer = self.buffer.split(b":", 1)
        while len(self.buffer) < int(length):
            self._receive()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def _receive(self):
        data = self.sock.recv(65536)
        if not data:
            raise RuntimeError("Firefox closed its Marionette connection")
        self.buffer += data

    def call(self, name, parameters=None):
        self.last_id += 1
        data = json.dumps([0, self.last_id, name, parameters or {}]).encode("utf-8")
        self.sock.sendall(str(len(data)).encode("ascii") + b":" + data)
        while True:
            kind, message_id, error, result = self._read()
            if kind == 1 and message_id == self.last_id:
                if error:
                    raise RuntimeError(f"Marionette {name}: {error}")
                return result.get("value", result) if isinstance(result, dict) else result


FIREFOX_PREFS = {
    # Every request through the local site, which serves proxy requests.
    "network.proxy.type": 1, "network.proxy.http": "127.0.0.1", "network.proxy.no_proxies_on": "",
    "network.proxy.allow_hijacking_localhost": True, "network.proxy.share_proxy_settings": False,
    "dom.security.https_first": False, "dom.security.https_first_schemeless": False,
    "dom.security.https_only_mode": False, "network.trr.mode": 5,
    # Served over plain HTTP, as for every browser: not upgraded to https by
    # the preloaded HSTS list (github.io, python.org, ...).
    "network.stricttransportsecurity.preloadlist": False,
    # No first-run pages and no background traffic that would keep the network busy.
    "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0, "browser.aboutwelcome.enabled": False, "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "", "browser.newtabpage.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
    "toolkit.telemetry.enabled": False, "app.normandy.enabled": False, "app.update.auto": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False, "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False, "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False, "identity.fxaccounts.enabled": False,
    "network.dns.disablePrefetch": True, "network.prefetch-next": False,
    "network.http.speculative-parallel-limit": 0, "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
}


def run_firefox(display, site, urls, work, run):
    proc, marionette_port = launch_firefox(display, site, os.path.join(work, f"firefox-profile-{run}"), 1280, 760)
    try:
        remote = Marionette(marionette_port)
        first = remote.call("WebDriver:GetWindowHandle")
        opened = []

        def open_page(n, url):
            handle = remote.call("WebDriver:NewWindow", {"type": "tab", "focus": True})["handle"]
            remote.call("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})
            remote.call("WebDriver:Navigate", {"url": url})
            opened.append(handle)

        def close_all():
            for handle in opened:
                remote.call("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})
                remote.call("WebDriver:CloseWindow")
            remote.call("WebDriver:SwitchToWindow", {"handle": first, "focus": True})

        return open_close_timeline(proc.pid, site, urls, open_page, close_all, "Firefox ESR")
    finally:
        kill_tree(proc)


def run_falkon(display, site, urls, work, run):
    home = os.path.join(work, f"falkon-home-{run}")
    os.makedirs(home)
    env = engine_env(display)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=home,
               # Split at spaces by the engine, so a host rule cannot be given
               # here; the local site serves proxy requests and tunnels
               # instead (https ones with its own certificate).
               QTWEBENGINE_CHROMIUM_FLAGS=f"--proxy-server=http://127.0.0.1:{site.port} --ignore-certificate-errors")
    # Addresses are typed: without suggestions and inline completion, what
    # is typed is what loads (history would complete a page typed earlier).
    profile = os.path.join(home, "config", "falkon", "profiles", "default")
    os.makedirs(profile)
    with open(os.path.join(profile, "settings.ini"), "w", encoding="utf-8") as f:
        f.write("[AddressBar]\nuseInlineCompletion=false\nshowSuggestions=3\n")
    proc = subprocess.Popen(["falkon", "--no-remote"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdo_env = dict(os.environ, DISPLAY=display.name)

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=xdo_env, capture_output=True, text=True).stdout

    try:
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", str(proc.pid), "--name", "Falkon")
                          .split(), 60, "the Falkon window")[0]
        xdotool("windowsize", window, "1280", "760")
        start_title = []

        def open_page(n, url):
            if n == 0:  # the start tab settled with the browser
                start_title.append(xdotool("getwindowname", window).strip())
            # Typed like a user would: a second Falkon started with the
            # address does not reach the running one here (it starts anew).
            # Typed again into the same tab if the request does not come.
            since = site.mark()
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--window", window, "ctrl+t")
            for attempt in range(2):
                xdotool("key", "--window", window, "ctrl+l")
                xdotool("type", "--window", window, "--delay", "8", url)
                xdotool("key", "--window", window, "Return")
                try:
                    wait_for(lambda: host_and_target(url) in site.requests(since), 30, f"Falkon's request for {url}")
                    return
                except AssertionError:
                    if attempt == 1:
                        raise

        def title():
            return xdotool("getwindowname", window).strip()

        def close_all():
            # The start tab stays: the second tab is chosen (Alt+2) and
            # closed until choosing it leaves the start tab in front (twice,
            # a second apart: a key may come while a tab is closing).
            settled = 0
            for _ in range(3 * len(urls)):
                xdotool("key", "--window", window, "alt+2")
                time.sleep(0.2)
                if title() == start_title[0]:
                    settled += 1
                    if settled == 2:
                        return
                    time.sleep(1.0)
                else:
                    settled = 0
                    xdotool("key", "--window", window, "ctrl+w")
                    time.sleep(0.2)
            raise RuntimeError(f"Falkon did not come back to its start tab; in front: {title()!r}")

        return open_close_timeline(proc.pid, site, urls, open_page, close_all, "Falkon")
    finally:
        kill_tree(proc)


def run_bare_window(binaries, display, site, urls, work, run):
    proc = subprocess.Popen([binaries["bare"], os.path.join(work, f"bare-profile-{run}"), *engine_args(site.port)],
                            env=engine_env(display), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def command(text, reply):
        proc.stdin.write(text + "\n")
        proc.stdin.flush()
        line = proc.stdout.readline().strip()
        if not line.startswith(reply):
            raise RuntimeError(f"bare window answered {line!r} to {text!r}")

    try:
        if proc.stdout.readline().strip() != "ready":
            raise RuntimeError("the bare window did not start")
        return open_close_timeline(proc.pid, site, urls, lambda n, url: command(f"open {url}", "opened"),
                                   lambda: command("close-all", "closed"), "bare QtWebEngine window")
    finally:
        kill_tree(proc)


def run_zelm_sleep(binaries, display, site, urls, work, light_sleep, unload, pressure_percent=None):
    """A normal run with the given idle times: the tabs are clicked open
    like a user would, then the hidden ones are watched; with the shortest
    times (10 s / 30 s) they fall asleep, are unloaded by the idle rule, and
    finally the space is left (which unloads every tab). With a memory
    pressure threshold above what the machine has available, the sleeping
    tabs are discarded one after another; they are measured once no more
    renderers go away."""
    settings = {"ultraLightMode": False, "lightSleepSeconds": light_sleep, "unloadSeconds": unload, **ALL_AWAKE,
                **({"memoryPressurePercent": pressure_percent} if pressure_percent else {})}
    zelm = ZelmWindow(binaries, display, site, work, f"zelm-sleep-{light_sleep}-{pressure_percent}", urls, settings)

    def sample(result, name, cpu_seconds_window=0.0):
        result[name] = private_mb(zelm.proc.pid)
        result[name + "_procs"] = len(process_tree(zelm.proc.pid))
        if cpu_seconds_window:
            result[name + "_cpu"] = cpu_percent(zelm.proc.pid, cpu_seconds_window)

    try:
        zelm.start()
        time.sleep(IDLE_SETTLE)
        result = {}
        sample(result, "idle")
        started = time.monotonic()
        # Clicked about 0.3 s apart; the last click hides the nineteenth tab.
        for i in range(len(urls)):
            zelm.click_tab(i)
            time.sleep(max(0.0, started + 0.3 * (i + 1) - time.monotonic()))
        last_hidden = time.monotonic()
        result["clicking"] = last_hidden - started
        # From 16 s to 23 s after: every hidden tab has been hidden 10 s and
        # met a lifecycle tick (every 5 s), the first one hidden not yet 30 s.
        time.sleep(max(0.0, last_hidden + 16 - time.monotonic()))
        if pressure_percent:
            # One sleeping tab is discarded per memory reading (every 1.5 s),
            # from the first reading after they fell asleep.
            time.sleep(max(0.0, last_hidden + 16 + 1.5 * 19 + 5 - time.monotonic()))
            result["discard_wait"] = time.monotonic() - last_hidden
        sample(result, "hidden", 7.0)
        if unload <= 30:
            time.sleep(max(0.0, last_hidden + 37 - time.monotonic()))
            sample(result, "idle_unloaded")
            zelm.leave_space()
            time.sleep(CLOSE_SETTLE + 1)
            sample(result, "space_left")
        return result
    finally:
        zelm.close()


def run_zelm_back_to_idle(binaries, display, site, urls, work, ultra_light, run):
    """The first page is opened and its space left (the engine warm, no tab
    loaded), then the space is entered again, every page opened, and the
    space left again: what stays after unloading, against the warm state."""
    zelm = ZelmWindow(binaries, display, site, work, f"zelm-warm-{ultra_light}-{run}", urls,
                      {"ultraLightMode": ultra_light, "lightSleepSeconds": 7200, "unloadSeconds": 86400, **ALL_AWAKE})
    try:
        zelm.start()
        since = site.mark()
        zelm.click_tab(0)
        wait_loaded(site, since, urls[:1], "Zelm Browser")
        zelm.leave_space()
        wait_settled(zelm.proc.pid, site)
        result = {"warm": private_mb(zelm.proc.pid)}
        since = site.mark()
        zelm.click(HIT_SPACE, 1)
        for n in range(len(urls)):
            zelm.click_tab(n)
            time.sleep(PAGE_INTERVAL)
        wait_loaded(site, since, urls, "Zelm Browser")
        result["twenty"] = private_mb(zelm.proc.pid)
        zelm.leave_space()
        wait_settled(zelm.proc.pid, site)
        result["unloaded"] = private_mb(zelm.proc.pid)
        return result
    finally:
        zelm.close()


def print_back_to_idle_table(mode, runs, failures):
    print(f"\nZelm Browser ({mode}) back to idle, MiB, median (range) of {len(runs)} run(s)"
          + (f", {failures} failed" if failures else "") + ":", flush=True)
    print("| engine warm, no tab | 20 opened | 20 unloaded | unloaded/warm |")
    print("|--------------------:|----------:|------------:|--------------:|")
    ratios = [run["unloaded"] / run["warm"] for run in runs]
    print(f"| {spread([r['warm'] for r in runs]):>19} | {spread([r['twenty'] for r in runs]):>9} | "
          f"{spread([r['unloaded'] for r in runs]):>11} | {spread(ratios, '{:.3f}x'):>13} |")
    print("Each run, unloaded/warm: " + ", ".join(f"{r:.3f}x" for r in ratios))
    worst = max(ratios)
    print(f"Goal: after unloading <= {BACK_TO_IDLE_GOAL:.2f}x engine-warm in every run: worst {worst:.3f}x "
          f"({'met' if worst <= BACK_TO_IDLE_GOAL else 'NOT met'})", flush=True)


# ---- the tables ----------------------------------------------------------------

def spread(values, fmt="{:.1f}"):
    """The median, and the range when there is more than one value."""
    middle = fmt.format(statistics.median(values))
    return middle if len(values) < 2 else f"{middle} ({fmt.format(min(values))}-{fmt.format(max(values))})"


COLUMNS = ("idle", "20 opened", "per page", "after close", "after/idle")


def figures(run):
    return {"idle": run["idle"], "20 opened": run["twenty"], "per page": (run["twenty"] - run["idle"]) / run["pages"],
            "after close": run["closed"], "after/idle": run["closed"] / run["idle"]}


def print_browser_table(name, runs, failures):
    print(f"\n{name}: private MiB, median (range) of {len(runs)} run(s)"
          + (f"; {failures} run(s) failed" if failures else "") + ":", flush=True)
    table = [figures(run) for run in runs]
    print("| " + " | ".join(f"{c:>22}" for c in COLUMNS) + " | processes idle/open/closed | load wait s |"
          " browser process alone idle/open |")
    print("|" + "|".join("-" * 24 for _ in COLUMNS) + "|----------------------------|------------|"
          "---------------------------------|")
    cells = [spread([t[c] for t in table], "{:.2f}x" if c == "after/idle" else "{:.1f}") for c in COLUMNS]
    procs = " / ".join(spread([run[k] for run in runs], "{:.0f}") for k in ("idle_procs", "twenty_procs", "closed_procs"))
    own = " / ".join(spread([run[k] for run in runs]) for k in ("idle_own", "twenty_own"))
    print("| " + " | ".join(f"{c:>22}" for c in cells) + f" | {procs:>26} | "
          f"{spread([run['load_wait'] for run in runs]):>10} | {own:>31} |", flush=True)


def print_summary(results):
    print("\nAll browsers, medians (MiB):", flush=True)
    print("| browser                          |    idle | 20 opened | per page | after close | after/idle |")
    print("|----------------------------------|--------:|----------:|---------:|------------:|-----------:|")
    for name, runs in results.items():
        m = {c: statistics.median(figures(run)[c] for run in runs) for c in COLUMNS}
        print(f"| {name:<32} | {m['idle']:7.1f} | {m['20 opened']:9.1f} | {m['per page']:8.1f} | "
              f"{m['after close']:11.1f} | {m['after/idle']:9.2f}x |")
    per_page = {name: statistics.median(figures(run)["per page"] for run in runs) for name, runs in results.items()}
    firefox = next((v for k, v in per_page.items() if k.startswith("Firefox")), None)
    chromium = next((v for k, v in per_page.items() if k.startswith("Chromium")), None)
    for name, value in per_page.items():
        if name.startswith("Zelm") and firefox:
            goal = 0.8 if "ultra-light" in name else 1.0
            print(f"{name}: per page {value / firefox:.2f}x Firefox ESR's (goal <= {goal:.1f}x: "
                  f"{'met' if value <= goal * firefox else 'NOT met'})"
                  + (f", {value / chromium:.2f}x Chromium's" if chromium else ""))
        if name.startswith("Zelm"):
            after = statistics.median(figures(run)["after/idle"] for run in results[name])
            print(f"{name}: after closing {after:.2f}x idle (idle is before its engine started)")


def print_sleep_table(awake, short, pressed):
    print("\nZelm Browser, normal run, twenty tabs clicked open (about 0.3 s apart), then 16 s later:", flush=True)
    print("| state                                              | private MiB | processes | CPU (7 s) |")
    print("|----------------------------------------------------|------------:|----------:|----------:|")
    print(f"| idle (light sleep 7200 s, unload 86400 s)          | {awake['idle']:11.1f} | {awake['idle_procs']:9d} |"
          "           |")
    print(f"| 19 hidden tabs awake (light sleep 7200 s)          | {awake['hidden']:11.1f} | "
          f"{awake['hidden_procs']:9d} | {awake['hidden_cpu']:7.1f} % |")
    print(f"| 19 hidden tabs in light sleep (10 s)               | {short['hidden']:11.1f} | "
          f"{short['hidden_procs']:9d} | {short['hidden_cpu']:7.1f} % |")
    print(f"| 19 in light sleep, discarded under pressure        | {pressed['hidden']:11.1f} | "
          f"{pressed['hidden_procs']:9d} | {pressed['hidden_cpu']:7.1f} % |")
    print(f"| 19 unloaded by the idle rule (30 s), 1 shown       | {short['idle_unloaded']:11.1f} | "
          f"{short['idle_unloaded_procs']:9d} |           |")
    print(f"| space left: all twenty unloaded                    | {short['space_left']:11.1f} | "
          f"{short['space_left_procs']:9d} |           |")
    print(f"Light sleep against awake: memory {short['hidden'] - awake['hidden']:+.1f} MiB, CPU "
          f"{awake['hidden_cpu']:.1f} % -> {short['hidden_cpu']:.1f} %. Unloading: the idle rule left "
          f"{short['idle_unloaded']:.1f} MiB, {awake['hidden'] - short['idle_unloaded']:.1f} MiB less than awake.")
    print(f"Under simulated pressure (threshold {PRESSURE_PERCENT} % of memory available) the sleeping tabs were "
          f"discarded within {pressed['discard_wait']:.0f} s: {pressed['hidden'] / awake['hidden']:.2f}x the memory "
          f"with the nineteen awake; above idle, "
          f"{(pressed['hidden'] - pressed['idle']) / (awake['hidden'] - awake['idle']):.2f}x (goal <= 0.3x).",
          flush=True)


def version_of(command, prefix):
    try:
        text = subprocess.run(command, capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    except (OSError, subprocess.SubprocessError):
        text = ""
    return prefix + " " + (re.findall(r"\d+\.[\d.]+\w*", text) or ["?"])[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pages", choices=("synthetic", "apps"), default="synthetic")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--stages", default=",".join(STAGES), help="comma-separated, from: " + ", ".join(STAGES))
    parser.add_argument("--count", type=int, default=20, help="open only the first COUNT pages (to try the script)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--engine-switches", default="",
                        help="extra engine switches for Zelm Browser, to try what they change")
    args = parser.parse_args()
    EXTRA_SWITCHES.extend(args.engine_switches.split())
    stages = [s for s in args.stages.split(",") if s]
    unknown = set(stages) - set(STAGES)
    if unknown:
        parser.error("unknown stages: " + ", ".join(sorted(unknown)))

    subprocess.run([os.path.join(ROOT, "bench", "install-bench-deps.sh")], check=True)
    binaries = build(os.path.abspath(args.build_dir), args.jobs)
    urls = [url for _, url in pages(args.pages)][:args.count]
    names = {"zelm-ultralight": "Zelm Browser (ultra-light)", "zelm-normal": "Zelm Browser (normal mode)",
             "chromium": version_of(["chromium", "--version"], "Chromium"),
             "firefox": version_of(["firefox-esr", "--version"], "Firefox ESR"),
             "falkon": version_of(["falkon", "--version"], "Falkon"), "bare": "bare QtWebEngine window"}
    work = tempfile.mkdtemp(prefix="zelm-memory-bench-")
    results = {}
    print(f"Page set {args.pages!r}: {len(urls)} pages; {args.runs} run(s) per browser.", flush=True)
    try:
        with VirtualDisplay() as display, RunningSite(args.pages) as site:
            runners = {
                "zelm-ultralight": lambda run: run_zelm(binaries, display, site, urls, work, True, run),
                "zelm-normal": lambda run: run_zelm(binaries, display, site, urls, work, False, run),
                "chromium": lambda run: run_chromium(display, site, urls, work, run),
                "firefox": lambda run: run_firefox(display, site, urls, work, run),
                "falkon": lambda run: run_falkon(display, site, urls, work, run),
                "bare": lambda run: run_bare_window(binaries, display, site, urls, work, run),
            }
            for stage in stages:
                if stage in ("zelm-sleep", "zelm-warm", "zelm-warm-ultralight"):
                    continue
                runs, failures = [], 0
                for run in range(args.runs):
                    print(f"{names[stage]}, run {run + 1} ...", flush=True)
                    try:
                        runs.append(runners[stage](run))
                    except Exception as error:  # one failure never loses the other results
                        failures += 1
                        print(f"{names[stage]}, run {run + 1} FAILED: {error}", flush=True)
                        traceback.print_exc(limit=3)
                if runs:
                    results[names[stage]] = runs
                    print_browser_table(names[stage], runs, failures)
            if results:
                print_summary(results)
            if "zelm-sleep" in stages:
                try:
                    print("\nZelm Browser, normal runs: light sleep, the idle rule and memory pressure ...",
                          flush=True)
                    awake = run_zelm_sleep(binaries, display, site, urls, work, 7200, 86400)
                    short = run_zelm_sleep(binaries, display, site, urls, work, 10, 30)
                    pressed = run_zelm_sleep(binaries, display, site, urls, work, 10, 86400, PRESSURE_PERCENT)
                    print_sleep_table(awake, short, pressed)
                except Exception as error:
                    print(f"Zelm Browser's light sleep runs FAILED: {error}", flush=True)
                    traceback.print_exc(limit=3)
            for stage, ultra_light in (("zelm-warm", False), ("zelm-warm-ultralight", True)):
                if stage not in stages:
                    continue
                mode = "ultra-light" if ultra_light else "normal mode"
                runs, failures = [], 0
                for run in range(args.runs):
                    print(f"Zelm Browser ({mode}) back to idle, run {run + 1} ...", flush=True)
                    try:
                        runs.append(run_zelm_back_to_idle(binaries, display, site, urls, work, ultra_light, run))
                    except Exception as error:
                        failures += 1
                        print(f"Zelm Browser ({mode}) back to idle, run {run + 1} FAILED: {error}", flush=True)
                        traceback.print_exc(limit=3)
                if runs:
                    print_back_to_idle_table(mode, runs, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("\nIdle: each browser started with its window and no page (Zelm Browser before its engine started).")
    print("Per page: (20 opened - idle) / 20. After close: Zelm Browser after leaving the space (every tab")
    print("unloaded), the others after closing the twenty tabs.")


if __name__ == "__main__":
    main()
