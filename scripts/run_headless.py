#!/usr/bin/env python3
"""Runs Zelm Browser where there is no display: on a virtual X display, its
benchmark scenario opens the twenty benchmark pages one after another from
a local copy of them (every host name is mapped to the local server), and
the memory report it writes beside the executable is printed.

Usage: run_headless.py ZELM_BROWSER
"""
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from benchmark_site import RunningSite  # noqa: E402
from browser_e2e import VirtualDisplay  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    browser = os.path.abspath(sys.argv[1])
    report = os.path.join(os.path.dirname(browser), "benchmark_v1_report.txt")
    if os.path.exists(report):
        os.remove(report)  # so that only this run's report can be printed
    print("No display found: running the benchmark scenario on a virtual display against a local copy of its "
          "pages (about 30 s).", flush=True)
    with VirtualDisplay() as display, RunningSite() as site:
        env = dict(os.environ, DISPLAY=display.name)
        env.pop("QT_QPA_PLATFORM", None)
        code = subprocess.run([browser, "--benchmark-v1", "--webEngineArgs",
                               f"--host-resolver-rules=MAP * 127.0.0.1:{site.port}", "--ignore-certificate-errors"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300).returncode
    if code != 0 or not os.path.exists(report):
        sys.exit(f"the benchmark scenario failed (exit code {code})")
    print(f"Report ({report}):")
    with open(report, encoding="utf-8") as f:
        sys.stdout.write(f.read())


if __name__ == "__main__":
    main()
