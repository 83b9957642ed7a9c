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

The "apps" page set serves real web applications and documents from Debian
packages instead (bench/install-bench-deps.sh installs them): the pdf.js
viewer showing the gnuplot and Valgrind manuals, CodeMirror editing large source files,
Chart.js drawing dashboards, the Python documentation with its search, the
C++ reference and gnuplot's HTML manual, each under the host name it has on
the web.

Every request is appended to a log as "HOST PATH", and every top-level HTML
document served gets a line of script that requests /__bench/loaded?URL
once the page's load event fired: the log tells whether a browser's
requests reached this site, whether its pages have finished loading and
whether its network is quiet. Requests made through a proxy (absolute URLs)
are served the same.

The "day" page set (bench/day_of_use.py) serves both sets together, each
under its own host names, and a page with a text box; its pages report
where they are scrolled to and what their text box holds while they are
shown (/__bench/state).

Usage: benchmark_site.py [--pages synthetic|apps|day] [--log LOG_FILE] [PORT_FILE]
The chosen port is written to PORT_FILE (or printed) once it listens.
"""
import argparse
import gzip
import http.server
import mimetypes
import os
import random
import re
import shutil
import socketserver
import ssl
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


# ---- the page sets -----------------------------------------------------------

def synthetic_pages():
    """The twenty (title, URL) pairs of the browser's benchmark scenario, over
    plain HTTP so that every peer can reach this site through a proxy
    without having to trust its certificate."""
    with open(os.path.join(HERE, "..", "src", "app", "launch_content.cpp"), encoding="utf-8") as f:
        pages = re.findall(r'\{u"([^"]+)", u"https://([^"]+)"\}', f.read())
    if len(pages) != 20:
        raise SystemExit(f"expected twenty benchmark pages in launch_content.cpp, found {len(pages)}")
    return [(title, "http://" + rest) for title, rest in pages]


PDFS = ("/docs/gnuplot/gnuplot.pdf", "/docs/valgrind/valgrind_manual.pdf")
APP_PAGES = [
    ("gnuplot manual (pdf.js)", f"http://mozilla.github.io/pdf.js/web/viewer.html?file={PDFS[0]}"),
    ("Valgrind manual (pdf.js)", f"http://mozilla.github.io/pdf.js/web/viewer.html?file={PDFS[1]}"),
    ("pdf.worker.js (CodeMirror)", "http://codemirror.net/5/demo/editor.html?file=pdf.worker.js&mode=javascript"),
    ("pydoc topics.py (CodeMirror)", "http://codemirror.net/5/demo/editor.html?file=topics.py&mode=python"),
    ("Chart.js: time series", "http://www.chartjs.org/samples/series.html"),
    ("Chart.js: dashboard", "http://www.chartjs.org/samples/dashboard.html"),
    ("Python: built-in types", "http://docs.python.org/3.11/library/stdtypes.html"),
    ("Python: built-in functions", "http://docs.python.org/3.11/library/functions.html"),
    ("Python: data model", "http://docs.python.org/3.11/reference/datamodel.html"),
    ("Python: os", "http://docs.python.org/3.11/library/os.html"),
    ("Python: asyncio tasks", "http://docs.python.org/3.11/library/asyncio-task.html"),
    ("Python: what's new in 3.11", "http://docs.python.org/3.11/whatsnew/3.11.html"),
    ("Python: search 'socket'", "http://docs.python.org/3.11/search.html?q=socket"),
    ("C++: std::vector", "http://en.cppreference.com/w/cpp/container/vector.html"),
    ("C++: algorithms", "http://en.cppreference.com/w/cpp/algorithm.html"),
    ("C++: std::basic_string", "http://en.cppreference.com/w/cpp/string/basic_string.html"),
    ("C++: headers", "http://en.cppreference.com/w/cpp/header.html"),
    ("C++: symbol index", "http://en.cppreference.com/w/cpp/symbol_index.html"),
    ("gnuplot HTML manual", "http://gnuplot.sourceforge.net/docs_5.4/index.html"),
    ("gnuplot HTML manual: index", "http://gnuplot.sourceforge.net/docs_5.4/node649.html"),
]

# Where each host's paths come from: (host, URL prefix, folder), the longest
# prefix first. Folders hold links into /usr/share/javascript, so a file may
# resolve anywhere below /usr/share, never outside it.
APP_FOLDERS = [
    ("mozilla.github.io", "/pdf.js/", "/usr/share/javascript/pdf/"),
    ("mozilla.github.io", "/docs/gnuplot/", "/usr/share/doc/gnuplot/"),
    ("mozilla.github.io", "/docs/valgrind/", "/usr/share/doc/valgrind/"),
    ("codemirror.net", "/5/", "/usr/share/javascript/codemirror/"),
    ("www.chartjs.org", "/dist/", "/usr/share/javascript/chart.js/"),
    ("docs.python.org", "/3.11/", "/usr/share/doc/python3.11/html/"),
    ("en.cppreference.com", "/w/", "/usr/share/cppreference/doc/html/en/"),
    ("en.cppreference.com", "/common/", "/usr/share/cppreference/doc/html/common/"),
    ("gnuplot.sourceforge.net", "/docs_5.4/", "/usr/share/doc/gnuplot/htmldocs/"),
]
SERVED_ROOT = "/usr/share/"
# The large files the editor pages open.
EDITOR_FILES = {
    "pdf.worker.js": "/usr/share/javascript/pdf/build/pdf.worker.js",
    "topics.py": "/usr/lib/python3.11/pydoc_data/topics.py",
}

EDITOR_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>CodeMirror: {name}</title>
<link rel="stylesheet" href="/5/lib/codemirror.css">
<link rel="stylesheet" href="/5/addon/fold/foldgutter.css">
<link rel="stylesheet" href="/5/addon/dialog/dialog.css">
<script src="/5/lib/codemirror.js"></script>
<script src="/5/mode/{mode}/{mode}.js"></script>
<script src="/5/addon/fold/foldcode.js"></script><script src="/5/addon/fold/foldgutter.js"></script>
<script src="/5/addon/fold/brace-fold.js"></script><script src="/5/addon/fold/indent-fold.js"></script>
<script src="/5/addon/search/searchcursor.js"></script><script src="/5/addon/search/search.js"></script>
<script src="/5/addon/dialog/dialog.js"></script><script src="/5/addon/edit/matchbrackets.js"></script>
<style>body{{margin:0;font-family:sans-serif}} .CodeMirror{{height:calc(100vh - 28px)}}
#bar{{height:28px;line-height:28px;padding:0 8px;background:#eee}}</style></head>
<body><div id="bar">{name}</div><textarea id="code"></textarea>
<script>
const editor = CodeMirror.fromTextArea(document.getElementById("code"), {{
  mode: "{mode}", lineNumbers: true, foldGutter: true, matchBrackets: true,
  gutters: ["CodeMirror-linenumbers", "CodeMirror-foldgutter"]}});
const request = new XMLHttpRequest();
// Synchronous, so the page's load event means the file is in the editor.
request.open("GET", "/5/demo/files/{name}", false);
request.send();
editor.setValue(request.responseText);
// Like a user looking for something: every match found once.
const cursor = editor.getSearchCursor("function");
let found = 0;
while (cursor.findNext()) ++found;
editor.setCursor(editor.lineCount() >> 1, 0);
document.getElementById("bar").textContent = "{name}: " + editor.lineCount() + " lines, " + found + " matches";
</script></body></html>"""

CHART_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Chart.js: {title}</title>
<script src="/dist/chart.min.js"></script>
<style>body{{font-family:sans-serif;margin:0;background:#f6f6f6}} .grid{{display:grid;
grid-template-columns:repeat(2,1fr);gap:12px;padding:12px}} .card{{background:#fff;padding:8px;height:300px}}</style>
</head><body><h1 style="margin:12px">{title}</h1><div class="grid">{canvases}</div>
<script>
let seed = {seed};
function random() {{ seed = (seed * 16807) % 2147483647; return (seed - 1) / 2147483646; }}
function walk(n, start) {{ const out = []; let v = start;
  for (let i = 0; i < n; ++i) {{ v += random() - 0.5; out.push({{x: i, y: v}}); }} return out; }}
const palette = ["#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948", "#b07aa1", "#ff9da7"];
const charts = {charts};
charts.forEach((make, i) => new Chart(document.getElementById("c" + i), make()));
</script></body></html>"""

SERIES_CHARTS = """[
  () => ({type: "line", data: {datasets: [0, 1, 2, 3].map(k => ({label: "series " + k, data: walk(5000, k * 10),
    borderColor: palette[k], pointRadius: 0, borderWidth: 1}))},
    options: {parsing: false, maintainAspectRatio: false, scales: {x: {type: "linear"}}}}),
  () => ({type: "scatter", data: {datasets: [0, 1].map(k => ({label: "cloud " + k,
    data: Array.from({length: 4000}, () => ({x: random() * 100, y: random() * 100 + k * 20})),
    backgroundColor: palette[k + 4]}))}, options: {maintainAspectRatio: false}}),
  () => ({type: "line", data: {labels: Array.from({length: 365}, (_, i) => "day " + (i + 1)),
    datasets: [0, 1, 2].map(k => ({label: "stack " + k, fill: true, backgroundColor: palette[k] + "80",
    data: Array.from({length: 365}, () => random() * 10)}))},
    options: {maintainAspectRatio: false, scales: {y: {stacked: true}}}}),
  () => ({type: "bubble", data: {datasets: [{label: "bubbles", backgroundColor: palette[6] + "80",
    data: Array.from({length: 600}, () => ({x: random() * 100, y: random() * 100, r: random() * 12}))}]},
    options: {maintainAspectRatio: false}}),
]"""

DASHBOARD_CHARTS = """[
  () => ({type: "bar", data: {labels: Array.from({length: 120}, (_, i) => "item " + i),
    datasets: [0, 1, 2].map(k => ({label: "group " + k, backgroundColor: palette[k],
    data: Array.from({length: 120}, () => random() * 100)}))}, options: {maintainAspectRatio: false}}),
  () => ({type: "doughnut", data: {labels: palette.map((_, i) => "share " + i),
    datasets: [{data: palette.map(() => random() * 10), backgroundColor: palette}]},
    options: {maintainAspectRatio: false}}),
  () => ({type: "radar", data: {labels: ["speed", "memory", "start-up", "battery", "privacy", "size"],
    datasets: [0, 1, 2, 3].map(k => ({label: "browser " + k, borderColor: palette[k],
    data: Array.from({length: 6}, () => random() * 10)}))}, options: {maintainAspectRatio: false}}),
  () => ({type: "polarArea", data: {labels: palette.map((_, i) => "sector " + i),
    datasets: [{data: palette.map(() => random() * 10), backgroundColor: palette.map(c => c + "a0")}]},
    options: {maintainAspectRatio: false}}),
  () => ({type: "line", data: {datasets: [{label: "latency", data: walk(20000, 50), borderColor: palette[2],
    pointRadius: 0, borderWidth: 1}]}, options: {parsing: false, maintainAspectRatio: false,
    scales: {x: {type: "linear"}}, plugins: {decimation: {enabled: true, algorithm: "lttb", samples: 500}}}}),
  () => ({type: "bar", data: {labels: Array.from({length: 24}, (_, i) => i + ":00"),
    datasets: [{label: "requests", backgroundColor: palette[0], data: Array.from({length: 24}, () => random() * 1e4)}]},
    options: {indexAxis: "y", maintainAspectRatio: false}}),
]"""


def chart_page(title, charts, count, seed):
    canvases = "".join(f"<div class='card'><canvas id='c{i}'></canvas></div>" for i in range(count))
    return CHART_PAGE.format(title=title, canvases=canvases, charts=charts, seed=seed).encode("utf-8")


GENERATED = {
    ("www.chartjs.org", "/samples/series.html"): lambda query: chart_page("time series", SERIES_CHARTS, 4, 7),
    ("www.chartjs.org", "/samples/dashboard.html"): lambda query: chart_page("dashboard", DASHBOARD_CHARTS, 6, 11),
    ("codemirror.net", "/5/demo/editor.html"): lambda query: editor_page(query),
}


def editor_page(query):
    name = query.get("file", [""])[0]
    mode = query.get("mode", [""])[0]
    if name not in EDITOR_FILES or mode not in ("javascript", "python"):
        return None
    return EDITOR_PAGE.format(name=name, mode=mode).encode("utf-8")


def app_file(host, route):
    """The file serving `route` on `host`, or None: routes with "..", and
    links leading out of /usr/share, are refused."""
    if route.startswith("/5/demo/files/") and host == "codemirror.net":
        return EDITOR_FILES.get(route[len("/5/demo/files/"):])
    if ".." in route.split("/"):
        return None
    for folder_host, prefix, folder in APP_FOLDERS:
        if host == folder_host and route.startswith(prefix):
            path = os.path.realpath(os.path.join(folder, route[len(prefix):]))
            if route.endswith("/"):
                path = os.path.join(path, "index.html")
            return path if path.startswith(SERVED_ROOT) else None
    return None


def read_file(path):
    """The file's bytes, or those of its Debian-compressed copy."""
    for candidate, unpack in ((path, None), (path + ".gz", gzip.decompress)):
        if os.path.isfile(candidate):
            with open(candidate, "rb") as f:
                data = f.read()
            return unpack(data) if unpack else data
    return None


def missing_app_files():
    """The apps set's pages whose files are not installed."""
    missing = []
    for _, url in APP_PAGES:
        parts = urllib.parse.urlsplit(url)
        if (parts.hostname, parts.path) in GENERATED:
            continue
        path = app_file(parts.hostname, parts.path)
        if path is None or read_file(path) is None:
            missing.append(url)
    missing += [path for path in EDITOR_FILES.values() if not os.path.isfile(path)]
    missing += [pdf for pdf in PDFS if read_file(app_file("mozilla.github.io", pdf)) is None]
    return missing


# The "day" set serves both: the apps' hosts their applications, every other
# host synthetic pages, and one more page, a form to write in. Its pages also
# report, while shown, where they are scrolled to and what their text box
# holds (STATE_REPORTER).
FORM_URL = "http://notes.example.org/draft"
APP_HOSTS = {host for host, _, _ in APP_FOLDERS}


def form_page():
    rng = random.Random(seed_of("form"))
    rows = "".join(f"<p>{sentence(rng, 60)}</p>" for _ in range(120))
    return ("<!doctype html><html><head><meta charset='utf-8'><title>Notes: draft</title>"
            "<style>body{font-family:sans-serif;margin:0} textarea{display:block;box-sizing:border-box;"
            "width:100%;height:260px;font-size:16px}</style></head><body>"
            "<textarea id='draft' name='draft'></textarea><article>" + rows + "</article></body></html>").encode("utf-8")


def pages(page_set):
    if page_set == "synthetic":
        return synthetic_pages()
    if page_set == "apps":
        return list(APP_PAGES)
    return [("Notes: draft", FORM_URL)] + synthetic_pages() + list(APP_PAGES)


# ---- serving ------------------------------------------------------------------

LOADED_PATH = "/__bench/loaded"
# Reports a top-level document's load event (not a frame's) to the log.
LOADED_BEACON = ("<script>addEventListener('load', function () { if (window.top === window) "
                 f"fetch('{LOADED_PATH}?' + encodeURIComponent(location.href), {{cache: 'no-store'}}); }});"
                 "</script>").encode("utf-8")
STATE_PATH = "/__bench/state"
# "/__bench/state?s=SCROLL&t=TEXT&u=URL" whenever what a shown top-level
# page reports changed, and each time it is shown again.
STATE_REPORTER = ("<script>(function () { if (window.top !== window) return; var last = '';"
                  "function report(again) { if (document.visibilityState !== 'visible') return;"
                  "var box = document.getElementById('draft');"
                  "var q = 's=' + Math.round(scrollY) + '&t=' + encodeURIComponent(box ? box.value : '') +"
                  "'&u=' + encodeURIComponent(location.href);"
                  f"if (q === last && !again) return; last = q; fetch('{STATE_PATH}?' + q, {{cache: 'no-store'}}); }}"
                  "setInterval(report, 1000);"
                  "document.addEventListener('visibilitychange', function () { report(true); }); })();"
                  "</script>").encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    page_set = "synthetic"
    images = []
    cache = {}
    cache_lock = threading.Lock()
    log = None
    log_lock = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    def _cached(self, key, make):
        with Handler.cache_lock:
            if key not in Handler.cache:
                Handler.cache[key] = make()
            return Handler.cache[key]

    def _synthetic(self, host, route, target):
        parts = route.strip("/").split("/")
        if route.startswith("/img/") and len(parts) == 3:
            # Every page has its own image URLs, so nothing is shared between pages.
            return Handler.images[seed_of(route) % IMAGE_POOL], "image/png"
        if route.startswith("/static/app-"):
            return self._cached(route, lambda: script(route[len("/static/app-"):-len(".js")])), "text/javascript"
        if route == "/favicon.ico":
            return b"", "image/x-icon"
        return self._cached((host, target), lambda: page(host, target)), "text/html; charset=utf-8"

    def _app(self, host, route, query):
        make = GENERATED.get((host, route))
        if make is not None:
            body = make(urllib.parse.parse_qs(query))
            return (body, "text/html; charset=utf-8") if body is not None else (None, None)
        path = app_file(host, route)
        body = read_file(path) if path else None
        if body is None:
            return None, None
        kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
        return body, kind + ("; charset=utf-8" if kind.startswith("text/") or kind.endswith("javascript") else "")

    def do_GET(self):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        url = urllib.parse.urlsplit(self.path)
        # A proxy request names its host in the URL.
        host = (url.hostname or host).lower()
        target = url.path + (f"?{url.query}" if url.query else "")
        with Handler.log_lock:
            if Handler.log:
                Handler.log.write(f"{host} {target}\n")
                Handler.log.flush()
        if url.path in (LOADED_PATH, STATE_PATH):
            body, kind = b"", "text/plain"
        elif Handler.page_set == "day" and f"http://{host}{url.path}" == FORM_URL:
            body, kind = form_page(), "text/html; charset=utf-8"
        elif Handler.page_set == "synthetic" or (Handler.page_set == "day" and host not in APP_HOSTS):
            body, kind = self._synthetic(host, url.path, target)
        else:
            body, kind = self._app(host, url.path, url.query)
        if body is None:
            self.send_error(404)
            return
        if kind.startswith("text/html"):
            body += LOADED_BEACON
            if Handler.page_set == "day":
                body += STATE_REPORTER
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store" if url.path in (LOADED_PATH, STATE_PATH) else "max-age=3600")
        self.end_headers()
        self.wfile.write(body)


    def do_CONNECT(self):
        """A proxy tunnel, which browsers open for https addresses (also for
        http ones their preloaded HSTS list upgrades): the same site over
        TLS inside it."""
        with Handler.log_lock:
            if Handler.log:
                Handler.log.write(f"{self.path.split(':')[0].lower()} CONNECT\n")
                Handler.log.flush()
        self.send_response(200, "Connection established")
        self.end_headers()
        try:
            tunnel = self.server.context.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError):
            self.close_connection = True
            return
        # handle() goes on reading requests, now from inside the tunnel.
        self.connection = tunnel
        self.rfile = tunnel.makefile("rb", self.rbufsize)
        self.wfile = socketserver._SocketWriter(tunnel)
        self.close_connection = False


class RunningSite:
    """This site in a child process for as long as a with-block lasts, with
    its request log."""

    def __init__(self, page_set="synthetic"):
        self.page_set = page_set

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="zelm-bench-site-")
        port_file = os.path.join(self.folder, "port")
        self.log_path = os.path.join(self.folder, "requests.log")
        open(self.log_path, "w").close()
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--pages", self.page_set,
                                      "--log", self.log_path, port_file])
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

    def mark(self):
        """Where the log ends now: requests() from here on are the new ones."""
        return os.path.getsize(self.log_path)

    def requests(self, since):
        """The (host, path) pairs logged after `since`, complete lines only."""
        with open(self.log_path, "rb") as f:
            f.seek(since)
            lines = f.read().decode("utf-8", "replace").split("\n")[:-1]
        return [tuple(line.split(" ", 1)) for line in lines if " " in line]

    def states(self, since=0):
        """Every state report after `since`, oldest first, as dicts with the
        page's address (u), scroll position (s) and text box (t)."""
        reports = []
        for _, path in self.requests(since):
            if path.startswith(STATE_PATH + "?"):
                query = urllib.parse.parse_qs(path[len(STATE_PATH) + 1:], keep_blank_values=True)
                reports.append({key: values[0] for key, values in query.items()})
        return reports

    def loaded(self, since):
        """The addresses of the pages that reported their load after `since`."""
        return {urllib.parse.unquote(path[len(LOADED_PATH) + 1:]) for _, path in self.requests(since)
                if path.startswith(LOADED_PATH + "?")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pages", choices=("synthetic", "apps", "day"), default="synthetic")
    parser.add_argument("--log")
    parser.add_argument("port_file", nargs="?")
    args = parser.parse_args()
    if args.pages != "synthetic":
        missing = missing_app_files()
        if missing:
            raise SystemExit("not installed (run bench/install-bench-deps.sh): " + ", ".join(missing))
    if args.pages != "apps":
        Handler.images = [png(IMAGE_WIDTH, IMAGE_HEIGHT, random.Random(n)) for n in range(IMAGE_POOL)]
    Handler.page_set = args.pages
    Handler.log = open(args.log, "a", encoding="utf-8") if args.log else None
    serve(Handler, args.port_file)


if __name__ == "__main__":
    main()
