"""stripehost render on hostile files, as a table: every bad input or
output is refused with a message naming the file and the cause and a
non-zero exit; nothing is half-written, no input changes, and the other
frames of a batch are still written. 16-bit, grey and palette frames are
not hostile: they are converted and filtered."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "stripehost"))
import png_tool  # noqa: E402

STRIPEHOST = None

TEN_ROWS = [100, 110, 120, 130, 140, 150, 160, 170, 180, 190]
TEN_ROWS_FILTERED = [75, 115, 120, 115, 105, 152, 160, 152, 135, 190]  # default settings
GOOD = png_tool.grey_column(TEN_ROWS)


def run(*args):
    return subprocess.run([STRIPEHOST, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)


def chunk_at(data, kind):
    """Offset of the chunk's length word."""
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == kind:
            return at, length
        at += 12 + length
    raise ValueError(kind)


def with_bad_checksum(data, kind):
    at, length = chunk_at(data, kind)
    crc = at + 8 + length
    return data[:crc] + bytes([data[crc] ^ 0xFF]) + data[crc + 1:]


def claiming(width, height):
    """A PNG whose header, checksum and all, claims width x height, with a
    few bytes of image data."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_tool._chunk(b"IHDR", header) +
            png_tool._chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_tool._chunk(b"IEND", b""))


# name, what the file holds (bytes; None: the path is a folder; missing: not
# there at all), the cause the message gives.
MISSING = object()
HOSTILE_INPUTS = [
    ("empty.png", b"", "not a readable PNG: the file is empty"),
    ("text.png", b"just some words, no picture\n", "not a PNG file"),
    ("truncated.png", GOOD[:len(GOOD) - 30], "not a readable PNG (end of stream)"),
    ("no-end.png", GOOD[:-12], "not a readable PNG (end of stream)"),
    ("bad-header-checksum.png", with_bad_checksum(GOOD, b"IHDR"), "not a readable PNG (invalid chunk checksum)"),
    ("bad-data-checksum.png", with_bad_checksum(GOOD, b"IDAT"), "not a readable PNG (invalid chunk checksum)"),
    ("huge.png", claiming(100000, 100000), "image of 100000 x 100000 pixels is above the limit"),
    ("folder.png", None, "not a regular file"),
    ("missing.png", MISSING, "cannot read: No such file or directory"),
]

# Not hostile: converted to 8-bit RGB for the filter.
OTHER_FORMATS = {
    "grey.png": png_tool.encode(1, 10, [bytes([v]) for v in TEN_ROWS], colour_type=0),
    "sixteen-bit.png": png_tool.encode(1, 10, [bytes([v, 0x5A] * 3) for v in TEN_ROWS], bit_depth=16),
    "palette.png": png_tool.encode(1, 10, [bytes([i]) for i in range(10)], colour_type=3,
                                   palette=[(v, v, v) for v in TEN_ROWS]),
}


class Folder(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)  # after any cleanup a test adds, such as an unmount
        self.folder = folder.name

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def fixture(self, name, data):
        path = self.path(name)
        if data is None:
            os.mkdir(path)
        elif data is not MISSING:
            with open(path, "wb") as file:
                file.write(data)
        return path

    def snapshot(self):
        """Every file under the folder with its bytes."""
        files = {}
        for root, folders, names in os.walk(self.folder):
            for name in names:
                path = os.path.join(root, name)
                with open(path, "rb") as file:
                    files[os.path.relpath(path, self.folder)] = file.read()
            for name in folders:
                files[os.path.relpath(os.path.join(root, name), self.folder) + "/"] = None
        return files

    def assertFiltered(self, path):
        _, _, channels, rows = png_tool.read(path)
        self.assertEqual((channels, [row[0] for row in rows]), (3, [(v, v, v) for v in TEN_ROWS_FILTERED]), path)


class HostileInputs(Folder):
    def test_each_alone_is_refused_and_leaves_everything_as_it_was(self):
        for name, data, cause in HOSTILE_INPUTS:
            with self.subTest(name):
                source = self.fixture(name, data)
                before = self.snapshot()
                result = run("render", source, "-o", self.path("out.png"))
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(f"{source}: {cause}", result.stderr)
                self.assertEqual(self.snapshot(), before, "files changed or left behind")

    def test_in_a_batch_the_other_frames_are_written(self):
        inputs = [self.fixture("first.png", GOOD)]
        for name, data, _ in HOSTILE_INPUTS:
            inputs.append(self.fixture(name, data))
        for name, data in OTHER_FORMATS.items():
            inputs.append(self.fixture(name, data))
        before = self.snapshot()
        result = run("render", *inputs, "-o", self.path("out"), "-j", "3")
        self.assertEqual(result.returncode, len(HOSTILE_INPUTS), result.stderr)
        for (name, _, cause), source in zip(HOSTILE_INPUTS, inputs[1:]):
            self.assertIn(f"{source}: {cause}", result.stderr)
        written = ["first.png", *OTHER_FORMATS]
        self.assertEqual(sorted(os.listdir(self.path("out"))), sorted(written))
        for name in written:
            self.assertFiltered(self.path("out", name))
        after = self.snapshot()
        self.assertEqual({k: v for k, v in after.items() if not k.startswith("out")}, before)


class HostileOutputs(Folder):
    def test_an_output_under_a_regular_file(self):
        source = self.fixture("in.png", GOOD)
        before = self.snapshot()
        output = self.path("in.png", "out.png")
        result = run("render", source, "-o", output)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(f"{source}: {output}: cannot create", result.stderr)
        self.assertIn("Not a directory", result.stderr)
        self.assertEqual(self.snapshot(), before)

    def test_an_output_that_is_the_input(self):
        source = self.fixture("in.png", GOOD)
        os.mkdir(self.path("sub"))
        before = self.snapshot()
        for output in (source, self.path("sub", "..", "in.png")):
            with self.subTest(output):
                result = run("render", source, "-o", output)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(f"{source}: refusing to write {output}: it is the input", result.stderr)
                self.assertEqual(self.snapshot(), before)

    def test_an_output_that_is_an_input_of_the_batch(self):
        os.mkdir(self.path("in"))
        os.mkdir(self.path("out"))
        first = self.fixture(os.path.join("in", "a.png"), GOOD)
        second = self.fixture(os.path.join("out", "b.png"), GOOD)
        result = run("render", first, second, "-o", self.path("out"))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{second}: refusing to write {self.path('out')}/b.png: it is the input", result.stderr)
        self.assertFiltered(self.path("out", "a.png"))
        with open(second, "rb") as file:
            self.assertEqual(file.read(), GOOD)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["a.png", "b.png"])

    def test_a_full_disk(self):
        full = self.path("full")
        os.mkdir(full)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full], capture_output=True,
                                 text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a small tmpfs for a full disk here: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", full], check=True)
        # Noise does not compress: its frame needs about 200 kB.
        noise = png_tool.encode(256, 256, [os.urandom(3 * 256) for _ in range(256)])
        big = self.fixture("noise.png", noise)
        small = self.fixture("small.png", GOOD)
        result = run("render", big, small, "-o", full + "/", "-j", "1")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{big}: {full}/noise.png: cannot write", result.stderr)
        self.assertIn("No space left on device", result.stderr)
        self.assertEqual(os.listdir(full), ["small.png"])
        self.assertFiltered(os.path.join(full, "small.png"))
        with open(big, "rb") as file:
            self.assertEqual(file.read(), noise)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
