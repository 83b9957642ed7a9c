#!/usr/bin/env python3
"""Ad blocking of zelm-adblock (the browser's own decision: built-in list
and ultra-light mode's rules included, a crawl's "document" lines decided as
the frames they are) against @ghostery/adblocker (npm, pinned) with the same
lists, run alternately in the same session, on an idle machine and with
both cores kept busy. Then element hiding: the selectors each engine hides
in a frame of every host of the requests, and in frames holding classes and
ids drawn from the lists' own generic rules and from random names.

usage: adblock_vs_peer.py ZELM_ADBLOCK [--requests FILE] [--lists FILE...]
                          [--rounds N] [--sets N] [--no-busy]
"""
import argparse
import json
import multiprocessing
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
from collections import Counter
from pathlib import Path
from urllib.parse import urlsplit

HERE = Path(__file__).resolve().parent
PEER_VERSION = "2.20.1"
LIST_FOLDERS = [
    "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist",
    "/usr/share/webext/ublock-origin-chromium/assets/thirdparties/easylist",
]


def default_lists():
    for folder in LIST_FOLDERS:
        lists = [Path(folder) / "easylist.txt", Path(folder) / "easyprivacy.txt"]
        if all(p.exists() for p in lists):
            return [str(p) for p in lists]
    sys.exit("EasyList not found: install webext-ublock-origin-chromium")


def ensure_peer(folder):
    package = folder / "node_modules/@ghostery/adblocker/package.json"
    if package.exists() and json.loads(package.read_text())["version"] == PEER_VERSION:
        return
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["npm", "install", "--prefix", str(folder), "--no-audit", "--no-fund",
                    f"@ghostery/adblocker@{PEER_VERSION}"], check=True, stdout=subprocess.DEVNULL)


def run(command, stdin_path=None, stdin_text=None, env=None):
    if stdin_path:
        with open(stdin_path, "rb") as stdin:
            done = subprocess.run(command, stdin=stdin, capture_output=True, text=True, env=env, check=True)
    else:
        done = subprocess.run(command, input=stdin_text, capture_output=True, text=True, env=env, check=True)
    return done.stdout, done.stderr


def decisions(stdout):
    lines = stdout.rstrip("\n").split("\n")
    summary = dict(item.split("=") for item in lines[-1].split())
    return [line.split("\t", 1) for line in lines[:-1]], {k: int(v) for k, v in summary.items()}


def figures(stderr):
    """The key=value figures of the last summary line an engine prints on stderr."""
    found = {}
    for line in stderr.splitlines():
        if "load_" in line:
            found = {k: float(v) for k, v in (item.split("=", 1) for item in line.split() if "=" in item)}
    return found


def rule_shape(rule):
    """A coarse class of a network filter, to group disagreements."""
    if not rule:
        return "(none)"
    body, _, options = rule.partition("$")
    body = body[2:] if body.startswith("@@") else body
    shape = []
    if rule.startswith("@@"):
        shape.append("exception")
    if body.startswith("/") and body.endswith("/") and len(body) > 1:
        shape.append("regex")
    elif body.startswith("||"):
        shape.append("host+path" if re.search(r"[/*]", body[2:].rstrip("^|")) else "host")
    elif body.startswith("|"):
        shape.append("left-anchored")
    else:
        shape.append("generic pattern")
    names = [o.lstrip("~").split("=")[0] for o in options.split(",") if o]
    for option in ("domain", "third-party", "3p", "first-party", "1p", "important", "match-case"):
        if option in names:
            shape.append("$" + option)
    if any(n in ("script", "image", "stylesheet", "xmlhttprequest", "subdocument", "ping", "media", "font",
                 "object", "websocket", "other", "document", "popup") for n in names):
        shape.append("$type")
    return " ".join(shape)


def selector_shape(selector):
    """A coarse class of a CSS selector, to group cosmetic disagreements."""
    if re.fullmatch(r"\.[\w-]+", selector):
        return "simple class"
    if re.fullmatch(r"#[\w-]+", selector):
        return "simple id"
    if ":has(" in selector:
        return ":has()"
    if "href" in selector:
        return "link attribute"
    if selector[0] in ".#":
        return "class/id with more"
    if selector.startswith("["):
        return "attribute"
    return "element or other"


class Busy:
    """Every core kept busy for as long as it is entered."""

    def __enter__(self):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(multiprocessing.cpu_count())]
        return self

    def __exit__(self, *exc):
        for proc in self.procs:
            proc.kill()
            proc.wait()


def timing_rounds(ours_cmd, peer_cmd, requests, env, rounds):
    """Both engines in turn, so both see the same machine load."""
    ours, peer = [], []
    for _ in range(rounds):
        out, err = run(ours_cmd, requests)
        ours.append((decisions(out), figures(err), err))
        out, err = run(peer_cmd, requests, env=env)
        peer.append((decisions(out), figures(err), err))
    return ours, peer


def network(args, lists, env):
    ours_cmd = [args.zelm_adblock, *lists]
    peer_cmd = ["node", str(HERE / "adblock_peer.mjs"), *lists]
    conditions = [("idle", None)] + ([] if args.no_busy else [("busy", Busy)])
    timings = {}
    for name, load in conditions:
        if load:
            with load():
                timings[name] = timing_rounds(ours_cmd, peer_cmd, args.requests, env, args.rounds)
        else:
            timings[name] = timing_rounds(ours_cmd, peer_cmd, args.requests, env, args.rounds)

    (ours, _), _, ours_err = timings["idle"][0][-1]
    (peer, _), _, peer_err = timings["idle"][1][-1]
    requests = [json.loads(line) for line in open(args.requests, encoding="utf-8") if line.strip()]
    assert len(requests) == len(ours) == len(peer), (len(requests), len(ours), len(peer))
    # Requests made inside a frame that either engine blocks are not counted:
    # blocking the frame settles them.
    blocked_frames = {r["url"] for r, a, b in zip(requests, ours, peer)
                      if r["type"] in ("document", "sub_frame", "subdocument") and (a[0] == "block" or b[0] == "block")}
    counted = [(r, a, b) for r, a, b in zip(requests, ours, peer)
               if not (r.get("frameUrl") in blocked_frames and r.get("frameUrl") != r["url"])]
    peer_blocks = sum(1 for _, _, b in counted if b[0] == "block")
    ours_blocks = sum(1 for _, a, _ in counted if a[0] == "block")
    both = sum(1 for _, a, b in counted if a[0] == b[0] == "block")
    only_ours = Counter(rule_shape(a[1]) for _, a, b in counted if a[0] == "block" and b[0] != "block")
    only_peer = Counter(rule_shape(b[1]) for _, a, b in counted if b[0] == "block" and a[0] != "block")

    print(f"== Requests: {len(requests)} (counted {len(counted)}, outside blocked frames); "
          f"{args.rounds} rounds each, medians over the rounds")
    print(f"{'':24}{'zelm':>10}{'peer':>10}{'peer/zelm':>11}")
    for name, _ in conditions:
        ours_rounds, peer_rounds = timings[name]
        for key in ("median_ns", "p99_ns"):
            o = statistics.median(r[0][1][key] for r in ours_rounds)
            p = statistics.median(r[0][1][key] for r in peer_rounds)
            print(f"{name + ' ' + key:24}{o:>10.0f}{p:>10.0f}{p / max(o, 1):>10.1f}x")
    idle_ours = timings["idle"][0]
    load = lambda key, runs: statistics.median(r[1].get(key, float("nan")) for r in runs)
    print(f"{'list load cpu_ms':24}{load('load_cpu_ms', idle_ours):>10.0f}{'-':>10}")
    print(f"{'list load wall_ms':24}{load('load_wall_ms', idle_ours):>10.0f}{load('load_ms', timings['idle'][1]):>10.0f}")
    print(f"{'memory_kib (lists)':24}{load('memory_kib', idle_ours):>10.0f}{'-':>10}")
    print(f"{'blocks':24}{ours_blocks:>10}{peer_blocks:>10}")
    print(f"peer's blocks also blocked by zelm: {both}/{peer_blocks} = {100 * both / max(peer_blocks, 1):.2f} %")
    extra = ours_blocks - both
    print(f"zelm's blocks the peer allows:       {extra}/{ours_blocks} = {100 * extra / max(ours_blocks, 1):.2f} %")
    print("zelm:", ours_err.strip().replace("\n", "; "))
    print("peer:", peer_err.strip().replace("\n", "; "))
    print("blocked only by the peer, by the peer's rule shape:")
    for shape, n in only_peer.most_common():
        print(f"  {n:6}  {shape}")
    print("blocked only by zelm, by zelm's rule shape:")
    for shape, n in only_ours.most_common():
        print(f"  {n:6}  {shape}")
    if os.environ.get("ADBLOCK_DIFF"):
        for r, a, b in counted:
            if a[0] != b[0]:
                print(f"DIFF {r['type']}\t{r['url'][:120]}\t{r.get('frameUrl', '')[:60]}\tzelm={a[0]}:{a[1]}"
                      f"\tpeer={b[0]}:{b[1]}")
    return requests


def generic_keys(lists):
    classes, ids = set(), set()
    for path in lists:
        for line in open(path, encoding="utf-8", errors="replace"):
            m = re.match(r"^##([.#])([\w-]+)", line.strip())
            if m:
                (classes if m.group(1) == "." else ids).add(m.group(2))
    return sorted(classes), sorted(ids)


def compare_frames(args, lists, env, frames, title):
    text = "".join(" ".join(frame) + "\n" for frame in frames)
    ours_out, _ = run([args.zelm_adblock, *lists, "--cosmetic-lines"], stdin_text=text)
    peer_out, _ = run(["node", str(HERE / "adblock_peer.mjs"), "--cosmetic-lines", *lists], stdin_text=text, env=env)
    ours = ours_out.rstrip("\n").split("\n")
    peer = peer_out.rstrip("\n").split("\n")
    assert len(ours) == len(peer) == len(frames), (len(ours), len(peer), len(frames))
    agree = 0
    only_ours, only_peer = Counter(), Counter()
    examples = []
    for frame, a, b in zip(frames, ours, peer):
        sa, sb = set(filter(None, a.split("\t"))), set(filter(None, b.split("\t")))
        if sa == sb:
            agree += 1
            continue
        for s in sa - sb:
            only_ours[selector_shape(s)] += 1
            if len(examples) < 8:
                examples.append(f"zelm only: {frame[0]}: {s}")
        for s in sb - sa:
            only_peer[selector_shape(s)] += 1
            if len(examples) < 8:
                examples.append(f"peer only: {frame[0]}: {s}")
    print(f"{title}: {agree}/{len(frames)} = {100 * agree / max(len(frames), 1):.2f} % agree")
    for side, counter in (("hidden only by zelm", only_ours), ("hidden only by the peer", only_peer)):
        if counter:
            print(f"  selectors {side}, by shape: " + ", ".join(f"{n} {shape}" for shape, n in counter.most_common()))
    for example in examples:
        print("   ", example)


def cosmetic(args, lists, env, requests):
    hosts = sorted({urlsplit(url).hostname for r in requests for url in (r["url"], r.get("frameUrl") or "")
                    if urlsplit(url).hostname})
    print(f"\n== Element hiding: selectors of a frame of each host ({len(hosts)} hosts), "
          f"and of frames holding drawn classes and ids ({args.sets} sets)")
    compare_frames(args, lists, env, [[host] for host in hosts], "hosts, no classes or ids")
    classes, ids = generic_keys(lists)
    rng = random.Random(28)
    letters = "abcdefghijklmnopqrstuvwxyz-_0123456789"
    word = lambda: rng.choice("abcdefghijklmnopqrstuvwxyz") + "".join(rng.choice(letters) for _ in range(rng.randint(2, 12)))
    sets = []
    for i in range(args.sets):
        host = "www.example.org" if i % 2 == 0 else rng.choice(hosts)
        names = [rng.choice(classes) if rng.random() < 0.7 else word() for _ in range(rng.randint(1, 12))]
        names += ["#" + (rng.choice(ids) if rng.random() < 0.7 else word()) for _ in range(rng.randint(0, 4))]
        sets.append([host, *names])
    compare_frames(args, lists, env, sets, "class and id sets")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zelm_adblock")
    parser.add_argument("--requests", default=str(HERE.parent.parent / "shared" / "adblock" / "requests-dev.jsonl"))
    parser.add_argument("--lists", nargs="+")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--sets", type=int, default=2000)
    parser.add_argument("--no-busy", action="store_true", help="time on the machine as it is only")
    parser.add_argument("--peer-dir", default=os.path.join(tempfile.gettempdir(), "zelm-adblock-peer"))
    args = parser.parse_args()
    lists = args.lists or default_lists()
    peer_dir = Path(args.peer_dir)
    ensure_peer(peer_dir)
    env = dict(os.environ, PEER_DIR=str(peer_dir))
    print(f"peer: @ghostery/adblocker {PEER_VERSION}; lists: {' '.join(lists)}")
    requests = network(args, lists, env)
    cosmetic(args, lists, env, requests)


if __name__ == "__main__":
    main()
