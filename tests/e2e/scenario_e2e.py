#!/usr/bin/env python3
"""End-to-end tests of the scripted scenarios: the built ZelmBrowser, copied
into a folder of its own, runs one scenario on a virtual X display against
the local site, writes its report beside the executable and ends by itself.

Usage: scenario_e2e.py ZELM_BROWSER [unittest args]
"""
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_e2e  # noqa: E402
from browser_e2e import Browser, BrowserTestCase  # noqa: E402

LINE = re.compile(r"^(?P<label>[0-9A-Z_]+) \| controllers=(?P<controllers>\d+) \| wv2_procs=(?P<procs>\d+) "
                  r"\| shell_priv=\d+\.\dMB \| total_ws=\d+\.\dMB total_priv=\d+\.\dMB$")
PRIVATE_TITLE = "Zelm Browser \u2014 Privado"


class ScenarioRun(Browser):
    """One scenario process; records the window titles it showed."""

    def run(self, option, timeout):
        started = time.monotonic()
        self.launch(option)
        self.titles = set()
        while self.proc.poll() is None:
            if time.monotonic() - started > timeout:
                seen = self.explain()
                self.kill()
                raise AssertionError(f"{option} did not end within {timeout}s\n{seen}")
            for window in self._xdotool("search", "--pid", str(self.proc.pid), "--name", ".").split():
                self.titles.add(self._xdotool("getwindowname", window).strip())
            time.sleep(0.3)
        return self.proc.returncode

    def report(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            data = f.read()
        self.assert_lines_end_with_line_feeds(data)
        return data.decode("utf-8").splitlines()

    @staticmethod
    def assert_lines_end_with_line_feeds(data):
        if not data.endswith(b"\n") or b"\r" in data:
            raise AssertionError(f"report lines must end with a single line feed: {data!r}")


class ScenarioEndToEnd(BrowserTestCase):
    folder_prefix = "zelm-scenario-"

    def setUp(self):
        super().setUp()
        self.browser = ScenarioRun(self.display, self.site, self.folder)
        self.session = os.path.join(self.folder, "zelm_userdata", "session.json")
        self.requests_before = len(self.site.requests())

    def tearDown(self):
        self.browser.kill()
        super().tearDown()

    def run_scenario(self, option, report_name, labels, timeout=300):
        self.assertEqual(self.browser.run(option, timeout), 0)
        lines = self.browser.report(report_name)
        measured = [LINE.match(line) for line in lines if not line.startswith("folder_temp_open=")]
        for line, match in zip(lines, measured):
            self.assertIsNotNone(match, f"not a report line: {line!r}")
        self.assertEqual([m["label"] for m in measured], labels)
        self.assertFalse(os.path.exists(self.session), "a scenario must not write a session")
        return lines, [int(m["controllers"]) for m in measured], [int(m["procs"]) for m in measured]

    def new_requests(self):
        return self.site.requests()[self.requests_before:]

    def test_e003_wakes_two_tabs_and_ends_with_every_web_view_released(self):
        _, controllers, procs = self.run_scenario(
            "--verify-e003", "verify_e003_report.txt",
            ["1_IDLE", "2_PARALLEL_WAKE_2_TABS", "3_SWITCHED_TO_WORK_0_LOADED", "4_WORK_TAB_ACTIVE",
             "5_ALL_UNLOADED"])
        self.assertEqual(controllers, [0, 2, 0, 1, 0])
        self.assertGreater(procs[1], 0, "two loaded pages run in engine processes")
        self.assertIn("example.com", {host for host, _ in self.new_requests()})

    def test_e004_changes_theme_and_layout_without_web_content(self):
        # An older report and a saved session are both there before the run.
        report = os.path.join(self.folder, "verify_e004_report.txt")
        with open(report, "w") as f:
            f.write("OLD REPORT LINE THAT IS LONGER THAN ANY NEW ONE " * 40 + "\n")
        os.makedirs(os.path.dirname(self.session))
        session_text = b'{\n  "version": 1,\n  "activeSpaceIndex": 0,\n  "spaces": [ ]\n}\n'
        with open(self.session, "wb") as f:
            f.write(session_text)
        past = time.time() - 3600
        os.utime(self.session, (past, past))
        mtime = os.stat(self.session).st_mtime_ns

        self.assertEqual(self.browser.run("--verify-e004", 300), 0)
        lines = self.browser.report("verify_e004_report.txt")
        self.assertEqual(len(lines), 7)
        self.assertEqual(lines[5], "folder_temp_open=true")
        labels = ["1_LIGHT_LEFT_IDLE", "2_DARK_LEFT_IDLE", "3_DARK_ICON_ONLY_IDLE", "4_DARK_TOP_IDLE",
                  "5_DARK_HIDDEN_IDLE", "6_LIGHT_RESTORED_IDLE"]
        measured = [LINE.match(line) for line in lines[:5] + lines[6:]]
        self.assertTrue(all(measured), lines)
        self.assertEqual([m["label"] for m in measured], labels)
        self.assertEqual([m["controllers"] for m in measured], ["0"] * 6)
        self.assertEqual(self.new_requests(), [], "no page is loaded")

        with open(self.session, "rb") as f:
            self.assertEqual(f.read(), session_text)
        self.assertEqual(os.stat(self.session).st_mtime_ns, mtime)

    def test_e005_splits_three_tabs_and_releases_them_on_leaving_the_space(self):
        _, controllers, _ = self.run_scenario(
            "--verify-e005", "verify_e005_report.txt",
            ["1_IDLE", "2_SPLIT_3_TABS_HORIZONTAL", "3_SPLIT_3_TABS_VERTICAL", "4_SWITCHED_SPACE_0_WV2"])
        self.assertEqual(controllers, [0, 3, 3, 0])

    def test_e006_runs_as_a_private_window_with_one_tab(self):
        _, controllers, _ = self.run_scenario(
            "--verify-e006", "verify_e006_report.txt",
            ["1_PRIVATE_IDLE", "2_PRIVATE_TAB_LOADED", "3_PRIVATE_UNLOADED_0_WV2"])
        self.assertIn(PRIVATE_TITLE, self.browser.titles)
        self.assertNotIn("Zelm Browser", self.browser.titles)
        self.assertEqual(controllers, [0, 1, 0])
        # The one tab is the only page that reached the network.
        pages = {(host, path) for host, path in self.new_requests() if not path.startswith("/favicon")}
        self.assertEqual(pages, {("example.com", "/")})

    def test_benchmark_opens_twenty_pages_and_unloads_them(self):
        _, controllers, procs = self.run_scenario(
            "--benchmark-v1", "benchmark_v1_report.txt",
            ["1_IDLE_0_TABS", "2_19_SLEEPING_1_YT_ULTRALIGHT", "3_20_ACTIVE_TABS", "4_AFTER_SPACE_UNLOAD"])
        self.assertEqual(controllers, [0, 1, 20, 0])
        self.assertEqual(procs[0], 0, "no engine process before the first page")
        requested = {f"{host}{path}" for host, path in self.new_requests()}
        for n in range(8, 21):
            self.assertIn(f"example.com/?t={n}", requested)


if __name__ == "__main__":
    browser_e2e.BROWSER = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
