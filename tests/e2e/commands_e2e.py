#!/usr/bin/env python3
"""End-to-end tests of the browser's commands and dialogs, driven by keys
and clicks on a virtual X display: logins saved from a real page into the
vault, offered back to it (and to no other site) and locked from the
command bar, what a private window leaves on disk and the theme it takes,
an address after the engine switches, and Ctrl+Q.

Usage: commands_e2e.py ZELM_BROWSER [unittest args]
With ZELM_E2E_SHOTS set to a folder, screenshots of the dialogs and the
private window are written there.
"""
import hashlib
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import unittest

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

import browser_e2e as e2e
from browser_e2e import EVENT_TIMEOUT, START_TIMEOUT, Browser, BrowserTestCase, wait_for, wait_for_quietly

FIXTURE_VAULT = os.path.join(e2e.HERE, "..", "fixtures", "vault", "three_logins.bin")
FIXTURE_PASSWORD = "correct horse battery staple"

MAIN_TITLE = "Zelm Browser"
PRIVATE_TITLE = "Zelm Browser \u2014 Privado"
SAVE_QUESTION = "Zelm Browser \u2014 Cofre de Senhas"  # the old modal question: must never appear
CREATE_PASSWORD = "Criar Senha Mestra \u2014 Zelm Browser"
ENTER_PASSWORD = "Senha Mestra \u2014 Zelm Browser"
VAULT_MANAGER = "Cofre de Senhas \u2014 Zelm Browser"

# The test pages' fields (site_server.py) in window coordinates: the content
# starts right of the default 244-pixel sidebar.
CONTENT_LEFT = 244
USER_FIELD = (CONTENT_LEFT + 140, 115)
PASSWORD_FIELD = (CONTENT_LEFT + 400, 115)
SUBMIT_BUTTON = (CONTENT_LEFT + 610, 115)
# The browser's suggestion list sits 2 pixels under the user field (bottom
# at 130), rows of 30 pixels after a 1-pixel border; its left border is
# drawn in the theme's border colour over the page's white.
SUGGESTIONS_EDGE = (CONTENT_LEFT + 40, 140)
FIRST_SUGGESTION = (CONTENT_LEFT + 140, 148)
BORDER = {"light": "E4E4E7", "dark": "2B2F38"}
PANEL = {"light": "F7F7F7", "dark": "17191D"}
EMPTY_SIDEBAR = (100, 500)
# The browser's prompts take no click or key in their first half second
# (input protection): a person reads one before answering it.
READ_PROMPT_SECONDS = 0.8


def read_vault(path, password):
    """The logins of a vault file, decrypted independently of the browser."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"ZELMVLT1", data[:8]
    version, iterations = struct.unpack_from("<II", data, 8)
    assert version == 1
    salt, nonce, tag, ciphertext = data[16:32], data[32:44], data[44:60], data[60:]
    key = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt,
                     iterations=iterations).derive(password.encode("utf-8"))
    plain = AESGCM(key).decrypt(nonce, ciphertext + tag, None)
    count, = struct.unpack_from("<I", plain, 0)
    offset, logins = 4, []
    for _ in range(count):
        fields = []
        for _ in range(3):
            length, = struct.unpack_from("<I", plain, offset)
            fields.append(plain[offset + 4:offset + 4 + length].decode("utf-8"))
            offset += 4 + length
        logins.append(tuple(fields))
    return logins


def snapshot(folder):
    """Relative path -> SHA-256 of every regular file under the folder."""
    listing = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            try:
                with open(path, "rb") as f:
                    listing[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                pass
    return listing


def pid_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


class UserBrowser(Browser):
    """A browser with a home folder of its own, used through its windows."""

    def __init__(self, display, site, folder, home):
        super().__init__(display, site, folder)
        self.home = home
        self.vault = os.path.join(folder, "zelm_userdata", "vault.bin")

    def environment(self):
        env = {k: v for k, v in super().environment().items() if not k.startswith("XDG_")}
        env["HOME"] = self.home
        return env

    def _find_window(self):
        ids = self.windows(MAIN_TITLE, self.proc.pid)
        return ids[0] if ids else None

    def windows(self, title, pid=None):
        """Mapped windows with exactly this title (of one process)."""
        args = ["search", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + ["--name", f"^{title}$"]
        return self._xdotool(*args).split()

    def wait_window(self, title, timeout=EVENT_TIMEOUT):
        return wait_for(lambda: (self.windows(title) or [None])[0], timeout, f'the window "{title}"',
                        self.explain)

    def window_pid(self, window):
        return int(self._xdotool("getwindowpid", window).strip())

    def click_in(self, window, x, y):
        out = self._xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        self._xdotool("mousemove", str(int(values["X"]) + x), str(int(values["Y"]) + y), "click", "1")

    def double_click(self, x, y, gap_ms=250):
        """Two clicks at one point, `gap_ms` apart: a double-click."""
        ox, oy = self.window_origin()
        self._xdotool("mousemove", str(ox + x), str(oy + y), "click", "--repeat", "2", "--delay", str(gap_ms), "1")

    def keys(self, *keys):
        self._xdotool("key", "--delay", "60", *keys)

    def type(self, text):
        self._xdotool("type", "--delay", "30", text)

    def look(self):
        """What a person takes to read a prompt before answering it: the
        least time the browser's input protection asks for, not a wait for
        something to happen."""
        time.sleep(READ_PROMPT_SECONDS)

    def answer(self, title, *keys, text=None, read=False):
        """Waits for a dialog, types into it and presses the keys; `read`:
        first reads it, as a prompt under input protection needs."""
        dialog = self.wait_window(title)
        self.shot(title)
        if read:
            self.look()
        self._xdotool("windowfocus", "--sync", dialog)
        if text is not None:
            self.type(text)
        self.keys(*keys)
        wait_for(lambda: not self.windows(title), EVENT_TIMEOUT, f'"{title}" to close', self.explain)

    def open_address(self, text, title=MAIN_TITLE, new_tab=True):
        """A click on the chrome gives the window the keyboard, then the command bar."""
        # Looked up each time: Qt makes a new native window for the first web view.
        window = self.wait_window(title)
        self.click_in(window, *EMPTY_SIDEBAR)
        self.keys("ctrl+t" if new_tab else "ctrl+l")
        popup = self.wait_popup("the command bar", window)
        self.keys("ctrl+a")
        self.type(text)
        self.keys("Return")
        self.wait_popup_closed(popup, "the command bar to close", window)

    def tab_title(self, url):
        for space in self.read_session()["spaces"]:
            for tab in space["tabs"]:
                if tab["url"] == url:
                    return tab["title"]
        return None

    def wait_title(self, url, expected, timeout=EVENT_TIMEOUT):
        wait_for(lambda: self.tab_title(url) == expected, timeout, f'the title "{expected}" of {url}', self.explain)

    def size(self):
        """The main window's width and height."""
        window = self.wait_window(MAIN_TITLE)
        out = self._xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def pixel(self, x, y, window=None):
        """The colour at a point of the main window (or of `window`), as RRGGBB."""
        if window is None:
            ox, oy = self.window_origin()
        else:
            out = self._xdotool("getwindowgeometry", "--shell", window)
            values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
            ox, oy = int(values["X"]), int(values["Y"])
        out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{ox + x}+{oy + y}", "-depth", "8", "txt:-"],
                             env=dict(os.environ, DISPLAY=self.display.name), capture_output=True, text=True).stdout
        # "# ImageMagick pixel enumeration: ..." then "0,0: (r,g,b)  #RRGGBB  srgb(...)"
        last = out.strip().splitlines()[-1] if out.strip() else ""
        return last.split("#", 1)[1][:6].upper() if "#" in last else ""

    def wait_suggestions(self, theme="light"):
        """Focuses the user field with a real click until the browser's list is drawn under it."""
        def shown():
            if self.pixel(*SUGGESTIONS_EDGE) == BORDER[theme]:
                return True
            self.click(*USER_FIELD)
            return wait_for_quietly(lambda: self.pixel(*SUGGESTIONS_EDGE) == BORDER[theme], 3)
        wait_for(shown, EVENT_TIMEOUT, "the browser's suggestion list")

    def save_bar_shown(self, theme="light"):
        _, height = self.size()
        return self.pixel(CONTENT_LEFT + 5, height - 30) == PANEL[theme]

    def answer_save_bar(self, save, theme="light"):
        """Clicks "Sim" or "Não" on the bar at the bottom of the content."""
        wait_for(lambda: self.save_bar_shown(theme), EVENT_TIMEOUT, "the save bar")
        self.shot("save bar")
        self.look()
        width, height = self.size()
        self.click(width - 132 if save else width - 48, height - 22)
        wait_for(lambda: not self.save_bar_shown(theme), EVENT_TIMEOUT, "the save bar to close")

    def create_password(self, text):
        """Types a new master password into both fields of the create dialog."""
        dialog = self.wait_window(CREATE_PASSWORD)
        self.shot(CREATE_PASSWORD)
        self._xdotool("windowfocus", "--sync", dialog)
        self.type(text)
        self.keys("Tab")
        self.type(text)
        self.keys("Return")
        wait_for(lambda: not self.windows(CREATE_PASSWORD), EVENT_TIMEOUT, f'"{CREATE_PASSWORD}" to close')

    def shot(self, name):
        folder = os.environ.get("ZELM_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            safe = "".join(c if c.isalnum() else "_" for c in name)
            subprocess.run(["import", "-window", "root", os.path.join(folder, safe + ".png")],
                           env=dict(os.environ, DISPLAY=self.display.name), check=False)


class CommandsEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-commands-"

    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.folder, "home")
        self.app = os.path.join(self.folder, "app")
        os.makedirs(self.home)
        os.makedirs(self.app)
        self.browser = UserBrowser(self.display, self.site, self.app, self.home)
        self.others = []  # further processes to end: private windows

    def tearDown(self):
        self.browser.kill()
        for pid in self.others:
            if pid_alive(pid):
                os.kill(pid, signal.SIGKILL)
        super().tearDown()

    def install_fixture_vault(self):
        os.makedirs(os.path.dirname(self.browser.vault), exist_ok=True)
        shutil.copy(FIXTURE_VAULT, self.browser.vault)

    def test_a_submitted_login_is_saved_encrypted_offered_back_and_locked_by_command(self):
        b = self.browser.start()
        page = "https://login.example/vault-login"
        b.open_address("login.example/vault-login")
        b.wait_title(page, "Vault login")
        b.click(*USER_FIELD)
        b.type("ana")
        b.click(*PASSWORD_FIELD)
        b.type("s3cret")
        b.click(*SUBMIT_BUTTON)

        # The question is a bar of the window, not a dialog: the form is
        # posted meanwhile, and nothing is chosen in advance.
        wait_for(lambda: ["login.example", "/done"] in self.site.requests(), EVENT_TIMEOUT,
                 "the form to be posted while the question is open")
        self.assertEqual(b.windows(SAVE_QUESTION), [])
        b.answer_save_bar(True)
        b.create_password("master pw 1")
        # Creating the vault writes it once empty before the login goes in:
        # wait for the write that holds the login, not for the file.
        login = [("https://login.example", "ana", "s3cret")]
        wait_for(lambda: read_vault(b.vault, "master pw 1") == login, EVENT_TIMEOUT, "vault.bin to hold the login")
        with open(b.vault, "rb") as f:
            self.assertNotIn(b"s3cret", f.read())
        self.assertEqual(os.stat(b.vault).st_mode & 0o777, 0o600)

        # Back on the page, the browser lists the saved user under the field;
        # the page gets the login only from a click on it.
        b.open_address("login.example/vault-login", new_tab=False)
        b.wait_title(page, "Vault login")
        b.wait_suggestions()
        b.shot("suggestion")
        self.assertEqual(b.tab_title(page), "Vault login")
        b.look()
        b.click(*FIRST_SUGGESTION)
        b.wait_title(page, "filled ana s3cret")

        # The same login submitted again asks nothing.
        b.click(*SUBMIT_BUTTON)
        wait_for(lambda: self.site.requests().count(["login.example", "/done"]) == 2, EVENT_TIMEOUT, "the second post")
        self.assertFalse(wait_for_quietly(b.save_bar_shown, 3), "an identical login was asked about")

        # "bloquear cofre" and Enter in the command bar lock the open vault:
        # the field then lists only "Desbloquear cofre...", whose click asks
        # for the master password instead of filling the page.
        b.open_address("bloquear cofre")
        b.open_address("login.example/vault-login", new_tab=False)
        b.wait_title(page, "Vault login")
        b.wait_suggestions()
        b.shot("unlock row")
        b.look()
        b.click(*FIRST_SUGGESTION)
        b.answer(ENTER_PASSWORD, "Escape")
        self.assertEqual(b.tab_title(page), "Vault login", "the locked vault filled the page")
        self.assertFalse([path for host, path in self.site.requests() if "bloquear" in path],
                         "the command was sent as a search")

    def test_a_page_naming_another_site_gets_no_login_and_stores_none(self):
        self.install_fixture_vault()
        with open(self.browser.vault, "rb") as f:
            before = f.read()
        b = self.browser.start()
        # The vault manager shortcut unlocks the vault for the rest of the process.
        b.click(*EMPTY_SIDEBAR)
        time.sleep(0.3)
        b.keys("ctrl+shift+k")
        b.answer(ENTER_PASSWORD, "Return", text=FIXTURE_PASSWORD)
        b.answer(VAULT_MANAGER, "Escape")

        forge = "https://evil.example/forge?target=https://example.com"
        b.open_address("evil.example/forge?target=https://example.com")
        b.wait_title(forge, "Forge")
        b.click(*USER_FIELD)
        self.assertFalse(wait_for_quietly(lambda: b.pixel(*SUGGESTIONS_EDGE) == BORDER["light"], 3),
                         "the forging page was offered a login")
        self.assertEqual(b.tab_title(forge), "Forge", "the forging page was given a login")
        self.assertFalse(b.save_bar_shown(), "a forged submission reached the save question")
        with open(b.vault, "rb") as f:
            self.assertEqual(f.read(), before)

        # The same vault does offer its logins to the site they belong to.
        page = "https://example.com/vault-login"
        b.open_address("example.com/vault-login", new_tab=False)
        b.wait_title(page, "Vault login")
        b.wait_suggestions()
        b.look()
        b.click(*FIRST_SUGGESTION)
        b.wait_title(page, "filled alice s3cret", timeout=EVENT_TIMEOUT)

    def test_a_private_window_leaves_nothing_on_disk(self):
        self.install_fixture_vault()
        b = self.browser.start()
        # A page in the normal window first: the machine-wide caches that any
        # first page creates (Qt's shader cache, the NSS database in the home
        # folder) then exist before the private window starts.
        b.open_address("normal.example/")
        b.wait_title("https://normal.example/", "normal.example/")
        # A dark window opens a dark private window.
        b.keys("ctrl+shift+d")
        b.keys("ctrl+shift+n")
        private = b.wait_window(PRIVATE_TITLE, timeout=START_TIMEOUT)
        private_pid = b.window_pid(private)
        self.others.append(private_pid)
        self.assertNotEqual(private_pid, b.proc.pid)
        wait_for(lambda: b.pixel(*EMPTY_SIDEBAR, window=b.wait_window(PRIVATE_TITLE)) == PANEL["dark"], EVENT_TIMEOUT,
                 "the private window's dark sidebar", b.explain)
        b.shot("dark private window")
        # The private window is a process of its own: it outlives the normal one.
        self.assertEqual(b.close(), 0)
        data = os.path.dirname(b.session)
        before = {"data": snapshot(data), "home": snapshot(self.home)}

        b.open_address("storage.example/storage", title=PRIVATE_TITLE)
        # The page asks for this image only after its script has stored both values.
        wait_for(lambda: ["storage.example", "/storage-set.gif"] in self.site.requests(), EVENT_TIMEOUT,
                 "the storage page to store its values")
        b.open_address("storage.example/cookie-check", title=PRIVATE_TITLE, new_tab=False)
        wait_for(lambda: any(path.startswith("/cookie-check") and "cookie-value-7781" in path
                             for host, path in self.site.requests()), EVENT_TIMEOUT,
                 "the private window to send its cookie back")
        b.shot("private window")
        os.kill(private_pid, signal.SIGTERM)
        wait_for(lambda: not pid_alive(private_pid), EVENT_TIMEOUT, "the private window to end")

        after = {"data": snapshot(data), "home": snapshot(self.home)}
        for place in ("data", "home"):
            changed = sorted(path for path, digest in after[place].items() if before[place].get(path) != digest)
            self.assertEqual(changed, [], f"files new or changed in the {place} folder")
        self.assertIn("session.json", before["data"])
        self.assertIn("vault.bin", before["data"])


class StartAndQuitEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-quit-"

    def setUp(self):
        super().setUp()
        os.makedirs(os.path.join(self.folder, "home"))
        self.browser = UserBrowser(self.display, self.site, self.folder, os.path.join(self.folder, "home"))

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def test_an_address_after_the_engine_switches_opens_and_ctrl_q_quits_saving_everything(self):
        b = self.browser
        # As the harness starts the browser, with an address after the switches.
        with open(b.stderr_path, "ab") as err:
            b.proc = subprocess.Popen(
                [b.exe, "--webEngineArgs", f"--host-resolver-rules=MAP * 127.0.0.1:{self.site.port}",
                 "--ignore-certificate-errors", "late.example/after-switches"],
                cwd=b.folder, env=b.environment(), stdout=subprocess.DEVNULL, stderr=err)
        b.wait_window_mapped()
        # The tab is saved as soon as it is made, before its page loads: the
        # site's log shows that the address was opened.
        b.wait_title("https://late.example/after-switches", "late.example/after-switches")
        wait_for(lambda: ["late.example", "/after-switches"] in self.site.requests(), EVENT_TIMEOUT,
                 "the address after the switches to be requested", b.explain)

        # The theme is written only by the save on closing: finding it in the
        # file shows Ctrl+Q (pressed while the page has the keyboard) closed
        # the way the window's close button does.
        b.click(*EMPTY_SIDEBAR)
        b.keys("ctrl+shift+d")
        b.click(CONTENT_LEFT + 300, 400)
        b.keys("ctrl+q")
        self.assertEqual(b.proc.wait(EVENT_TIMEOUT), 0)
        state = b.read_session()
        self.assertEqual(state["settings"]["theme"], "dark")
        self.assertIn("https://late.example/after-switches",
                      [tab["url"] for space in state["spaces"] for tab in space["tabs"]])


if __name__ == "__main__":
    e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
