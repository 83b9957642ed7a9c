#!/usr/bin/env python3
"""Starts a browser command on the X display in $DISPLAY and exits as soon as
the command's first window is mapped on screen, printing how long that took.
Used to compare whole-process start-up times of browsers side by side:

    startup_to_window.py -- build/release/src/qt/browser/ZelmBrowser
    startup_to_window.py -- chromium --no-sandbox --user-data-dir=/tmp/x ...

The process tree is killed afterwards.
"""
import os
import signal
import subprocess
import sys
import time


def main():
    if "--" not in sys.argv:
        sys.exit(__doc__)
    command = sys.argv[sys.argv.index("--") + 1:]
    started = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        # xdotool waits on X events until a window of the process is visible.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
                       stdout=subprocess.DEVNULL, timeout=60, check=True)
        print(f"{(time.monotonic() - started) * 1000:.1f} ms to the first visible window")
    finally:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


if __name__ == "__main__":
    main()
