#!/usr/bin/env python3
"""Ad-block decisions of zelm-adblock against @ghostery/adblocker (npm) on
recorded real requests with the same lists, run alternately in the same
session. Installs the peer into a temporary folder when it is missing.

usage: adblock_vs_peer.py ZELM_ADBLOCK [--requests FILE] [--lists FILE...] [--rounds N]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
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
    if (folder / "node_modules/@ghostery/adblocker").exists():
        return
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run(["npm", "install", "--prefix", str(folder), "--no-audit", "--no-fund",
                    "@ghostery/adblocker"], check=True, stdout=subprocess.DEVNULL)


def run(command, requests, env=None):
    with open(requests, "rb") as stdin:
        done = subprocess.run(command, stdin=stdin, capture_output=True, text=True, env=env, check=True)
    lines = done.stdout.rstrip("\n").split("\n")
    summary = dict(item.split("=") for item in lines[-1].split())
    decisions = [line.split("\t", 1) for line in lines[:-1]]
    return decisions, {k: int(v) for k, v in summary.items()}, done.stderr


def load_figures(stderr):
    """The key=value figures of the list load line an engine prints on stderr."""
    for line in stderr.splitlines():
        if "load_" in line:
            return {k: float(v) for k, v in (item.split("=", 1) for item in line.split() if "=" in item)}
    return {}


def rule_shape(rule):
    """A coarse class of a filter, to group disagreements."""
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
    for option in ("domain=", "third-party", "3p", "first-party", "1p", "important", "match-case"):
        if option in options.split(",") or any(o.lstrip("~").startswith(option) for o in options.split(",") if "=" in option):
            shape.append("$" + option.rstrip("="))
    types = [o for o in options.split(",") if o.lstrip("~") in (
        "script", "image", "stylesheet", "xmlhttprequest", "subdocument", "ping", "media", "font",
        "object", "websocket", "other", "document", "popup")]
    if types:
        shape.append("$type")
    return " ".join(shape)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zelm_adblock")
    parser.add_argument("--requests", default=str(HERE.parent.parent / "shared" / "adblock" / "requests-dev.jsonl"))
    parser.add_argument("--lists", nargs="+")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--peer-dir", default=os.path.join(tempfile.gettempdir(), "zelm-adblock-peer"))
    args = parser.parse_args()
    lists = args.lists or default_lists()
    peer_dir = Path(args.peer_dir)
    ensure_peer(peer_dir)
    env = dict(os.environ, PEER_DIR=str(peer_dir))

    ours_times, peer_times, ours_loads, peer_loads = [], [], [], []
    for _ in range(args.rounds):  # alternately, so both see the same machine load
        ours, ours_summary, ours_err = run([args.zelm_adblock, *lists], args.requests)
        peer, peer_summary, peer_err = run(["node", str(HERE / "adblock_peer.mjs"), *lists], args.requests, env)
        ours_times.append(ours_summary)
        peer_times.append(peer_summary)
        ours_loads.append(load_figures(ours_err))
        peer_loads.append(load_figures(peer_err))

    requests = [json.loads(line) for line in open(args.requests, encoding="utf-8") if line.strip()]
    assert len(requests) == len(ours) == len(peer), (len(requests), len(ours), len(peer))
    blocked_frames = {r["url"] for r, a, b in zip(requests, ours, peer)
                      if r["type"] in ("document", "sub_frame", "subdocument") and (a[0] == "block" or b[0] == "block")}
    counted = [(r, a, b) for r, a, b in zip(requests, ours, peer)
               if not (r.get("frameUrl") in blocked_frames and r.get("frameUrl") != r["url"])]
    peer_blocks = sum(1 for _, _, b in counted if b[0] == "block")
    ours_blocks = sum(1 for _, a, _ in counted if a[0] == "block")
    both = sum(1 for _, a, b in counted if a[0] == b[0] == "block")
    only_ours = Counter(rule_shape(a[1]) for _, a, b in counted if a[0] == "block" and b[0] != "block")
    only_peer = Counter(rule_shape(b[1]) for _, a, b in counted if b[0] == "block" and a[0] != "block")

    median = lambda key, runs: statistics.median(run[key] for run in runs)
    print(f"requests: {len(requests)} (counted {len(counted)}, outside blocked frames)")
    print(f"{'':28}{'zelm':>12}{'peer':>12}{'peer/zelm':>11}")
    for key in ("median_ns", "p99_ns"):
        ours_value, peer_value = median(key, ours_times), median(key, peer_times)
        print(f"{key:28}{ours_value:>12.0f}{peer_value:>12.0f}{peer_value / max(ours_value, 1):>10.1f}x")
    # List load of all the lists: zelm's processor time covers reading,
    # parsing and indexing them; the peer reports the wall time of parsing
    # text already read.
    load = lambda key, runs: statistics.median(run.get(key, float("nan")) for run in runs)
    print(f"{'list load cpu_ms':28}{load('load_cpu_ms', ours_loads):>12.0f}{'-':>12}")
    print(f"{'list load wall_ms':28}{load('load_wall_ms', ours_loads):>12.0f}{load('load_ms', peer_loads):>12.0f}")
    print(f"{'memory_kib (lists)':28}{load('memory_kib', ours_loads):>12.0f}{'-':>12}")
    print(f"{'blocks':28}{ours_blocks:>12}{peer_blocks:>12}")
    print(f"peer's blocks also blocked by zelm: {both}/{peer_blocks} = {100 * both / max(peer_blocks, 1):.2f} %")
    extra = ours_blocks - both
    print(f"zelm's blocks the peer allows:       {extra}/{ours_blocks} = {100 * extra / max(ours_blocks, 1):.2f} %")
    print("zelm, last round:", ours_err.strip().replace("\n", "; "))
    print("peer, last round:", peer_err.strip().replace("\n", "; "))
    print("\nblocked only by the peer, by the peer's rule shape:")
    for shape, n in only_peer.most_common():
        print(f"  {n:6}  {shape}")
    print("blocked only by zelm, by zelm's rule shape:")
    for shape, n in only_ours.most_common():
        print(f"  {n:6}  {shape}")
    if os.environ.get("ADBLOCK_DIFF"):
        for r, a, b in counted:
            if a[0] != b[0]:
                print(f"DIFF {r['type']}\t{r['url'][:120]}\t{r.get('frameUrl','')[:60]}\tzelm={a[0]}:{a[1]}\tpeer={b[0]}:{b[1]}")


if __name__ == "__main__":
    main()
