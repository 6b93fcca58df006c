"""stripehost at a terminal: the panel of 'stripehost panel' and the
progress bar of 'stripehost render', in a tmux terminal driven as a person
would drive it."""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_tool  # noqa: E402

STRIPEHOST = None


class Terminal(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.settings = os.path.join(self._folder.name, "scene.settings")
        self.socket = f"stripehost-test-{os.getpid()}-{self.id().rsplit('.', 1)[-1]}"

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        self._folder.cleanup()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=True).stdout

    def start(self, *args):
        command = " ".join(shlex.quote(word) for word in [STRIPEHOST, *args]) + "; echo EXIT=$?; sleep 60"
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", command)

    def start_panel(self):
        self.start("panel", self.settings)
        return self.wait_for("Boost brightness  %:")

    def wait_for(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            screen = self.tmux("capture-pane", "-p")
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                self.fail(f"{text!r} never appeared on the screen:\n{screen}")
            time.sleep(0.05)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def test_shows_the_title_and_the_five_controls_in_order(self):
        screen = self.start_panel()
        lines = [line.strip() for line in screen.splitlines() if line.strip()]
        self.assertEqual(lines[:7], [
            "Qel Stripewash Filter", "-" * 21,
            "Line Thickness:  [1               ]",
            "Line Steps:  [4               ]",
            "Soften Line:  < Both >",
            "Darkness of lines %:  [25              ]",
            "Boost brightness  %:  [0               ]",
        ])

    def test_accept_saves_the_edited_values_and_shows_the_modules_messages(self):
        self.start_panel()
        # Thickness 6 on steps 8 with the choice cycled back to "Below" and
        # darkness 150: the module caps the darkness and says so.
        self.keys("BSpace", "6", "Down", "BSpace", "8", "Down", "Left", "Down", "BSpace", "BSpace", "150", "Down",
                  "Left", "Left", "Right")
        screen = self.wait_for("[150 ")
        self.assertIn("< Below >", screen)
        self.keys("Enter")
        screen = self.wait_for("EXIT=")
        self.assertIn("stripewash info: Darken Amount can only\n    be a maximum of 100%", screen)
        self.assertIn(f"saved {self.settings}", screen)
        self.assertIn("EXIT=0", screen)
        with open(self.settings, "rb") as file:
            self.assertEqual(file.read(), b"8 2 6 0 0".ljust(64, b"\0"))

    def test_escape_cancels_and_writes_nothing(self):
        self.start_panel()
        self.keys("Down", "BSpace", "9")
        self.wait_for("[9 ")
        self.keys("Escape")
        screen = self.wait_for("EXIT=")
        self.assertIn(f"cancelled: {self.settings} left as it was", screen)
        self.assertIn("EXIT=0", screen)
        self.assertEqual(os.listdir(self._folder.name), [])

    def test_a_field_that_holds_no_number_keeps_the_panel_open(self):
        self.start_panel()
        self.keys("Down", "BSpace", "Enter")
        self.wait_for("Line Steps: needs a whole number")
        self.keys("7", "Enter")
        self.wait_for("EXIT=0")
        with open(self.settings, "rb") as file:
            self.assertEqual(file.read(), b"7 3 1 0.75 0".ljust(64, b"\0"))

    def test_render_shows_a_progress_bar_that_ends_full(self):
        frame = png_tool.grey_column([100, 110, 120, 130])
        inputs = []
        for i in range(3):
            inputs.append(os.path.join(self._folder.name, f"f{i}.png"))
            with open(inputs[-1], "wb") as file:
                file.write(frame)
        self.start("render", *inputs, "-o", os.path.join(self._folder.name, "out"))
        screen = self.wait_for("EXIT=")
        self.assertIn("[" + "#" * 40 + "] 3/3 frames\n", screen)
        self.assertRegex(screen, r"rendered 3 of 3 frames in [0-9.]+ s")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
