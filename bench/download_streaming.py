#!/usr/bin/env python3
"""A 2 GiB download through Zelm Browser next to curl fetching the same file
in the same run: the browser must stream it to disk, its private memory
(RssAnon + VmSwap over the whole process tree, the rule of
memory_vs_browsers.py) growing by at most 50 MiB, at a throughput within
10 % of curl's.

    bench/download_streaming.py [--build-dir build/release] [--size-mib 2048]

Builds ZelmBrowser if needed, starts a virtual X display and a local server
that makes the file up as it sends it (nothing is stored), then runs curl,
the browser in ultra-light mode (the default), the browser in normal mode,
and curl again, each into a temporary folder, and prints the figures; each
browser run is compared with the mean of the two curl runs. The files are
compared to the server's bytes by their SHA-256 and removed. Exits 1 when a
goal is missed. (Ultra-light mode starts the engine as a low-end device;
on a busy machine that slowed the engine's download pipeline, on an idle
one it made no difference.)
"""
import argparse
import hashlib
import http.server
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import browser_e2e as e2e  # noqa: E402
from browser_e2e import VirtualDisplay, wait_for  # noqa: E402
from commands_e2e import UserBrowser  # noqa: E402
from memory_vs_browsers import cpu_seconds, private_mb  # noqa: E402

BLOCK = hashlib.shake_256(b"zelm streaming block").digest(1 << 20)
MEMORY_GOAL_MIB = 50
THROUGHPUT_GOAL = 0.10
SAMPLE_SECONDS = 0.2
CHECK_SECONDS = 0.01


def expected_sha256(size):
    digest = hashlib.sha256()
    for _ in range(size // len(BLOCK)):
        digest.update(BLOCK)
    return digest.hexdigest()


def file_sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 22):
            digest.update(chunk)
    return digest.hexdigest()


def serve(size):
    """The server, in a process of its own so it never competes with the
    sampling for the interpreter: /big.bin is `size` bytes of BLOCK."""
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def do_GET(self):
            if not self.path.startswith("/big.bin"):
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="grande.bin"')
            self.send_header("Content-Length", str(size))
            self.end_headers()
            view = memoryview(BLOCK)
            try:
                for _ in range(size // len(BLOCK)):
                    self.wfile.write(view)
            except (BrokenPipeError, ConnectionResetError):
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


class ServerProcess:
    def __init__(self, size):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", str(size)],
                                     stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def run_curl(port, folder):
    out = os.path.join(folder, "curl.bin")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    subprocess.run(["curl", "-s", "-f", "-o", out, f"http://127.0.0.1:{port}/big.bin"], check=True)
    seconds = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return out, seconds, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def run_browser(display, server, folder, ultra_light):
    home = os.path.join(folder, "home")
    app = os.path.join(folder, "app")
    os.makedirs(home)
    os.makedirs(app)
    browser = UserBrowser(display, server, app, home)
    browser.write_session(e2e.one_space([]), theme="light", ultraLightMode=ultra_light)
    browser.start()
    try:
        target = os.path.join(home, "Downloads", "grande.bin")
        partial = target + ".part"
        browser.open_address("about:blank")
        # Settled: the first page and its renderer are up before the base line.
        time.sleep(5)
        baseline = private_mb(browser.proc.pid)
        cpu_before = cpu_seconds(browser.proc.pid)
        browser.open_address("http://files.test/big.bin", new_tab=False)
        wait_for(lambda: os.path.exists(partial), 60, "the download to start", browser.explain)
        started = time.monotonic()
        peak, samples, next_sample = baseline, 0, started
        # The end is seen within CHECK_SECONDS; memory is read less often
        # (a read walks the whole of /proc).
        while not os.path.exists(target):
            now = time.monotonic()
            if now >= next_sample:
                if browser.proc.poll() is not None:
                    raise AssertionError("the browser ended during the download\n" + browser.explain())
                peak = max(peak, private_mb(browser.proc.pid))
                samples += 1
                next_sample = now + SAMPLE_SECONDS
            if now - started > 1800:
                raise AssertionError("the download did not finish in 30 minutes")
            time.sleep(CHECK_SECONDS)
        seconds = time.monotonic() - started
        after = private_mb(browser.proc.pid)
        cpu = cpu_seconds(browser.proc.pid) - cpu_before
        return target, seconds, cpu, baseline, peak, after, samples
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--size-mib", type=int, default=2048)
    parser.add_argument("--serve", type=int)
    args = parser.parse_args()
    if args.serve:
        serve(args.serve)
        return 0
    if not shutil.which("curl"):
        sys.exit("curl is needed (apt-get install curl)")
    subprocess.run(["cmake", "--build", args.build_dir, "--target", "ZelmBrowser"], check=True,
                   stdout=subprocess.DEVNULL)
    e2e.BROWSER = os.path.join(args.build_dir, "src", "qt", "browser", "ZelmBrowser")
    size = args.size_mib << 20
    wanted = expected_sha256(size)
    server = ServerProcess(size)
    folder = tempfile.mkdtemp(prefix="zelm-download-bench-")
    mib = size / (1 << 20)
    try:
        with VirtualDisplay() as display:
            rates, memory = {}, {}
            for name in ("curl", "browser", "browser, normal mode", "curl again"):
                run_folder = os.path.join(folder, name.replace(" ", "_"))
                os.makedirs(run_folder)
                if name.startswith("browser"):
                    path, seconds, cpu, baseline, peak, after, samples = run_browser(
                        display, server, run_folder, ultra_light=name == "browser")
                    memory[name] = baseline, peak, after, samples
                else:
                    path, seconds, cpu = run_curl(server.port, run_folder)
                if file_sha256(path) != wanted:
                    raise AssertionError(f"{name}: the file differs from what the server sent")
                os.remove(path)
                rates[name] = mib / seconds
                print(f"{name:20} {mib:.0f} MiB in {seconds:6.1f} s = {rates[name]:6.1f} MiB/s, "
                      f"{cpu:5.1f} CPU s (whole process tree)", flush=True)
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    # The two curl runs bracket the browser's in time; on a machine shared
    # with other work their mean is the fairer comparison.
    curl_rate = (rates["curl"] + rates["curl again"]) / 2
    ok = True
    for name, (baseline, peak, after, samples) in memory.items():
        growth = peak - baseline
        ratio = rates[name] / curl_rate
        print(f"{name}: private memory {baseline:.1f} MiB before, {peak:.1f} MiB peak over {samples} samples, "
              f"{after:.1f} MiB after: growth {growth:.1f} MiB (goal <= {MEMORY_GOAL_MIB}); throughput "
              f"{rates[name]:.1f} MiB/s = {ratio * 100:.1f} % of curl's mean {curl_rate:.1f} MiB/s "
              f"(goal >= {100 - THROUGHPUT_GOAL * 100:.0f} %)")
        ok = ok and growth <= MEMORY_GOAL_MIB and ratio >= 1 - THROUGHPUT_GOAL
    print("goals met" if ok else "GOAL MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
