"""A small web site inside the test process for the end-to-end tests of
page behaviours, and the test case that runs the browser against it.

The browser maps every host name to the site. Pages report what they see
by requesting "/report?key=value"; every path asked for (with its query) is
kept in `paths`, every report in `reports` as (key, value) pairs, in order.
"""
import http.server
import os
import shutil
import tempfile
import threading
import urllib.parse

import browser_e2e as e2e
import site_server
from browser_e2e import BrowserTestCase
from commands_e2e import UserBrowser


class LocalPages:
    """Serves `pages` (path -> HTML text) on every host name; a subclass
    answers other paths in `answer`. With `tls`, the same port also speaks
    TLS with a throw-away self-signed certificate."""

    pages = {}
    tls = False

    def answer(self, handler, parts):
        """Answers a path `pages` does not hold; False leaves it a 404."""
        return False

    def __enter__(self):
        site = self
        self.reports, self.paths = [], []
        self.folder = tempfile.mkdtemp(prefix="zelm-pages-")

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def send_body(self, body, content_type="text/html; charset=utf-8", status=200, headers=()):
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def send_page(self, text, status=200, headers=()):
                self.send_body(text.encode("utf-8"), status=status, headers=headers)

            def do_GET(self):
                parts = urllib.parse.urlsplit(self.path)
                site.paths.append(self.path)
                if parts.path == "/report":
                    site.reports.extend(urllib.parse.parse_qsl(parts.query))
                    self.send_response(204)
                    self.end_headers()
                elif parts.path in site.pages:
                    self.send_page(site.pages[parts.path])
                elif not site.answer(self, parts):
                    self.send_page("<title>404</title>", status=404)

        if self.tls:
            self.server = site_server.SniffingServer(("127.0.0.1", 0), Handler,
                                                     site_server.make_context(self.folder))
        else:
            self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
            self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def reported(self, key, since=0):
        """The values the pages reported for `key`, oldest first."""
        return [v for k, v in self.reports[since:] if k == key]

    def last(self, key):
        values = self.reported(key)
        return values[-1] if values else None

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)


class LocalPagesTestCase(BrowserTestCase):
    """One site of `site_class` per test class; each test gets a browser of
    `browser_class` with a home folder of its own, not started yet."""

    site_class = LocalPages
    browser_class = UserBrowser

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pages = cls.site_class().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.pages.__exit__()
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self.pages.reports.clear()
        self.pages.paths.clear()
        self.home = os.path.join(self.folder, "home")
        os.makedirs(self.home)
        self.browser = self.make_browser("app")

    def make_browser(self, name):
        app = os.path.join(self.folder, name)
        os.makedirs(app, exist_ok=True)
        return self.browser_class(self.display, self.pages, app, self.home)

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def start(self, theme="light"):
        """Starts the browser with one empty space in `theme`."""
        self.browser.write_session(e2e.one_space([]), theme=theme)
        self.browser.start()
        return self.browser
