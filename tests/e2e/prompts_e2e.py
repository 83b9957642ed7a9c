#!/usr/bin/env python3
"""End-to-end tests of the questions a page asks the user: a permission
(geolocation) refused with "Bloquear" or Escape, a page's fullscreen ended by
Escape, an untrusted certificate that keeps the page from loading until
"Continuar mesmo assim (inseguro)", and an HTTP sign-in.

The pages come from a small site in this process, on one port for HTTP and
TLS (a self-signed certificate made with openssl when the site starts); it
records every path requested and what the pages report. The browser runs
without --ignore-certificate-errors, so the certificate is really untrusted.

Usage: prompts_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the permission card and
the certificate warning (light and dark) are written there.
"""
import base64
import os
import subprocess
import sys
import unittest

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, wait_for
from commands_e2e import CONTENT_LEFT, MAIN_TITLE, UserBrowser
from local_pages import LocalPages, LocalPagesTestCase

ACCENT = {"light": "007AFF", "dark": "5DA9FF"}
CONTROL = {"light": "EAEAEA", "dark": "22252C"}
DANGER = {"light": (0xE5, 0x48, 0x4D), "dark": (0xFF, 0x6B, 0x6B)}
SIGN_IN_TITLE = "Fazer login"
USER, PASSWORD = "zelm", "pw-8812"

# Where the browser draws its cards in the default 1280x760 window, content
# right of the 244-pixel sidebar (1036 wide): the permission card (440 wide)
# is centred 10 pixels under the top, "Bloquear" and "Permitir" at its
# bottom right; the certificate warning's 600-pixel text block is centred
# with its "Voltar" and "Continuar" buttons 344 pixels down.
PERMISSION_CARD_LEFT = CONTENT_LEFT + (1036 - 440) // 2
BLOCK_BUTTON = (PERMISSION_CARD_LEFT + 251, 112)
ALLOW_BUTTON_EDGE = (PERMISSION_CARD_LEFT + 318, 112)
ALLOW_BUTTON = (ALLOW_BUTTON_EDGE[0] + 40, ALLOW_BUTTON_EDGE[1])
WARNING_LEFT = CONTENT_LEFT + (1036 - 600) // 2
BACK_BUTTON_EDGE = (WARNING_LEFT + 4, 360)
CONTINUE_BUTTON = (WARNING_LEFT + 136 + 140, 360)

REPORT = """<script>
function report(key, value) { fetch("/report?" + key + "=" + encodeURIComponent(value)); }
</script>"""
TRAP_BUTTON = """<style>body{margin:0} button{position:fixed;left:0;top:0;width:100vw;height:100vh;
font:30px sans-serif}</style><button id="b">Clique duas vezes</button>"""
PAGES = {
    "/geo": "<!doctype html><title>Geo</title>" + REPORT + """<script>
navigator.geolocation.getCurrentPosition(
    function () { report("geo", "allowed"); },
    function (e) { report("geo", e.code === e.PERMISSION_DENIED ? "denied" : "error " + e.code); });
</script>""",
    "/fullscreen": "<!doctype html><title>Video</title>" + REPORT + """
<style>body{margin:0} button{width:100vw;height:100vh;font:30px sans-serif}</style>
<button id="b">Tela cheia</button><script>
document.getElementById("b").onclick = function () {
  document.documentElement.requestFullscreen().catch(function (e) { report("fs", "refused"); });
};
document.addEventListener("fullscreenchange", function () {
  report("fs", document.fullscreenElement ? "on" : "off");
});
addEventListener("resize", function () { report("size", innerWidth + "x" + innerHeight); });
report("fs", "ready");
report("size", innerWidth + "x" + innerHeight);
</script>""",
    "/secret": "<!doctype html><title>Secret page</title><p>secret</p>",
    "/mixed": "<!doctype html><title>Mixed</title>" + REPORT + """
<img src="https://bad-cdn.test/behind-bad-certificate.png"
     onload="report('img', 'loaded')" onerror="report('img', 'refused')">""",
    # A button over the whole page whose first press raises a question,
    # for the second press of a double-click to answer: notifications, or
    # the page ?to= behind an untrusted certificate. Each press is reported.
    "/notify-trap": "<!doctype html><title>Trap</title>" + REPORT + TRAP_BUTTON + """<script>
var presses = 0;
document.getElementById("b").addEventListener("mousedown", function () {
  report("press", String(++presses));
  if (presses === 1) Notification.requestPermission().then(function (a) { report("notify", a); });
});
report("trap", "ready");
</script>""",
    "/cert-trap": "<!doctype html><title>Trap</title>" + REPORT + TRAP_BUTTON + """<script>
var presses = 0;
document.getElementById("b").addEventListener("mousedown", function () {
  report("press", String(++presses));
  if (presses === 1) location.href = new URLSearchParams(location.search).get("to");
});
report("trap", "ready");
</script>""",
    # Two links for other programs over the whole page, one above the other.
    "/app-links": """<!doctype html><title>Apps</title><style>body{margin:0} a{display:block;height:50vh;
font:30px sans-serif}</style><a href="zelmapp://open/recusado">recusar</a><a href="mailto:ana@example.com">aceitar</a>""",
    "/notify": "<!doctype html><title>Chat</title>" + REPORT + """<script>
Notification.requestPermission().then(function (answer) {
  report("notify", answer);
  if (answer !== "granted") return;
  var n = new Notification("Nova mensagem", {body: "Oi, Zelm!"});
  n.onshow = function () { report("notify", "shown"); };
});
</script>""",
}


class PromptSite(LocalPages):
    """Over HTTP and TLS, with a page behind HTTP sign-in."""

    pages = PAGES
    tls = True

    def answer(self, handler, parts):
        if parts.path != "/auth":
            return False
        wanted = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        if handler.headers.get("Authorization") == wanted:
            handler.send_page(f"<title>Autorizado {USER}</title>")
        else:
            handler.send_page("<title>Sem acesso</title><p>401</p>", status=401,
                              headers=[("WWW-Authenticate", 'Basic realm="Equipe Zelm"')])
        return True


class PromptBrowser(UserBrowser):
    """Started without --ignore-certificate-errors: the site's certificate
    is as untrusted as any self-signed one. What it hands to the desktop's
    programs (xdg-open) is written to `opened_log` instead."""

    @property
    def opened_log(self):
        return os.path.join(self.folder, "opened.log")

    def environment(self):
        programs = os.path.join(self.folder, "desktop-programs")
        os.makedirs(programs, exist_ok=True)
        for name in ("xdg-open", "xdg-email", "gio"):
            path = os.path.join(programs, name)
            with open(path, "w") as f:
                f.write(f'#!/bin/sh\necho "$@" >> "{self.opened_log}"\n')
            os.chmod(path, 0o755)
        # No session bus: notifications have no desktop service to go to.
        return dict(super().environment(), DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/zelm-bus",
                    PATH=programs + os.pathsep + os.environ.get("PATH", ""))

    def opened(self):
        try:
            return e2e.read_text(self.opened_log).splitlines()
        except OSError:
            return []

    def launch(self, *args):
        with open(self.stderr_path, "ab") as err:
            self.proc = subprocess.Popen(
                [self.exe, *args, "--webEngineArgs", f"--host-resolver-rules=MAP * 127.0.0.1:{self.site.port}"],
                cwd=self.folder, env=self.environment(), stdout=subprocess.DEVNULL, stderr=err)


class PromptsEndToEnd(LocalPagesTestCase):
    folder_prefix = "zelm-prompts-"
    site_class = PromptSite
    browser_class = PromptBrowser

    def start(self, theme="light"):
        """A new browser each time: nothing it remembered is left."""
        self.browser.kill()
        self.browser = self.make_browser("app-" + theme)
        return super().start(theme)

    def explain(self):
        return f"paths: {self.pages.paths[-15:]}\nreports: {self.pages.reports[-10:]}\n" + self.browser.explain()

    def wait_reports(self, key, count, what):
        """Waits until the pages reported `key` `count` times; returns the reports."""
        return wait_for(lambda: len(self.pages.reported(key)) >= count and self.pages.reported(key), EVENT_TIMEOUT,
                        what, self.explain)

    def wait_pixel(self, point, colour, what):
        wait_for(lambda: self.browser.pixel(*point) == colour, EVENT_TIMEOUT, what, self.explain)

    def local(self, path):
        # localhost is a secure context without TLS, as geolocation wants.
        return f"http://localhost:{self.pages.port}{path}"

    def test_a_refused_location_reaches_the_page_as_denied(self):
        for theme, answer in (("light", "Bloquear"), ("dark", "Escape")):
            with self.subTest(theme=theme, answer=answer):
                b = self.start(theme)
                before = len(self.pages.reported("geo"))
                b.open_address(self.local("/geo"), new_tab=False)
                self.wait_pixel(ALLOW_BUTTON_EDGE, ACCENT[theme], "the permission card")
                b.shot(f"permission card {theme}")
                self.assertEqual(len(self.pages.reported("geo")), before, "the page waits for the answer")
                b.look()
                if answer == "Bloquear":
                    b.click(*BLOCK_BUTTON)
                else:
                    b.keys("Escape")
                reports = self.wait_reports("geo", before + 1, f"the page's answer after {answer}")
                self.assertEqual(reports[-1], "denied")

    def test_an_allowed_notification_shows_in_the_window_without_a_notification_service(self):
        b = self.start()
        b.open_address(self.local("/notify"), new_tab=False)
        self.wait_pixel(ALLOW_BUTTON_EDGE, ACCENT["light"], "the permission card")
        b.look()
        b.click(*ALLOW_BUTTON)
        self.assertEqual(self.wait_reports("notify", 1, "the page's permission")[0], "granted")
        # The notification's card has only "Fechar", where "Permitir" was.
        self.wait_pixel(ALLOW_BUTTON_EDGE, CONTROL["light"], "the notification in the window")
        b.shot("notification in the window")
        self.assertEqual(self.wait_reports("notify", 2, "the page told it was shown")[1], "shown")
        b.look()
        b.click(*ALLOW_BUTTON)
        wait_for(lambda: b.pixel(*ALLOW_BUTTON_EDGE) not in (CONTROL["light"], ACCENT["light"]), EVENT_TIMEOUT,
                 "the card closed by Fechar", self.explain)

    def test_fullscreen_is_granted_and_escape_gives_the_layout_back(self):
        b = self.start()
        b.open_address(self.local("/fullscreen"), new_tab=False)
        self.wait_reports("fs", 1, "the video page")
        width, height = b.size()
        beside_sidebar = f"{width - CONTENT_LEFT}x{height}"
        self.wait_size(lambda size: size == beside_sidebar, "the page right of the sidebar")
        b.click(CONTENT_LEFT + 300, 300)
        self.assertEqual(self.wait_reports("fs", 2, "the page's fullscreen")[-1], "on")
        # Without a window manager on the test display the window keeps its
        # size; with one it covers the screen. Either way the page fills it.
        self.wait_size(lambda size: size == "%dx%d" % b.size(), "the page filling the whole window")
        # Over it, the browser names the site that took the screen, for a
        # few seconds, and again when the pointer touches the top edge.
        notice = f"localhost:{self.pages.port} est\u00e1 em tela cheia \u2014 Pressione Esc para sair"
        wait_for(lambda: b.windows(notice), EVENT_TIMEOUT, "the fullscreen notice", self.explain)
        b.shot("fullscreen notice")
        wait_for(lambda: not b.windows(notice), EVENT_TIMEOUT, "the notice to go after its seconds", self.explain)
        ox, oy = b.window_origin()
        b._xdotool("mousemove", str(ox + 400), str(oy))
        wait_for(lambda: b.windows(notice), EVENT_TIMEOUT, "the notice back at the top edge", self.explain)
        b._xdotool("mousemove", str(ox + 400), str(oy + 300))
        b.keys("Escape")
        self.assertEqual(self.wait_reports("fs", 3, "the page leaving fullscreen")[-1], "off")
        self.wait_size(lambda size: size == beside_sidebar, "the page back beside the sidebar")
        self.assertEqual(b.size(), (width, height), "the window as it was")

    def wait_size(self, predicate, what):
        wait_for(lambda: self.pages.reported("size") and predicate(self.pages.reported("size")[-1]), EVENT_TIMEOUT,
                 what, self.explain)

    def not_secure_mark(self, theme):
        """Whether the sidebar's address field shows "Não seguro" in the
        theme's danger colour."""
        ox, oy = self.browser.window_origin()
        out = subprocess.run(["import", "-window", "root", "-crop", f"80x24+{ox + 18}+{oy + 71}", "-depth", "8",
                              "txt:-"], env=dict(os.environ, DISPLAY=self.display.name), capture_output=True,
                             text=True).stdout
        pixels = [line.split("#", 1)[1][:6] for line in out.splitlines()[1:] if "#" in line]
        return any(sum(abs(int(p[i:i + 2], 16) - DANGER[theme][i // 2]) for i in (0, 2, 4)) < 60 for p in pixels)

    def test_an_untrusted_certificate_is_not_passed_until_the_user_continues(self):
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                b = self.start(theme)
                self.pages.paths.clear()
                url = "https://secure.test/secret"
                b.open_address(url, new_tab=False)
                self.wait_pixel(BACK_BUTTON_EDGE, ACCENT[theme], "the certificate warning")
                b.shot(f"certificate warning {theme}")
                self.assertNotIn("/secret", self.pages.paths, "nothing was sent before the user chose")
                self.assertFalse(self.not_secure_mark(theme), "an https address is not marked before a choice")
                b.look()
                b.click(*CONTINUE_BUTTON)
                wait_for(lambda: "/secret" in self.pages.paths, EVENT_TIMEOUT, "the page's request", self.explain)
                b.wait_title(url, "Secret page")
                # Reached past the warning: the address says so.
                wait_for(lambda: self.not_secure_mark(theme), EVENT_TIMEOUT, "the \"N\u00e3o seguro\" mark",
                         self.explain)
                b.shot(f"not secure after the warning {theme}")

    def double_click_on_the_trap(self, b, url, point, question_shown):
        """Opens `url` (a trap page) and double-clicks at `point` until the
        question its first press raises was on screen before the second
        press (the page saw only one press); a slow engine may raise it
        after both, and then it is refused and the page opened anew."""
        for attempt in range(3):
            presses, traps = len(self.pages.reported("press")), len(self.pages.reported("trap"))
            b.open_address(url(attempt), new_tab=False)
            self.wait_reports("trap", traps + 1, "the trap page")
            b.double_click(*point)
            wait_for(question_shown, EVENT_TIMEOUT, "the question the first press raised", self.explain)
            b.look()
            if len(self.pages.reported("press")[presses:]) == 1:
                return attempt
            b.keys("Escape")
            wait_for(lambda: not question_shown(), EVENT_TIMEOUT, "the question refused", self.explain)
        self.fail("the question never came up between the two presses\n" + self.explain())

    def test_a_double_click_that_raises_the_permission_card_grants_nothing_and_a_later_click_does(self):
        b = self.start()
        card = lambda: b.pixel(*ALLOW_BUTTON_EDGE) == ACCENT["light"]
        notified = len(self.pages.reported("notify"))
        # A site of its own for each try: a refusal is remembered per site.
        self.double_click_on_the_trap(
            b, lambda n: f"http://try{n}.localhost:{self.pages.port}/notify-trap", ALLOW_BUTTON, card)
        b.shot("permission card after the double-click")
        # Each refused try may or may not have reported its denial (the next
        # try's page can cut the report off): only a grant counts here.
        granted = lambda: "granted" in self.pages.reported("notify")[notified:]
        self.assertFalse(granted(), "the second press granted nothing")
        self.assertTrue(card(), "the card still asks")
        b.click(*ALLOW_BUTTON)
        wait_for(granted, EVENT_TIMEOUT, "the answer", self.explain)

    def test_a_double_click_that_raises_the_certificate_warning_never_continues_and_a_later_click_does(self):
        b = self.start()
        warning = lambda: b.pixel(*BACK_BUTTON_EDGE) == ACCENT["light"]
        attempt = self.double_click_on_the_trap(
            b, lambda n: self.local(f"/cert-trap?to=https://secure{n}.test/secret"), CONTINUE_BUTTON, warning)
        b.shot("certificate warning after the double-click")
        self.assertNotIn("/secret", self.pages.paths, "the second press did not continue")
        self.assertTrue(warning(), "the warning still asks")
        b.click(*CONTINUE_BUTTON)
        wait_for(lambda: "/secret" in self.pages.paths, EVENT_TIMEOUT, "the page behind the warning", self.explain)
        b.wait_title(f"https://secure{attempt}.test/secret", "Secret page")

    def test_a_link_for_another_program_opens_only_after_the_user_says_so(self):
        b = self.start()
        card = lambda: b.pixel(*ALLOW_BUTTON_EDGE) == ACCENT["light"]
        b.open_address("http://apps.test/app-links", new_tab=False)
        b.wait_title("http://apps.test/app-links", "Apps")
        width, height = b.size()
        for point, answer in (((CONTENT_LEFT + 300, height // 4), "Escape"), ((CONTENT_LEFT + 300, height * 3 // 4), "Abrir")):
            with self.subTest(answer=answer):
                b.click(*point)
                wait_for(card, EVENT_TIMEOUT, "the question before opening the link", self.explain)
                b.shot(f"external link question {answer}")
                self.assertEqual(b.opened(), [], "handed to another program before the answer")
                b.look()
                if answer == "Escape":
                    b.keys("Escape")
                else:
                    b.click(*ALLOW_BUTTON)
                wait_for(lambda: not card(), EVENT_TIMEOUT, "the question to close", self.explain)
        # The link allowed after the refused one reached the program, the
        # refused one never did.
        wait_for(lambda: b.opened(), EVENT_TIMEOUT, "the allowed link in the program", self.explain)
        self.assertEqual(b.opened(), ["mailto:ana@example.com"])

    def test_a_resource_with_an_untrusted_certificate_is_refused_without_asking(self):
        b = self.start()
        url = self.local("/mixed")
        b.open_address(url, new_tab=False)
        self.assertEqual(self.wait_reports("img", 1, "the image's fate")[0], "refused")
        self.assertNotIn("/behind-bad-certificate.png", self.pages.paths)
        b.wait_title(url, "Mixed")
        self.assertNotEqual(b.pixel(*BACK_BUTTON_EDGE), ACCENT["light"], "no warning for a resource")

    def test_a_sign_in_asks_and_loads_with_the_credentials_and_cancel_shows_the_servers_page(self):
        b = self.start()
        url = "http://intranet.test/auth"
        b.open_address(url, new_tab=False)
        b.answer(SIGN_IN_TITLE, "Escape", read=True)
        b.wait_title(url, "Sem acesso")

        b.open_address(url, new_tab=False)
        dialog = b.wait_window(SIGN_IN_TITLE)
        b.shot("sign in")
        b._xdotool("windowfocus", "--sync", dialog)
        b.look()
        b.type(USER)
        b.keys("Tab")
        b.type(PASSWORD)
        b.keys("Return")
        b.wait_title(url, f"Autorizado {USER}")


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
