"""stripehost at a terminal: the panel of 'stripehost panel' and the
progress bar of 'stripehost render', in a tmux terminal driven as a person
would drive it."""
import argparse
import os
import re
import shlex
import signal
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
        self.addCleanup(self._folder.cleanup)
        self.settings = os.path.join(self._folder.name, "scene.settings")
        self.socket = f"stripehost-test-{os.getpid()}-{self.id().rsplit('.', 1)[-1]}"
        # Before the folder goes, however the case ended: the server and
        # everything in its terminals.
        self.addCleanup(subprocess.run, ["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=True).stdout

    def start(self, *args, width=100, height=30, env=()):
        command = " ".join(shlex.quote(word) for word in [*env, STRIPEHOST, *args])
        # The terminal's modes before and after: a program that leaves them
        # changed leaves the person's shell broken.
        command = f'S=$(stty -g); {command}; echo EXIT=$?; [ "$(stty -g)" = "$S" ] && echo RESTORED; sleep 60'
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(height), command)

    def stripehost_pid(self):
        shell = self.tmux("display-message", "-p", "#{pane_pid}").strip()
        return int(subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True, check=True).stdout.split()[0])

    def start_panel(self):
        self.start("panel", self.settings)
        return self.wait_for("Boost brightness  %:")

    def wait_for(self, text, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            screen = self.tmux("capture-pane", "-p", "-J")  # wrapped lines joined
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

    def test_a_real_reads_rounded_and_stays_exact_if_unedited(self):
        # A darkness factor of 0.567 is 43.300000000000004 at shortest round
        # trip; a boost factor of 0.000123456 is 0.0123456, past the
        # field's decimals, and kept whole when the field is not edited.
        record = b"4 3 1 0.567 0.000123456".ljust(64, b"\0")
        with open(self.settings, "wb") as file:
            file.write(record)
        screen = self.start_panel()
        self.assertIn("Darkness of lines %:  [43.3            ]", screen)
        self.assertIn("Boost brightness  %:  [0.0123          ]", screen)
        self.keys("Enter")
        screen = self.wait_for("EXIT=")
        self.assertIn("EXIT=0", screen)
        with open(self.settings, "rb") as file:
            self.assertEqual(file.read(), record)

    def test_escape_cancels_and_writes_nothing(self):
        self.start_panel()
        self.keys("Down", "BSpace", "9")
        self.wait_for("[9 ")
        self.keys("Escape")
        screen = self.wait_for("RESTORED")
        self.assertIn(f"cancelled: nothing written, {self.settings} left as it was", screen)
        self.assertIn("EXIT=1", screen)
        self.assertEqual(os.listdir(self._folder.name), [])

    def test_ctrl_c_cancels_and_writes_nothing(self):
        self.start_panel()
        self.keys("BSpace", "3")
        self.wait_for("[3 ")
        self.keys("C-c")
        screen = self.wait_for("RESTORED")
        self.assertIn(f"cancelled: nothing written, {self.settings} left as it was", screen)
        self.assertIn("EXIT=1", screen)
        self.assertEqual(os.listdir(self._folder.name), [])

    def test_sigterm_gives_the_terminal_back(self):
        self.start_panel()
        os.kill(self.stripehost_pid(), signal.SIGTERM)
        screen = self.wait_for("RESTORED")
        self.assertIn("EXIT=143", screen)
        self.assertNotIn("Qel Stripewash Filter", screen)  # the shell's screen is back
        self.assertIn(f"interrupted: nothing written, {self.settings} left as it was", screen)
        self.assertEqual(os.listdir(self._folder.name), [])

    def test_a_rejected_key_says_why(self):
        self.start_panel()
        cases = [(["Down", "x"], "Line Steps: takes digits and a sign"),
                 (["Down", "Down", "x"], "Darkness of lines %: takes digits, a sign, a point and an exponent"),
                 (["Up", "7"], "Soften Line: changes with Left/Right or Space")]
        for keys, said in cases:
            with self.subTest(said):
                self.keys(*keys)
                self.wait_for(said)
        self.keys("Escape")
        self.wait_for("EXIT=1")

    def test_key_chords_are_rejected_keys_never_a_cancel(self):
        """Alt-x and modified keys come as an Escape and more bytes, as the
        terminal's description has them or not: each is read whole and
        refused by name, and the edits made before it are kept."""
        chords = [("M-x", "Alt-x"), ("M-Enter", "Alt-Enter"), ("C-Left", "Ctrl-Left"), ("C-Up", "Ctrl-Up"),
                  ("M-Left", "Alt-Left"), ("S-F5", "Shift-F5"), ("C-S-Right", "Ctrl-Shift-Right"), ("F5", "F5"),
                  ("PageUp", "PageUp")]
        first = self.socket
        for terminal in ("xterm-256color", "screen"):
            with self.subTest(terminal):
                self.socket = f"{first}-{terminal}"  # a terminal of its own for each
                self.addCleanup(subprocess.run, ["tmux", "-L", self.socket, "kill-server"], capture_output=True)
                self.start("panel", self.settings, env=["env", f"TERM={terminal}"])
                self.wait_for("Boost brightness  %:")
                self.keys("Down", "BSpace", "6")
                self.wait_for("[6 ")
                for chord, name in chords:
                    self.keys(chord)
                    screen = self.wait_for(f"{name} is not a key of the panel")
                    self.assertIn("Line Steps:  [6 ", screen)
                    self.assertNotIn("EXIT=", screen)
                self.keys("Home", "7", "Enter")  # Home, a key the panel uses, still works
                screen = self.wait_for("EXIT=")
                self.assertIn("EXIT=0", screen)
                with open(self.settings, "rb") as file:
                    self.assertEqual(file.read(), b"76 3 1 0.75 0".ljust(64, b"\0"))
                os.remove(self.settings)

    def test_a_window_too_small_says_so_until_enlarged(self):
        self.start("panel", self.settings, width=30, height=8)
        screen = self.wait_for("Window too small")
        self.assertNotIn("Line Steps:", screen)
        columns, rows = re.search(r"needs (\d+) x (\d+)", screen).groups()
        self.assertIn("is 30 x 8", screen)
        # However narrow or short the window, the size needed stays whole.
        for width, height, said in ((12, 8, f"needs {columns}x{rows}"), (7, 3, f"{columns}x{rows}")):
            with self.subTest(width=width, height=height):
                self.tmux("resize-window", "-x", str(width), "-y", str(height))
                self.wait_for(said)
        self.tmux("resize-window", "-x", "100", "-y", "30")
        self.wait_for("Boost brightness  %:")
        self.keys("Enter")
        self.wait_for("EXIT=0")

    def test_a_terminal_that_cannot_be_drawn_on_gets_line_prompts(self):
        self.start("panel", self.settings, env=["env", "TERM=dumb"])
        self.wait_for("Line Thickness: [1]")
        self.keys("x", "Enter")
        self.wait_for("Line Thickness: needs a whole number")
        for answer in ("2", "", "above", "", "10"):
            self.keys(*([answer] if answer else []), "Enter")
        screen = self.wait_for("RESTORED")
        self.assertIn("EXIT=0", screen)
        with open(self.settings, "rb") as file:
            self.assertEqual(file.read(), b"4 1 2 0.75 0.1".ljust(64, b"\0"))

    def test_line_prompts_cancel_at_the_end_of_input(self):
        self.start("panel", self.settings, env=["env", "TERM=dumb"])
        self.wait_for("Line Thickness: [1]")
        self.keys("C-d")
        screen = self.wait_for("EXIT=")
        self.assertIn("cancelled: nothing written", screen)
        self.assertIn("EXIT=1", screen)
        self.assertEqual(os.listdir(self._folder.name), [])

    def test_an_unsaveable_settings_path_is_said_before_editing(self):
        path = os.path.join(self._folder.name, "no-such-folder", "scene.settings")
        self.start("panel", path)
        screen = self.wait_for("EXIT=")
        self.assertIn("cannot be saved: cannot create: the folder", screen)
        self.assertIn("EXIT=1", screen)
        self.assertNotIn("Qel Stripewash Filter", self.tmux("capture-pane", "-p", "-S", "-"))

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
        self.assertRegex(screen, r"\[" + "#" * 40 + r"\] 3/3 frames, [0-9.]+ frames/s *\n")
        self.assertRegex(screen, r"rendered 3 of 3 frames in [0-9.]+ s")

    def test_no_png_is_written_onto_the_terminal(self):
        inputs = self.write_frames(1, png_tool.grey_column([100, 110, 120, 130]))
        first = self.socket
        for command in (["render", inputs[0], "-o", "-"], ["demo", "-o", "-"]):
            with self.subTest(command[0]):
                self.socket = f"{first}-{command[0]}"  # a terminal of its own for each
                self.addCleanup(subprocess.run, ["tmux", "-L", self.socket, "kill-server"], capture_output=True)
                self.start(*command)
                screen = self.wait_for("EXIT=")
                self.assertIn("-o - would write a PNG onto the terminal", screen)
                self.assertIn("EXIT=2", screen)

    def write_frames(self, count, frame):
        inputs = []
        for i in range(count):
            inputs.append(os.path.join(self._folder.name, f"f{i:02}.png"))
            with open(inputs[-1], "wb") as file:
                file.write(frame)
        return inputs

    def test_the_progress_bar_never_wraps_in_a_narrow_terminal(self):
        inputs = self.write_frames(20, png_tool.grey_column([100, 110, 120, 130]))
        self.start("render", *inputs, "-o", os.path.join(self._folder.name, "out"), "-j", "1", width=30, height=10)
        self.wait_for("EXIT=0")
        history = self.tmux("capture-pane", "-p", "-J", "-S", "-").splitlines()
        self.assertEqual([line for line in history if "/20 frames" in line], ["20/20 frames" + line.split("20/20 frames")[1]
                                                                              for line in history if "20/20 frames" in line])
        self.assertEqual(len([line for line in history if "/20 frames" in line]), 1, history)
        self.assertTrue(all(len(line) < 30 for line in history if "frames/s" in line and "rendered" not in line), history)

    def test_the_progress_bar_tells_the_rate_and_the_time_left(self):
        # Noise does not compress: each frame takes a while at level 9.
        frame = png_tool.encode(512, 512, [os.urandom(3 * 512) for _ in range(512)])
        inputs = self.write_frames(40, frame)
        self.start("render", *inputs, "-o", os.path.join(self._folder.name, "out"), "-j", "1", "--compression-level", "9")
        screen = self.wait_for(" left", seconds=60)
        self.assertRegex(screen, r"\] \d+/40 frames, [0-9.]+ frames/s, (<1 s|\d+ s|\d+ min \d+ s) left")
        os.kill(self.stripehost_pid(), signal.SIGINT)  # Ctrl-C would end the shell around it too
        screen = self.wait_for("RESTORED")
        self.assertIn("EXIT=130", screen)
        out = os.path.join(self._folder.name, "out")
        self.assertEqual([name for name in os.listdir(out) if name.startswith(".")], [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
