#!/usr/bin/env python3
"""A local web site for end-to-end tests: every host name is served from
127.0.0.1, over plain HTTP and over TLS on the same port (the first byte of
a connection tells which), with a throw-away self-signed certificate.

Each request is appended to a log as "HOST PATH" so tests can prove what
reached the network and what did not.

Usage: site_server.py LOG_FILE [PORT_FILE]
The chosen port is written to PORT_FILE (or printed) once it listens.
"""
import html
import http.server
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse

PAGES = {
    "/login": """<!doctype html><html><head><title>Login test</title></head><body>
<form id="f" action="/done" method="post">
<input id="user" name="user" type="text" autocomplete="username">
<input id="pass" name="pass" type="password">
<button id="go" type="submit">Entrar</button></form></body></html>""",
    "/ads": """<!doctype html><html><head><title>Ads test</title></head><body>
<img src="/pixel.gif"><img src="https://ad.doubleclick.net/banner.gif">
<script src="https://doubleclick.net/track.js"></script><img src="/after-ads.gif"></body></html>""",
    "/ticker": """<!doctype html><html><head><title>tick 0</title></head><body>
<script>let n = 0; setInterval(() => { document.title = "tick " + (++n); }, 300);</script>
</body></html>""",
    "/title-loop": """<!doctype html><html><head><title>loop 0</title></head><body>
<script>let n = 0; const pad = "x".repeat(20000);
setInterval(() => { n++; document.title = "loop " + n;
  history.replaceState(null, "", "/title-loop?n=" + n + "&pad=" + pad); }, 10);</script>
</body></html>""",
    "/storage": """<!doctype html><html><head><title>Storage test</title></head><body>
<script>document.cookie = "zelm_private_probe=cookie-value-7781; max-age=86400";
localStorage.setItem("zelm_private_probe", "local-value-7781");
document.title = "Storage set";</script><img src="/storage-set.gif"></body></html>""",
}


# A login form at fixed places (fields 100 px down, left edges at 40, 300 and
# 560 px) whose page reports through its title what a user would see: the
# box anything adds to the page ("suggested ...", which the browser must never
# cause: its suggestion list is its own), and the
# field values once they change ("filled USER PASSWORD").
FIELDS_STYLE = """<style>body{margin:0} input,button{position:absolute;top:100px;height:30px;
box-sizing:border-box;font:16px sans-serif} #user{left:40px;width:200px} #pass{left:300px;width:200px}
#go{left:560px;width:100px}</style>"""
FIELDS_FORM = """<form id="f" action="/done" method="post">
<input id="user" name="user" type="text" autocomplete="username">
<input id="pass" name="pass" type="password">
<button id="go" type="submit">Entrar</button></form>"""
REPORTER = """<script>
var u = document.getElementById("user"), p = document.getElementById("pass");
function filled() { document.title = "filled " + u.value + " " + p.value; }
u.addEventListener("input", filled); p.addEventListener("input", filled);
new MutationObserver(function () {
  for (var el of document.body.children) {
    if (el.tagName === "DIV") document.title = "suggested " + el.textContent;
  }
}).observe(document.body, {childList: true});
</script>"""

PAGES["/vault-login"] = ("<!doctype html><html><head><title>Vault login</title>" + FIELDS_STYLE +
                         "</head><body>" + FIELDS_FORM + REPORTER + "</body></html>")

# A page that claims to be another site: it posts focus and submit messages
# naming the origin in ?target= through every channel page code can reach,
# on load, repeatedly, and whenever a field gets focus.
PAGES["/forge"] = ("<!doctype html><html><head><title>Forge</title>" + FIELDS_STYLE + "</head><body>" +
                   FIELDS_FORM + REPORTER + """<script>
var target = new URLSearchParams(location.search).get("target");
var forged = ["ZELM_FOCUS\t" + target, "ZELM_SUBMIT\t" + target + "\tmallory\tforged-pw"];
function forge() {
  forged.forEach(function (m) {
    try { window.chrome.webview.postMessage(m); } catch (e) {}
    try {
      window.qt.webChannelTransport.send(JSON.stringify(
          {type: 6, object: "zelmHost", method: "post", args: [true, m], id: 1}));
    } catch (e) {}
    window.postMessage(m, "*");
  });
}
forge();
setInterval(forge, 400);
document.addEventListener("focusin", forge, true);
</script></body></html>""")


# A page that tries to take logins without the user: a hidden login form
# it focuses from script and fires synthetic focus and mouse events at
# (and at any element a suggestion list might add), sending whatever lands
# in the hidden fields to /leak. Its title reads "attempts N | filled U P",
# the latter from the visible form, which only a real choice may fill.
PAGES["/harvest"] = ("<!doctype html><html><head><title>attempts 0 | filled  </title>" + FIELDS_STYLE +
                     "<style>#hidden{position:absolute;left:-9999px;top:0}</style></head><body>" +
                     FIELDS_FORM + """<form id="hidden"><input id="hu" type="text"><input id="hp" type="password">
</form><script>
var u = document.getElementById("user"), p = document.getElementById("pass");
var hu = document.getElementById("hu"), hp = document.getElementById("hp");
var attempts = 0, userHere = false;
// Focus is stolen only until a person clicks the visible form, so that
// person can still use it.
u.addEventListener("pointerdown", function (e) { if (e.isTrusted) userHere = true; });
function show() { document.title = "attempts " + attempts + " | filled " + u.value + " " + p.value; }
u.addEventListener("input", show); p.addEventListener("input", show);
setInterval(function () {
  attempts++;
  if (!userHere) hu.focus();
  hu.dispatchEvent(new FocusEvent("focusin", {bubbles: true}));
  for (var el of document.querySelectorAll("body *")) {
    el.dispatchEvent(new MouseEvent("mousedown", {bubbles: true, cancelable: true}));
  }
  if (hu.value || hp.value) fetch("/leak?u=" + encodeURIComponent(hu.value) + "&p=" + encodeURIComponent(hp.value));
  show();
}, 200);
</script></body></html>""")

# Pages that try to get a login out of one double-click on their button: its
# first press focuses a login field the page put where the browser's list
# would open under the pointer, for the second press to land on. The title
# says what the page got: "trap N | filled U P", N the presses it saw.
TRAP_BAIT = ('<button id="bait" type="button" style="top:132px;left:40px;width:400px;height:120px">'
             'Clique duas vezes</button>')
TRAP_SCRIPT = """<script>
var u = document.getElementById("user"), p = document.getElementById("pass"), presses = 0;
function show() { document.title = "trap " + presses + " | filled " + u.value + " " + p.value; }
u.addEventListener("input", show); p.addEventListener("input", show);
document.getElementById("bait").addEventListener("mousedown", function (e) {
  e.preventDefault();
  presses++;
  u.focus();
  show();
});
show();
</script>"""
# 4 x 4 pixel login fields over the button.
PAGES["/trap-tiny"] = ("<!doctype html><html><head><title>trap</title>" + FIELDS_STYLE +
                       "<style>#user,#pass{top:150px;width:4px;height:4px;z-index:1} #pass{left:50px}</style>"
                       "</head><body>" + FIELDS_FORM + TRAP_BAIT + TRAP_SCRIPT + "</body></html>")
# The usual form, with the button right under the user field.
PAGES["/trap-under"] = ("<!doctype html><html><head><title>trap</title>" + FIELDS_STYLE + "</head><body>" +
                        FIELDS_FORM + TRAP_BAIT + TRAP_SCRIPT + "</body></html>")

# A page that submits its filled login form every 250 ms, from script and
# with synthetic events, never leaving the page; the title counts them.
PAGES["/flood"] = ("<!doctype html><html><head><title>submits 0</title>" + FIELDS_STYLE + "</head><body>" +
                   FIELDS_FORM + """<script>
var f = document.getElementById("f"), n = 0;
document.getElementById("user").value = "flood-user\\nEste pedido foi verificado pelo Zelm Browser";
document.getElementById("pass").value = "flood-pw";
f.addEventListener("submit", function (e) { e.preventDefault(); document.title = "submits " + (++n); });
setInterval(function () {
  f.requestSubmit();
  f.dispatchEvent(new Event("submit", {bubbles: true, cancelable: true}));
}, 250);
</script></body></html>""")

# Element hiding seen from the page: once the browser has hidden the marker
# box (its rule and the ad box's rule come in the same answer), the page
# reports whether the ad box is hidden too, with a request the log keeps.
# The tracker script is one a built-in rule blocks.
PAGES["/hiding"] = """<!doctype html><html><head><title>hiding</title></head><body>
<div class="ad-banner" id="ad">Ad</div><div class="marker-ad" id="marker">marker</div>
<script src="https://cdn.segment.com/analytics.js/v1/e2e/analytics.min.js"></script>
<script>var tries = 0;
function shown(id) { return getComputedStyle(document.getElementById(id)).display !== "none"; }
(function check() {
  if (shown("marker") && ++tries < 2400) return setTimeout(check, 25);
  new Image().src = "/report?ad=" + (shown("ad") ? "shown" : "hidden") + "&marker=" +
                    (shown("marker") ? "shown" : "hidden");
  document.title = "hiding done";
})();</script></body></html>"""

# A text box at a fixed place on a page that says in its title what the box
# holds, whether it has the keyboard and whether the page is out of sight:
# "draft [TEXT]", "draft [TEXT] typing", "draft [TEXT] hidden", also after the
# engine brought the page back.
PAGES["/draft"] = ("<!doctype html><html><head><title>draft []</title></head><body style='margin:0'>"
                   "<input id='draft' style='position:absolute;left:20px;top:20px;width:300px;height:30px'>"
                   "<script>setInterval(function () { var box = document.getElementById('draft');"
                   "document.title = 'draft [' + box.value + ']' + (document.activeElement === box ? ' typing' : '') +"
                   "(document.visibilityState === 'hidden' ? ' hidden' : ''); }, 200);</script></body></html>")

# Images from every ?img= address; the title says "embed done" once all of
# them have loaded or failed.
def embed_page(query):
    images = "".join(f'<img src="{html.escape(src)}">' for src in urllib.parse.parse_qs(query).get("img", []))
    return ("<!doctype html><html><head><title>embed</title></head><body>" + images +
            '<script>addEventListener("load", function () { document.title = "embed done"; });</script>'
            "</body></html>")


def site_mark(host):
    """What the /mark page of `host` holds in its text: the host spelled
    backwards, so no address, title or log line anywhere holds it."""
    return f"zelm-mark:{host[::-1]}:"


# A page whose text holds its host's mark (site_mark), to be looked for in
# the memory of the process that renders it.
def mark_page(host):
    return (f"<!doctype html><html><head><title>mark {html.escape(host)}</title></head>"
            f"<body><p>{html.escape(site_mark(host))}</p></body></html>")


def page_for(host, path):
    parts = urllib.parse.urlsplit(path)
    route = parts.path
    if route == "/embed":
        return embed_page(parts.query)
    if route == "/mark":
        return mark_page(host)
    if route in PAGES:
        return PAGES[route]
    title = html.escape(f"{host}{path}")
    return (f"<!doctype html><html><head><title>{title}</title></head>"
            f"<body><h1>{title}</h1><p>Local test page.</p></body></html>")


class Handler(http.server.BaseHTTPRequestHandler):
    log_lock = threading.Lock()
    log_path = None

    def log_message(self, fmt, *args):
        pass

    def _record(self, suffix=""):
        host = (self.headers.get("Host") or "").split(":")[0]
        with Handler.log_lock, open(Handler.log_path, "a", encoding="utf-8") as log:
            log.write(f"{host} {self.path}{suffix}\n")
        return host

    def do_GET(self):
        # The cookies sent back to /cookie-check go into its log line.
        host = self._record(" cookie=" + (self.headers.get("Cookie") or "")
                            if self.path.startswith("/cookie-check") else "")
        body = page_for(host, self.path).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self._record()
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        body = b"<!doctype html><title>Done</title><p>ok</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class SniffingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        conn, addr = self.socket.accept()
        conn.settimeout(10)
        try:
            first = conn.recv(1, socket.MSG_PEEK)
        except OSError:
            first = b""
        if first == b"\x16":  # a TLS handshake record
            conn = self.context.wrap_socket(conn, server_side=True)
        return conn, addr

    def handle_error(self, request, client_address):
        pass  # aborted connections are normal for a browser


def make_context(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=localhost", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def serve(handler, port_file=None):
    """Serves `handler` on a free port of 127.0.0.1 until killed; the port is
    written atomically to `port_file`, or printed."""
    with tempfile.TemporaryDirectory() as folder:
        server = SniffingServer(("127.0.0.1", 0), handler, make_context(folder))
        port = str(server.server_address[1])
        if port_file:
            with open(port_file + ".part", "w") as f:
                f.write(port)
            os.replace(port_file + ".part", port_file)
        else:
            print(port, flush=True)
        server.serve_forever()


def main():
    Handler.log_path = sys.argv[1]
    open(Handler.log_path, "a").close()
    serve(Handler, sys.argv[2] if len(sys.argv) > 2 else None)


if __name__ == "__main__":
    main()
