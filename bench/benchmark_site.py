#!/usr/bin/env python3
"""A local copy of the benchmark pages: every host name and path gets a page
of realistic weight, generated here and the same on every run.

A page is about 180 KB of HTML and CSS plus a 125 KB script that builds part
of the page, keeps a data set in memory, draws a chart and every second
updates a clock and re-ranks a feed (about 1 % of a core, hidden or not),
and six photo-like PNG images (480x320, about 460 KB each, incompressible
like real photographs). Images come from a pool made before the server
listens, so the first browser measured waits no longer for them than the
last. Serving is over plain HTTP and TLS on one port, like the end-to-end
test site, so any URL can be mapped here with the browser's host-resolver
rule.

Usage: benchmark_site.py [PORT_FILE]
The chosen port is written to PORT_FILE (or printed) once it listens.
"""
import http.server
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from site_server import serve  # noqa: E402

IMAGES_PER_PAGE = 6
IMAGE_POOL = 24
IMAGE_WIDTH, IMAGE_HEIGHT = 480, 320
WORDS = ("memory browser engine process render layout style script network cache image page tab space "
         "window thread frame paint compositor document element node tree event timer worker storage "
         "cookie session history navigation request response header body stream buffer texture").split()


def seed_of(text):
    return zlib.crc32(text.encode("utf-8"))


def png(width, height, rng):
    """A PNG whose pixels are a colour gradient under strong noise."""
    base = bytes((x * 255 // width) for x in range(width) for _ in range(3))
    rows = []
    for y in range(height):
        noise = rng.randbytes(width * 3)
        shift = y * 255 // height
        rows.append(b"\x00" + bytes(((b + n) ^ shift) & 0xFF for b, n in zip(base, noise)))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def sentence(rng, words):
    text = " ".join(rng.choice(WORDS) for _ in range(words))
    return text[0].upper() + text[1:] + "."


def stylesheet(rng):
    rules = [
        "body{font-family:sans-serif;margin:0;color:#222;background:#fafafa}",
        "header{position:sticky;top:0;background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.2);padding:8px}",
        "nav a{margin-right:12px} article{max-width:900px;margin:auto;padding:16px}",
        ".grid{display:grid;grid-template-columns:repeat(3,1fr);gap:8px} .grid img{width:100%}",
        "table{border-collapse:collapse} td{border:1px solid #ddd;padding:2px 6px}",
    ]
    for i in range(700):
        rules.append(f".c{i}{{color:#{rng.randrange(1 << 24):06x};margin:{rng.randrange(9)}px "
                     f"{rng.randrange(9)}px;border-radius:{rng.randrange(5)}px;transition:opacity .{rng.randrange(9)}s}}")
    return "\n".join(rules)


def page(host, path):
    rng = random.Random(seed_of(host + path))
    key = f"{seed_of(host + path):08x}"
    title = f"{host}{path}"
    parts = [f"<!doctype html><html><head><meta charset='utf-8'><title>{title}</title>",
             f"<style>{stylesheet(rng)}</style>",
             f"<script defer src='/static/app-{key}.js'></script></head><body>",
             "<header><nav>" + "".join(f"<a class='c{rng.randrange(700)}' href='#s{i}'>{rng.choice(WORDS)}</a>"
                                       for i in range(40)) + "</nav><span id='clock'></span></header>",
             "<article>", f"<h1>{title}</h1>",
             "<div class='grid'>" + "".join(
                 f"<img alt='' width='{IMAGE_WIDTH}' height='{IMAGE_HEIGHT}' src='/img/{key}/{k}.png'>"
                 for k in range(IMAGES_PER_PAGE)) + "</div>"]
    for s in range(60):
        parts.append(f"<h2 id='s{s}'>{sentence(rng, 5)}</h2>")
        for _ in range(4):
            parts.append(f"<p class='c{rng.randrange(700)}'>{sentence(rng, 60)}</p>")
        if s % 10 == 0:
            parts.append("<table>" + "".join(
                "<tr>" + "".join(f"<td>{rng.randrange(10 ** 6)}</td>" for _ in range(8)) + "</tr>"
                for _ in range(20)) + "</table>")
    parts.append("<canvas id='chart' width='800' height='300'></canvas><ul id='feed'></ul></article></body></html>")
    return "".join(parts).encode("utf-8")


def script(key):
    rng = random.Random(seed_of("script" + key))
    records = ",".join(
        f'{{"id":{i},"name":"{rng.choice(WORDS)} {rng.choice(WORDS)}","value":{rng.random():.6f},'
        f'"tags":["{rng.choice(WORDS)}","{rng.choice(WORDS)}"]}}' for i in range(1600))
    return f"""'use strict';
const DATA = [{records}];
(function () {{
  const index = new Map();
  for (const r of DATA) {{
    for (const t of r.tags) {{ if (!index.has(t)) index.set(t, []); index.get(t).push(r); }}
  }}
  const feed = document.getElementById('feed');
  const fragment = document.createDocumentFragment();
  for (const r of DATA.slice(0, 800)) {{
    const li = document.createElement('li');
    li.className = 'c' + (r.id % 700);
    li.textContent = r.name + ' ' + r.value.toFixed(4) + ' ' + r.tags.join(', ');
    fragment.appendChild(li);
  }}
  feed.appendChild(fragment);
  const canvas = document.getElementById('chart');
  const g = canvas.getContext('2d');
  g.beginPath();
  DATA.slice(0, 400).forEach((r, i) => g.lineTo(i * 2, 300 - r.value * 280));
  g.stroke();
  window.__bench = {{ index, sorted: DATA.slice().sort((a, b) => a.value - b.value) }};
  // Live pages keep working while hidden: a clock, and a feed re-ranked by
  // eight signals every second (about 1 % of a core).
  const clock = document.getElementById('clock');
  const items = feed.children;
  setInterval(() => {{
    clock.textContent = new Date().toISOString();
    let ranked = [];
    for (let signal = 1; signal <= 8; ++signal) {{
      ranked = DATA.map(r => ({{ r, score: Math.sin(r.value * signal * Date.now()) }}))
                   .sort((a, b) => a.score - b.score);
    }}
    for (let i = 0; i < 200; ++i) items[i].textContent = ranked[i].r.name + ' ' + ranked[i].score.toFixed(5);
  }}, 1000);
}})();
""".encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    images = []
    cache = {}
    cache_lock = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    def _cached(self, key, make):
        with Handler.cache_lock:
            if key not in Handler.cache:
                Handler.cache[key] = make()
            return Handler.cache[key]

    def do_GET(self):
        host = (self.headers.get("Host") or "").split(":")[0]
        route = urllib.parse.urlsplit(self.path).path
        parts = route.strip("/").split("/")
        if route.startswith("/img/") and len(parts) == 3:
            # Every page has its own image URLs, so nothing is shared between pages.
            body, kind = Handler.images[seed_of(route) % IMAGE_POOL], "image/png"
        elif route.startswith("/static/app-"):
            body, kind = self._cached(route, lambda: script(route[len("/static/app-"):-len(".js")])), "text/javascript"
        elif route == "/favicon.ico":
            body, kind = b"", "image/x-icon"
        else:
            body, kind = self._cached((host, self.path), lambda: page(host, self.path)), "text/html; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "max-age=3600")
        self.end_headers()
        self.wfile.write(body)


class RunningSite:
    """This site in a child process for as long as a with-block lasts."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="zelm-bench-site-")
        port_file = os.path.join(self.folder, "port")
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), port_file])
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the benchmark site did not start")
            time.sleep(0.1)
        with open(port_file) as f:
            self.port = int(f.read())
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    Handler.images = [png(IMAGE_WIDTH, IMAGE_HEIGHT, random.Random(n)) for n in range(IMAGE_POOL)]
    serve(Handler, sys.argv[1] if len(sys.argv) > 1 else None)


if __name__ == "__main__":
    main()
