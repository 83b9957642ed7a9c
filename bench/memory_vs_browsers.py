#!/usr/bin/env python3
"""Private memory of Zelm Browser next to Chromium and a bare QtWebEngine
window, on the same machine, the same twenty pages and the same timeline.

    bench/memory_vs_browsers.py [--build-dir build/release] [--jobs 2]

Builds what it needs (ZelmBrowser, zelm_chrome_regions and
zelm_bare_webengine_window), installs Debian's chromium if it is missing,
starts a virtual X display and a local copy of the twenty benchmark pages
(bench/benchmark_site.py; every host name is mapped to it), then measures:

  1. Zelm Browser with --benchmark-v1. Its report is measured inside the
     browser with the same rule this script uses, at the scenario's steps:
     idle, twenty tabs opened one after another, after the space unload.
  2. Chromium, headful, one window: the twenty pages opened as tabs one
     after another through the DevTools HTTP endpoints, then closed.
  3. A bare QtWebEngine window on the same Qt doing the same.
  4. Zelm Browser in two normal runs from a prepared session of the twenty
     pages, clicked open like a user would: one with light sleep and unload
     at the longest times the settings allow (7200 s / 86400 s), one at the
     shortest (10 s / 30 s), to show what light sleep and the idle rule do
     to memory and CPU (the scenario reads no session, so its idle times
     cannot be changed).

Private memory is RssAnon + VmSwap from /proc/<pid>/status, summed over the
browser process and all its descendants. Runs take about five minutes.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchmark_site import RunningSite  # noqa: E402
from browser_e2e import VirtualDisplay, wait_for  # noqa: E402

# The scenario's timeline, used for the other browsers too: the first page,
# a long pause, then one page every 650 ms, 5 s to settle, close, 3 s.
IDLE_SETTLE, FIRST_PAGE_PAUSE, PAGE_INTERVAL, OPEN_SETTLE, CLOSE_SETTLE = 7.0, 7.4, 0.65, 5.0, 3.0
REPORT_LINE = re.compile(r"^(?P<label>\w+) \| controllers=\d+ \| wv2_procs=(?P<procs>\d+) \| shell_priv=[\d.]+MB "
                         r"\| total_ws=[\d.]+MB total_priv=(?P<priv>[\d.]+)MB$")
HIT_TAB, HIT_SPACE = 8, 12
# More than any machine ever has available: the pressure rule always acts.
PRESSURE_PERCENT = 100
CLK_TCK = os.sysconf("SC_CLK_TCK")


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
    total_kb = 0
    for pid in process_tree(root):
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


def ensure_chromium():
    if shutil.which("chromium"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run([*sudo, "apt-get", "install", "-y", "-q", "--no-install-recommends", "chromium"], env=env,
                   check=True, stdout=subprocess.DEVNULL)


def benchmark_pages():
    """The twenty (title, URL) pairs the benchmark scenario opens."""
    with open(os.path.join(ROOT, "src", "app", "launch_content.cpp"), encoding="utf-8") as f:
        pages = re.findall(r'\{u"([^"]+)", u"(https://[^"]+)"\}', f.read())
    if len(pages) != 20:
        raise SystemExit(f"expected twenty benchmark pages in launch_content.cpp, found {len(pages)}")
    return pages


def engine_env(display):
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def engine_args(port):
    return ["--webEngineArgs", f"--host-resolver-rules=MAP * 127.0.0.1:{port}", "--ignore-certificate-errors"]


# ---- the browsers ------------------------------------------------------------

def run_zelm_scenario(binaries, display, site, work):
    folder = os.path.join(work, "zelm-scenario")
    os.makedirs(folder)
    exe = shutil.copy2(binaries["browser"], os.path.join(folder, "ZelmBrowser"))
    proc = subprocess.Popen([exe, "--benchmark-v1", *engine_args(site.port)], cwd=folder, env=engine_env(display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if proc.wait(180) != 0:
        raise SystemExit(f"ZelmBrowser --benchmark-v1 ended with {proc.returncode}")
    with open(os.path.join(folder, "benchmark_v1_report.txt"), encoding="utf-8") as f:
        report = f.read()
    lines = {m["label"]: m for m in map(REPORT_LINE.match, report.splitlines()) if m}
    result = {}
    for key, label in (("idle", "1_IDLE_0_TABS"), ("twenty", "3_20_ACTIVE_TABS"), ("closed", "4_AFTER_SPACE_UNLOAD")):
        result[key] = float(lines[label]["priv"])
        result[key + "_procs"] = 1 + int(lines[label]["procs"])
    return report, result


def open_close_timeline(root_pid, urls, open_page, close_all):
    """The scenario's timeline for a browser the script drives itself."""
    def sample(name):
        result[name] = private_mb(root_pid)
        result[name + "_procs"] = len(process_tree(root_pid))

    result = {}
    time.sleep(IDLE_SETTLE)
    sample("idle")
    for n, url in enumerate(urls):
        open_page(url)
        time.sleep(FIRST_PAGE_PAUSE if n == 0 else PAGE_INTERVAL)
    time.sleep(OPEN_SETTLE)
    sample("twenty")
    close_all()
    time.sleep(CLOSE_SETTLE)
    sample("closed")
    return result


def run_chromium(display, site, urls, work):
    profile = os.path.join(work, "chromium-profile")
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("WAYLAND_DISPLAY", None)
    # Chromium refuses to start as root with its sandbox on; a normal user keeps it.
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    proc = subprocess.Popen(
        ["chromium", *sandbox, f"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--password-store=basic", f"--host-resolver-rules=MAP * 127.0.0.1:{site.port}",
         "--ignore-certificate-errors", "--remote-debugging-port=0", "--window-size=1280,760", "about:blank"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        port = int(wait_for(lambda: os.path.exists(port_file) and open(port_file).read().split("\n")[0], 60,
                            "Chromium's DevTools port"))
        endpoint = f"http://127.0.0.1:{port}/json"
        opened = []

        def open_page(url):
            request = urllib.request.Request(f"{endpoint}/new?{url}", method="PUT")
            with urllib.request.urlopen(request, timeout=30) as response:
                opened.append(json.load(response)["id"])

        def close_all():
            for target in opened:
                urllib.request.urlopen(f"{endpoint}/close/{target}", timeout=30).read()

        return open_close_timeline(proc.pid, urls, open_page, close_all)
    finally:
        kill_tree(proc)


def run_bare_window(binaries, display, site, urls, work):
    proc = subprocess.Popen([binaries["bare"], os.path.join(work, "bare-profile"), *engine_args(site.port)],
                            env=engine_env(display), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def command(text, reply):
        proc.stdin.write(text + "\n")
        proc.stdin.flush()
        line = proc.stdout.readline().strip()
        if not line.startswith(reply):
            raise SystemExit(f"bare window answered {line!r} to {text!r}")

    try:
        if proc.stdout.readline().strip() != "ready":
            raise SystemExit("the bare window did not start")
        return open_close_timeline(proc.pid, urls, lambda url: command(f"open {url}", "opened"),
                                   lambda: command("close-all", "closed"))
    finally:
        kill_tree(proc)


def run_zelm_clicked(binaries, display, site, pages, work, light_sleep, unload, pressure_percent=None):
    """A normal run from a session of the twenty pages with the given idle
    times: the tabs are clicked open like a user would, then the hidden ones
    are watched; with the shortest times (10 s / 30 s) they fall asleep, are
    unloaded by the idle rule, and finally the space is left (which unloads
    every tab). With a memory pressure threshold above what the machine has
    available, the sleeping tabs are discarded one after another; they are
    measured once no more renderers go away."""
    folder = os.path.join(work, f"zelm-normal-{light_sleep}-{pressure_percent}")
    session = os.path.join(folder, "zelm_userdata", "session.json")
    os.makedirs(os.path.dirname(session))
    exe = shutil.copy2(binaries["browser"], os.path.join(folder, "ZelmBrowser"))
    tabs = [{"title": title, "url": url, "pinned": False, "folderIndex": -1} for title, url in pages]
    with open(session, "w", encoding="utf-8") as f:
        json.dump({"version": 1, "activeSpaceIndex": 0,
                   "settings": {"lightSleepSeconds": light_sleep, "unloadSeconds": unload,
                                **({"memoryPressurePercent": pressure_percent} if pressure_percent else {})},
                   "spaces": [{"name": "Benchmark", "folders": [], "tabs": tabs},
                              {"name": "Rest", "folders": [], "tabs": []}]}, f)
    proc = subprocess.Popen([exe, *engine_args(site.port)], cwd=folder, env=engine_env(display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdo_env = dict(os.environ, DISPLAY=display.name)

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=xdo_env, capture_output=True, text=True).stdout

    def window():
        # Looked up each time: Qt makes a new native window when the first
        # web view appears in it.
        # For a moment while Qt remakes it there is none: wait for the new one.
        return wait_for(lambda: xdotool("search", "--pid", str(proc.pid), "--name", "^Zelm Browser").split(),
                        30, "the Zelm window")[0]

    def geometry():
        def read():
            values = {k: int(v) for k, v in (line.split("=", 1) for line in
                                             xdotool("getwindowgeometry", "--shell", window()).splitlines()
                                             if "=" in line)}
            return values if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys() else None
        return wait_for(read, 30, "the Zelm window's geometry")

    def click(point):
        where = geometry()
        xdotool("mousemove", str(where["X"] + int(point[0])), str(where["Y"] + int(point[1])), "click", "1")

    def sample(result, name, cpu_seconds_window=0.0):
        result[name] = private_mb(proc.pid)
        result[name + "_procs"] = len(process_tree(proc.pid))
        if cpu_seconds_window:
            result[name + "_cpu"] = cpu_percent(proc.pid, cpu_seconds_window)

    try:
        wait_for(lambda: xdotool("search", "--pid", str(proc.pid), "--name", "^Zelm Browser").split(), 30,
                 "the Zelm window")
        # Tall enough for all twenty tab rows in the sidebar.
        xdotool("windowsize", window(), "1280", "960")
        size = wait_for(lambda: geometry()["HEIGHT"] == 960 and geometry(), 10, "the taller window")
        # Where the chrome puts each tab row and the second space's chip; ids
        # follow the file order: space 1, its twenty tabs, space 22.
        regions = subprocess.run([binaries["regions"], session, str(size["WIDTH"]), str(size["HEIGHT"])],
                                 check=True, capture_output=True, text=True).stdout.splitlines()
        centre = {(int(r[0]), int(r[1])): ((float(r[2]) + float(r[4])) / 2, (float(r[3]) + float(r[5])) / 2)
                  for r in map(str.split, regions)}
        time.sleep(IDLE_SETTLE)
        result = {}
        sample(result, "idle")
        started = time.monotonic()
        # Clicked about 0.3 s apart; the last click hides the nineteenth tab.
        for i in range(20):
            click(centre[(HIT_TAB, 2 + i)])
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
            click(centre[(HIT_SPACE, 22)])
            time.sleep(CLOSE_SETTLE + 1)
            sample(result, "space_left")
        return result
    finally:
        kill_tree(proc)


# ---- the table ---------------------------------------------------------------

def row(name, m):
    per_tab = (m["twenty"] - m["idle"]) / 20
    return per_tab, (f"| {name:<24} | {m['idle']:7.1f} | {m['twenty']:9.1f} | {per_tab:8.1f} | "
                     f"{m['closed']:11.1f} | {m['closed'] / m['idle']:9.2f}x | "
                     f"{m['idle_procs']:>2} / {m['twenty_procs']:>2} / {m['closed_procs']:>2} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()

    binaries = build(os.path.abspath(args.build_dir), args.jobs)
    ensure_chromium()
    pages = benchmark_pages()
    urls = [url for _, url in pages]
    work = tempfile.mkdtemp(prefix="zelm-memory-bench-")
    try:
        with VirtualDisplay() as display, RunningSite() as site:
            print("Zelm Browser --benchmark-v1 ...", flush=True)
            report, zelm = run_zelm_scenario(binaries, display, site, work)
            print("Chromium ...", flush=True)
            chromium = run_chromium(display, site, urls, work)
            print("bare QtWebEngine window ...", flush=True)
            bare = run_bare_window(binaries, display, site, urls, work)
            print("Zelm Browser, normal run, light sleep and unload at their longest ...", flush=True)
            awake = run_zelm_clicked(binaries, display, site, pages, work, 7200, 86400)
            print("Zelm Browser, normal run, light sleep 10 s and unload 30 s ...", flush=True)
            short = run_zelm_clicked(binaries, display, site, pages, work, 10, 30)
            print("Zelm Browser, normal run, light sleep 10 s under simulated memory pressure ...", flush=True)
            pressed = run_zelm_clicked(binaries, display, site, pages, work, 10, 86400, PRESSURE_PERCENT)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    version = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout
    chromium_name = "Chromium " + (re.findall(r"\d+\.[\d.]+", version) or ["?"])[0]
    print()
    print("Zelm Browser's own report (--benchmark-v1):")
    print(report, end="")
    print()
    print("Private memory (RssAnon + VmSwap of the whole process tree), MiB; the same twenty pages:")
    print("| browser                  |    idle | 20 opened | per page | after close | after/idle | processes    |")
    print("|--------------------------|--------:|----------:|---------:|------------:|-----------:|-------------:|")
    zelm_per_tab, line = row("Zelm Browser", zelm)
    print(line)
    chromium_per_tab, line = row(chromium_name, chromium)
    print(line)
    print(row("bare QtWebEngine window", bare)[1])
    print()
    print("Idle: Zelm before its first page (the engine is not started yet), the bare window with its")
    print("engine and profile but no page, Chromium with its window and about:blank. Per page: (20 opened -")
    print("idle) / 20. After close: Zelm 3 s after unloading the space, the others 3 s after closing the")
    print("twenty tabs; what Zelm keeps then is the engine it started for the first page.")
    print()
    print(f"Goal: after unloading <= 1.10x idle: {zelm['closed'] / zelm['idle']:.2f}x "
          f"({'met' if zelm['closed'] <= 1.10 * zelm['idle'] else 'NOT met'})")
    print(f"Goal: cost per tab <= 1.0x Chromium's: {zelm_per_tab / chromium_per_tab:.2f}x "
          f"({'met' if zelm_per_tab <= chromium_per_tab else 'NOT met'})")
    print()
    print("Zelm Browser, normal run, twenty tabs clicked open (about 0.3 s apart), then 16 s later:")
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
          f"{awake['hidden_cpu']:.1f} % -> {short['hidden_cpu']:.1f} %. Freezing stops a page's scripts; it does")
    print(f"not release its memory. Unloading does: the idle rule left {short['idle_unloaded']:.1f} MiB, "
          f"{awake['hidden'] - short['idle_unloaded']:.1f} MiB less than the twenty awake.")
    print(f"Under simulated pressure (threshold {PRESSURE_PERCENT} % of memory available) the sleeping tabs were "
          f"discarded within {pressed['discard_wait']:.0f} s:")
    print(f"the whole browser {pressed['hidden'] / awake['hidden']:.2f}x its memory with the nineteen awake; "
          f"above idle, {(pressed['hidden'] - pressed['idle']) / (awake['hidden'] - awake['idle']):.2f}x "
          f"(goal <= 0.3x).")
    print(f"(Clicking the twenty tabs took {awake['clicking']:.1f} s and {short['clicking']:.1f} s.)")


if __name__ == "__main__":
    main()
