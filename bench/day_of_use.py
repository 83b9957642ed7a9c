#!/usr/bin/env python3
"""A half hour of use, the same for Zelm Browser, Firefox ESR and Chromium,
run side by side: the private memory of each browser's whole process tree
every ten seconds, and afterwards whether the working tabs still hold what
was typed into them and where they were scrolled to.

    bench/day_of_use.py [--runs 3] [--minutes 30] [--plot day_of_use.png]
                        [--samples day_of_use.json] [--build-dir build/release]

Each run starts the three browsers at once, each on a virtual X display and
a local copy of the pages of its own (bench/benchmark_site.py, the "day"
page set: the synthetic pages, the real applications and documents, and a
page with a text box), and drives all three by the same schedule:

  - thirty pages opened, one every forty seconds: the first ten in a first
    space, the next ten in a second, the last ten in a third (Firefox and
    Chromium, which have no spaces, open them all as tabs of one window);
  - the first five are the working tabs: each is scrolled when it is
    opened, and on the first one, the text box page, a draft is typed;
  - every two or three minutes one working tab is shown again, in turn,
    scrolled a little further, and the draft gets a few more words;
  - everything else is left where it was.

Zelm Browser runs with its default settings (its first-run content
replaced by three empty spaces), the others at their defaults in a new
profile. Private memory is RssAnon + VmSwap from /proc/<pid>/status, summed
over the browser process and all its descendants. Each run prints mean,
peak and final memory per browser; the end gives medians and ranges over
the runs, the result of the checks, and writes the samples and a plot of
memory over time (matplotlib, Debian's python3-matplotlib).

The check: every working tab is shown once more at the end; the place it
reports it is scrolled to, and the draft in the text box, must be what it
reported when it was last left.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse
import urllib.request

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchmark_site import FORM_URL, RunningSite, pages  # noqa: E402
from browser_e2e import VirtualDisplay, wait_for  # noqa: E402
from memory_vs_browsers import (HIT_SPACE, Marionette, build, devtools_endpoint, engine_args, engine_env,  # noqa: E402
                                kill_tree, launch_chromium, launch_firefox, private_mb, process_tree, version_of)

SAMPLE_SECONDS = 10
OPEN_EVERY = 40
PAGES_OPENED = 30
PAGES_PER_SPACE = 10
WORKING_TABS = 5
# Working tabs come back every two or three minutes, between two openings.
REVISIT_GAPS = (120, 160)
WIDTH, HEIGHT = 1280, 760
DRAFT = "Rascunho do dia: reuniao as dez, revisar o texto e mandar ate sexta."
MORE_DRAFT = (" Ligar para o Joao.", " Comprar cafe.", " Responder ao email.", " Ver a agenda.")
SETTLE = 3.0  # after a scroll or typing, before what the page reports counts


def day_pages():
    """The thirty pages in the order they are opened: the text box page and
    four long documents first (the working tabs), then the rest of both sets
    in turn, so that every space gets both kinds."""
    synthetic = [url for _, url in pages("synthetic")]
    apps = dict(pages("apps"))
    # Long documents; not the video page, which ultra-light mode shows as its player.
    working = [FORM_URL, apps["Python: built-in types"], apps["C++: std::vector"], synthetic[1], synthetic[2]]
    rest_synthetic = [url for url in synthetic if url not in working]
    rest_apps = [url for url in apps.values() if url not in working]
    rest = []
    while len(working) + len(rest) < PAGES_OPENED:
        for pool in (rest_synthetic, rest_apps):
            if pool and len(working) + len(rest) < PAGES_OPENED:
                rest.append(pool.pop(0))
    return working + rest


def schedule(minutes):
    """(time in s, action, argument) in order: "open" n, "revisit" k, "end"."""
    events = [(20 + OPEN_EVERY * n, "open", n) for n in range(PAGES_OPENED)]
    t, k, gap = 160, 0, 0
    while t < minutes * 60 - 20:
        events.append((t, "revisit", k % WORKING_TABS))
        k += 1
        t += REVISIT_GAPS[gap % 2]
        gap += 1
    events.append((minutes * 60, "end", None))
    return sorted((e for e in events if e[0] <= minutes * 60), key=lambda e: e[0])


# ---- the browsers ------------------------------------------------------------

class Driven:
    """What the schedule asks of a browser. Subclasses open pages, show a
    page again and give the window's content area."""

    name = ""

    def __init__(self, display, site, work):
        self.display, self.site, self.work = display, site, work
        self.xdo_env = dict(os.environ, DISPLAY=display.name)
        self.proc = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.xdo_env, capture_output=True, text=True).stdout

    def window_box(self):
        """The main window's x, y, width, height on its display."""
        def read():
            ids = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", self.window_name)
            ids = ids.split()
            if not ids:
                return None
            values = dict(line.split("=", 1) for line in
                          self.xdotool("getwindowgeometry", "--shell", ids[-1]).splitlines() if "=" in line)
            return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
        return wait_for(read, 60, f"{self.name}'s window")

    def content_point(self, x, y):
        """A point of the page (x, y from its top left) on the display."""
        wx, wy, _, _ = self.window_box()
        left, top = self.content_origin
        return wx + left + x, wy + top + y

    def scroll(self, clicks):
        x, y = self.content_point(500, 420)
        self.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(clicks), "--delay", "80", "5")

    def type_text(self, text, first=False):
        # A click in the text box (the top of the page) and the caret at its end.
        x, y = self.content_point(400, 120)
        self.xdotool("mousemove", str(x), str(y), "click", "1")
        time.sleep(0.5)
        self.xdotool("key", "ctrl+End")
        self.xdotool("type", "--delay", "40", text)
        # Done typing: a click on the page below the box.
        x, y = self.content_point(400, 420)
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def root(self):
        return self.proc.pid

    def close(self):
        if self.proc:
            kill_tree(self.proc)


class Zelm(Driven):
    name = "Zelm Browser"
    window_name = "^Zelm Browser"
    content_origin = (244, 0)  # the sidebar on the left, no bar above

    def __init__(self, display, site, work, binaries, settings=None, label=""):
        super().__init__(display, site, work)
        if label:
            self.name = f"{Zelm.name} ({label})"
        folder = os.path.join(work, "zelm")
        self.session = os.path.join(folder, "zelm_userdata", "session.json")
        os.makedirs(os.path.dirname(self.session))
        exe = shutil.copy2(binaries["browser"], os.path.join(folder, "ZelmBrowser"))
        self.regions_tool = binaries["regions"]
        spaces = [{"name": name, "folders": [], "tabs": []} for name in ("Trabalho", "Leitura", "Compras")]
        with open(self.session, "w", encoding="utf-8") as f:
            json.dump({"version": 1, "activeSpaceIndex": 0, "spaces": spaces, "settings": settings or {}}, f)
        self.space = 0
        self.positions = {}  # page number -> (space, place in it)
        self.counts = [0, 0, 0]
        self.proc = subprocess.Popen([exe, *engine_args(site.port)], cwd=folder, env=engine_env(display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start(self):
        self.window_box()  # once it is there
        ids = self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", self.window_name).split()
        self.xdotool("windowsize", ids[-1], str(WIDTH), str(HEIGHT))
        wait_for(lambda: self.window_box()[3] == HEIGHT, 30, "the Zelm window's size")
        # The space chips stay where they are: the three spaces never change.
        regions = subprocess.run([self.regions_tool, self.session, str(WIDTH), str(HEIGHT)], check=True,
                                 capture_output=True, text=True).stdout.splitlines()
        self.chips = sorted((float(r[2]), float(r[3]), float(r[4]), float(r[5]))
                            for r in map(str.split, regions) if int(r[0]) == HIT_SPACE)

    def click_window(self, x, y):
        wx, wy, _, _ = self.window_box()
        self.xdotool("mousemove", str(wx + int(x)), str(wy + int(y)), "click", "1")

    def keyboard_to_window(self):
        # The empty sidebar below the rows of ten tabs: the main window takes the keys.
        self.click_window(100, HEIGHT - 120)

    def popups(self):
        return len(self.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid)).split()) > 1

    def go_to_space(self, space):
        if space == self.space:
            return
        left, top, right, bottom = self.chips[space]
        self.click_window((left + right) / 2, (top + bottom) / 2)
        self.space = space
        time.sleep(1.0)

    def open(self, n, url, space):
        self.go_to_space(space)
        self.keyboard_to_window()
        self.xdotool("key", "ctrl+t")
        wait_for(self.popups, 30, "the command bar")
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", "20", url)
        self.xdotool("key", "Return")
        wait_for(lambda: not self.popups(), 30, "the command bar to close")
        self.positions[n] = (space, self.counts[space])
        self.counts[space] += 1

    def show(self, n):
        space, place = self.positions[n]
        self.go_to_space(space)
        self.keyboard_to_window()
        self.xdotool("key", f"ctrl+{place + 1}")


class Chromium(Driven):
    name = "Chromium"
    window_name = "Chromium"
    content_origin = (0, 87)

    def __init__(self, display, site, work):
        super().__init__(display, site, work)
        self.profile = os.path.join(work, "chromium")
        self.proc = launch_chromium(display, site, self.profile, f"--window-size={WIDTH},{HEIGHT}",
                                    "--window-position=0,0")
        self.tabs = {}

    def start(self):
        self.endpoint = devtools_endpoint(self.profile)
        self.window_box()

    def open(self, n, url, space):
        request = urllib.request.Request(f"{self.endpoint}/new?{urllib.parse.quote(url, safe='')}", method="PUT")
        with urllib.request.urlopen(request, timeout=60) as response:
            self.tabs[n] = json.load(response)["id"]

    def show(self, n):
        urllib.request.urlopen(f"{self.endpoint}/activate/{self.tabs[n]}", timeout=60).read()


class Firefox(Driven):
    name = "Firefox ESR"
    window_name = "Firefox|Mozilla"
    content_origin = (0, 85)

    def __init__(self, display, site, work):
        super().__init__(display, site, work)
        self.proc, self.marionette_port = launch_firefox(display, site, os.path.join(work, "firefox"), WIDTH, HEIGHT)
        self.tabs = {}

    def start(self):
        self.remote = Marionette(self.marionette_port)
        self.window_box()

    def open(self, n, url, space):
        handle = self.remote.call("WebDriver:NewWindow", {"type": "tab", "focus": True})["handle"]
        self.remote.call("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})
        self.remote.call("WebDriver:Navigate", {"url": url})
        self.tabs[n] = handle

    def show(self, n):
        self.remote.call("WebDriver:SwitchToWindow", {"handle": self.tabs[n], "focus": True})


# ---- one run -----------------------------------------------------------------

class Run:
    """One browser through the schedule, in a thread of its own."""

    def __init__(self, browser, urls, events, started):
        self.browser, self.urls, self.events, self.started = browser, urls, events, started
        self.expected = {}  # working tab -> {"s": scroll, "t": text} as last left
        self.visits = 0
        self.lateness = []
        self.error = None
        self.checks = []

    def latest_state(self, n, since):
        # Without the scheme: Chromium upgrades hosts on its preloaded HSTS
        # list to https, which the site serves as well.
        wanted = self.urls[n].split("://", 1)[1]
        mine = [r for r in self.browser.site.states(since) if r.get("u", "").split("://", 1)[-1] == wanted]
        return mine[-1] if mine else None

    def settle_and_note(self, n, since):
        """Waits for the page to report, then notes what it reports as what
        it must still hold when it is shown again."""
        time.sleep(SETTLE)
        state = wait_for(lambda: self.latest_state(n, since), 60, f"{self.browser.name}: page {n}'s report")
        self.expected[n] = {"s": state["s"], "t": state["t"]}

    def work_on(self, n, first, since):
        """`since`: where the site's log stood before the tab was shown; a
        page brought back from a discard may report once and then take no
        scroll until it has loaded again."""
        if self.urls[n] == FORM_URL:
            # The box is at the top of the page: back up there to type, and
            # leave the page a little further down.
            text = DRAFT if first else MORE_DRAFT[self.visits % len(MORE_DRAFT)]
            self.browser.xdotool("key", "ctrl+Home")
            time.sleep(1.0)
            self.browser.type_text(text)
            self.browser.scroll(3)
        else:
            self.browser.scroll(6 + 2 * n if first else 2)
        self.visits += 1
        self.settle_and_note(n, since)

    def __call__(self):
        try:
            for t, action, n in self.events:
                due = self.started + t
                delay = due - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                else:
                    self.lateness.append(-delay)
                if action == "open":
                    space = n // PAGES_PER_SPACE
                    since = self.browser.site.mark()
                    self.browser.open(n, self.urls[n], space)
                    if n < WORKING_TABS:
                        wait_for(lambda: self.latest_state(n, since), 90, f"{self.browser.name}: page {n} shown")
                        self.work_on(n, True, since)
                elif action == "revisit":
                    since = self.browser.site.mark()
                    self.browser.show(n)
                    wait_for(lambda: self.latest_state(n, since), 90, f"{self.browser.name}: page {n} shown again")
                    time.sleep(2.0)
                    self.work_on(n, False, since)
        except Exception as error:  # the other browsers go on
            self.error = f"{type(error).__name__}: {error}"
            traceback.print_exc(limit=4)

    def check(self):
        """Shows each working tab again: does it hold what it held?"""
        for n in range(WORKING_TABS):
            if n not in self.expected:
                continue
            since = self.browser.site.mark()
            self.browser.show(n)
            try:
                state = wait_for(lambda: (lambda s: s if s and s == {**s, **self.expected[n]} else None)(
                    self.latest_state(n, since)), 60, "the tab as it was left")
                self.checks.append((n, True, self.expected[n], {"s": state["s"], "t": state["t"]}))
            except AssertionError:
                found = self.latest_state(n, since)
                self.checks.append((n, False, self.expected[n], found and {"s": found["s"], "t": found["t"]}))


def one_run(binaries, work, urls, events, run_number, kinds, zelm_settings, zelm_label):
    """The browsers at once; returns {browser: {samples, checks, ...}}."""
    from contextlib import ExitStack
    with ExitStack() as stack:
        made = []
        for kind in kinds:
            display = stack.enter_context(VirtualDisplay())
            site = stack.enter_context(RunningSite("day"))
            folder = os.path.join(work, f"run{run_number}-{kind}")
            os.makedirs(folder)
            browser = (Zelm(display, site, folder, binaries, zelm_settings, zelm_label) if kind == "zelm" else
                       Firefox(display, site, folder) if kind == "firefox" else Chromium(display, site, folder))
            stack.callback(browser.close)
            made.append(browser)
        for browser in made:
            browser.start()
        time.sleep(5)
        started = time.monotonic()
        runs = [Run(b, urls, events, started) for b in made]
        threads = [threading.Thread(target=r, daemon=True) for r in runs]
        for thread in threads:
            thread.start()
        samples = {b.name: [] for b in made}
        end = events[-1][0]
        next_sample = started
        while True:
            now = time.monotonic()
            if now >= next_sample:
                t = now - started
                for b in made:
                    samples[b.name].append((round(t, 1), private_mb(b.root()), len(process_tree(b.root()))))
                next_sample += SAMPLE_SECONDS
                if t >= end:
                    break
            time.sleep(max(0.0, min(next_sample - time.monotonic(), 1.0)))
        for thread in threads:
            thread.join(120)
        for r in runs:
            if r.error is None:
                r.check()
        return {r.browser.name: {"samples": samples[r.browser.name], "checks": r.checks, "error": r.error,
                                 "late": max(r.lateness, default=0.0), "refetched": working_tabs_refetched(r)}
                for r in runs}


def working_tabs_refetched(run):
    """How often a working tab's document reached the site again after its
    first load. A page brought back from the browser's cache (which the
    site allows for an hour) is not counted: this is the network's share of
    coming back, not every reload."""
    fetched = [host + path for host, path in run.browser.site.requests(0)]
    wanted = [url.split("://", 1)[1] for url in run.urls[:WORKING_TABS]]
    return sum(max(0, fetched.count(url) - 1) for url in wanted)


# ---- the tables ----------------------------------------------------------------

def figures(samples):
    values = [mb for _, mb, _ in samples]
    return {"mean": statistics.fmean(values), "peak": max(values), "final": values[-1]}


def spread(values):
    middle = f"{statistics.median(values):.1f}"
    return middle if len(values) < 2 else f"{middle} ({min(values):.1f}-{max(values):.1f})"


def print_run(number, result):
    print(f"\nRun {number}: private MiB of each whole process tree, sampled every {SAMPLE_SECONDS} s", flush=True)
    print("| browser        |   mean |   peak |  final | held | working tabs fetched again | latest action late by |")
    print("|----------------|-------:|-------:|-------:|-----:|---------------------------:|----------------------:|")
    for name, r in result.items():
        f = figures(r["samples"])
        held = sum(1 for c in r["checks"] if c[1])
        print(f"| {name:<14} | {f['mean']:6.1f} | {f['peak']:6.1f} | {f['final']:6.1f} | "
              f"{held}/{len(r['checks'])} | {r.get('refetched', 0):26d} | {r['late']:19.1f} s |")
        if r["error"]:
            print(f"  {name} stopped: {r['error']}")
        for n, ok, expected, found in r["checks"]:
            if not ok:
                print(f"  {name}: working tab {n} NOT as left: expected {expected}, found {found}")


def print_summary(results):
    names = list(results[0].keys())
    print(f"\nDay of use, {len(results)} run(s), private MiB, median (range):", flush=True)
    print("| browser        | mean                  | peak                  | final                 | held  | "
          "working tabs fetched again |")
    print("|----------------|----------------------:|----------------------:|----------------------:|------:|"
          "---------------------------:|")
    medians = {}
    for name in names:
        f = [figures(r[name]["samples"]) for r in results]
        held = sum(1 for r in results for c in r[name]["checks"] if c[1])
        total = sum(len(r[name]["checks"]) for r in results)
        medians[name] = {k: statistics.median(x[k] for x in f) for k in ("mean", "peak", "final")}
        refetched = spread([r[name].get("refetched", 0) for r in results]).replace(".0", "")
        print(f"| {name:<14} | {spread([x['mean'] for x in f]):>21} | {spread([x['peak'] for x in f]):>21} | "
              f"{spread([x['final'] for x in f]):>21} | {held}/{total} | {refetched:>26} |")
    zelm = medians.get(Zelm.name)
    peers = {n: m for n, m in medians.items() if n != Zelm.name}
    if zelm and peers:
        best_mean = min(m["mean"] for m in peers.values())
        best_peak = min(m["peak"] for m in peers.values())
        print(f"Zelm Browser mean {zelm['mean'] / best_mean:.2f}x the better peer's (goal <= 0.5x: "
              f"{'met' if zelm['mean'] <= 0.5 * best_mean else 'NOT met'}), peak {zelm['peak'] / best_peak:.2f}x "
              f"(goal <= 0.7x: {'met' if zelm['peak'] <= 0.7 * best_peak else 'NOT met'})", flush=True)


def plot(results, path, samples_path):
    try:
        import matplotlib
    except ImportError:
        # Debian's python3-matplotlib belongs to the system's interpreter.
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
            subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--plot-only", samples_path,
                            "--plot", path], check=True)
            return
        raise
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    names = list(dict.fromkeys(name for result in results for name in result))
    palette = {Firefox.name: "#d62728", Chromium.name: "#2ca02c"}
    others = iter(["#1f77b4", "#9467bd", "#ff7f0e", "#8c564b"])
    colours = {name: palette.get(name) or next(others) for name in names}
    figure, axes = plt.subplots(figsize=(10, 5.5), dpi=120)
    for name, colour in colours.items():
        for i, result in enumerate(results):
            if name not in result:
                continue
            samples = result[name]["samples"]
            axes.plot([t / 60 for t, _, _ in samples], [mb for _, mb, _ in samples], color=colour,
                      alpha=0.9 if i == 0 else 0.45, linewidth=1.6 if i == 0 else 1.0,
                      label=name if i == 0 else None)
    axes.set_xlabel("minutes")
    axes.set_ylabel("private memory of the process tree (MiB)")
    axes.set_title(f"A half hour of use: 30 pages, 5 working tabs ({len(results)} run(s), the first in bold)")
    axes.grid(alpha=0.3)
    axes.legend(loc="upper left")
    figure.tight_layout()
    figure.savefig(path)
    print(f"Plot: {path}", flush=True)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--minutes", type=float, default=30, help="shorter, to try the script")
    parser.add_argument("--plot", default="day_of_use.png")
    parser.add_argument("--samples", default="day_of_use.json")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--plot-only", metavar="SAMPLES", help="only plot the samples of an earlier run")
    parser.add_argument("--browsers", default="zelm,firefox,chromium", help="comma-separated: zelm, firefox, chromium")
    parser.add_argument("--zelm-settings", default="{}",
                        help="JSON settings for Zelm Browser's session, to measure another value of one")
    parser.add_argument("--zelm-label", default="", help="what the Zelm Browser lines are called after its name")
    args = parser.parse_args()
    if args.plot_only:
        with open(args.plot_only, encoding="utf-8") as f:
            plot(json.load(f)["runs"], args.plot, args.plot_only)
        return
    subprocess.run([os.path.join(ROOT, "bench", "install-bench-deps.sh")], check=True)
    binaries = build(os.path.abspath(args.build_dir), args.jobs)
    urls = day_pages()
    events = schedule(args.minutes)
    print(f"{version_of(['chromium', '--version'], 'Chromium')}, {version_of(['firefox-esr', '--version'], 'Firefox ESR')}"
          f"; {len(urls)} pages, {sum(1 for e in events if e[1] == 'revisit')} returns to the working tabs, "
          f"{args.minutes:g} minutes a run, {args.runs} run(s)", flush=True)
    work = tempfile.mkdtemp(prefix="zelm-day-bench-")
    results = []
    try:
        for run in range(args.runs):
            print(f"\nRun {run + 1} ... (load average before: {load_average()})", flush=True)
            result = one_run(binaries, work, urls, events, run, args.browsers.split(","),
                             json.loads(args.zelm_settings), args.zelm_label)
            results.append(result)
            print_run(run + 1, result)
            print(f"(load average after: {load_average()})", flush=True)
            with open(args.samples, "w", encoding="utf-8") as f:
                json.dump({"urls": urls, "events": events, "runs": results}, f)
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work, exist_ok=True)
        print_summary(results)
        plot(results, args.plot, args.samples)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
