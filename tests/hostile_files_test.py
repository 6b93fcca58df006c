"""stripehost render on hostile files, as a table: every bad input or
output is refused with a message naming the file and the cause and a
non-zero exit; nothing is half-written, no input changes, and the other
frames of a batch are still written. 16-bit, grey and palette frames are
not hostile: they are converted and filtered."""
import argparse
import os
import random
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "stripehost"))
import png_tool  # noqa: E402
import started  # noqa: E402

STRIPEHOST = None

TEN_ROWS = [100, 110, 120, 130, 140, 150, 160, 170, 180, 190]
TEN_ROWS_FILTERED = [75, 115, 120, 115, 105, 152, 160, 152, 135, 190]  # default settings
GOOD = png_tool.grey_column(TEN_ROWS)


def run(*args, stdin=subprocess.DEVNULL, text=True, stdout=subprocess.PIPE):
    return subprocess.run([STRIPEHOST, *args], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, text=text,
                          timeout=120)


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


def claiming(width, height, colour_type=2):
    """A PNG whose header, checksum and all, claims width x height, with a
    few bytes of image data."""
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_tool._chunk(b"IHDR", header) +
            png_tool._chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_tool._chunk(b"IEND", b""))


def padded_claim(width, height, size):
    """A claiming() RGB file made exactly size bytes long by a private chunk
    before its image data."""
    bare = claiming(width, height)
    return with_chunk_before_data(bare, b"prVt", b"\0" * (size - len(bare) - 12))


def with_chunk_before_data(data, kind, body):
    at, _ = chunk_at(data, b"IDAT")
    return data[:at] + png_tool._chunk(kind, body) + data[at:]


def zeros_compressed(count):
    """count zero bytes through zlib: a small chunk that inflates a lot."""
    packer = zlib.compressobj(9)
    block = bytes(1 << 20)
    return b"".join(packer.compress(block) for _ in range(count >> 20)) + packer.flush()


# 68 bytes that claim a gigabyte of pixels.
CLAIMS_A_GIGABYTE = claiming(16384, 16384, colour_type=6)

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
    ("claims-a-gigabyte.png", CLAIMS_A_GIGABYTE,
     f"not a readable PNG: its {len(CLAIMS_A_GIGABYTE)} bytes cannot hold the 16384 x 16384 pixels it claims"),
    ("text-bomb.png", with_chunk_before_data(GOOD, b"zTXt", b"Comment\0\0" + zeros_compressed(64 << 20)),
     "refused: the text 'Comment' (zTXt) holds more than the limit of 16 MiB"),
    ("profile-bomb.png", with_chunk_before_data(GOOD, b"iCCP", b"profile\0\0" + zeros_compressed(64 << 20)),
     "refused: the ICC profile holds more than the limit of 16 MiB"),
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

    def test_files_claiming_more_than_they_hold_take_little_memory(self):
        inputs = [self.fixture(f"claim{i}.png", CLAIMS_A_GIGABYTE) for i in range(8)]
        status, errors, peak = started.run_measured(
            self, [STRIPEHOST, "render", *inputs, "-o", self.path("out"), "-j", "8"])
        self.assertEqual(status, 8, errors)
        self.assertEqual(errors.count("pixels it claims"), 8, errors)
        self.assertLess(peak, 384 << 20)  # the whole process, all workers

    def test_a_few_kilobytes_claiming_16000_by_16000_take_little_memory(self):
        claim = padded_claim(16000, 16000, 4000)
        source = self.fixture("claims.png", claim)
        status, errors, peak = started.run_measured(self, [STRIPEHOST, "render", source, "-o", self.path("out.png")])
        self.assertEqual(status, 1, errors)
        self.assertIn("its 4000 bytes cannot hold the 16000 x 16000 pixels it claims", errors)
        self.assertLess(peak, 128 << 20)  # the frame's planes alone would be 768 MB

    def test_the_claim_guard_stands_at_deflates_best_ratio(self):
        """A file as short as deflate's best, 1032 to 1, can make is read;
        one byte shorter is refused before any plane is made."""
        width, height = 4000, 4000
        shortest = height * (1 + 3 * width) // 1032
        cases = [
            (shortest - 1, f"not a readable PNG: its {shortest - 1} bytes cannot hold the 4000 x 4000 pixels it claims"),
            (shortest, "not a readable PNG ("),  # past the guard; the decoder finds the data cut short
        ]
        for size, message in cases:
            with self.subTest(size=size):
                source = self.fixture(f"claims-{size}.png", padded_claim(width, height, size))
                self.assertEqual(os.path.getsize(source), size)
                result = run("render", source, "-o", self.path("out.png"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"{source}: {message}", result.stderr)
                self.assertFalse(os.path.exists(self.path("out.png")))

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


MiB = 1 << 20


def text_chunk(kind, size, keyword=b"Comment"):
    """A text chunk whose text is size bytes; zTXt, iCCP and iTXt compressed."""
    if kind == b"tEXt":
        return kind, keyword + b"\0" + b"t" * size
    packed = zlib.compress(b"t" * size, 9)
    if kind == b"iTXt":
        return kind, keyword + b"\0\1\0\0\0" + packed
    return kind, keyword + b"\0\0" + packed


class TextLimits(Folder):
    """One rule for the texts and the ICC profile: at most 1000 text chunks,
    16 MiB in any one (inflated), 32 MiB in all together; a file past one is
    refused naming that limit, and one within them keeps every chunk."""

    CASES = [  # name, the chunks before the image data, the refusal (None: kept)
        ("1000-texts", [text_chunk(b"tEXt", 3)] * 1000, None),
        ("1001-texts", [text_chunk(b"tEXt", 3)] * 1001,
         "refused: it holds more than 1000 text chunks (tEXt, zTXt, iTXt), the limit"),
        ("1001-mixed-texts", [text_chunk(b"tEXt", 3)] * 500 + [text_chunk(b"zTXt", 3)] * 501,
         "refused: it holds more than 1000 text chunks (tEXt, zTXt, iTXt), the limit"),
        ("texts-and-others", [text_chunk(b"tEXt", 3)] * 1000 + [(b"gAMA", struct.pack(">I", 45455))], None),
        ("plain-16-MiB", [text_chunk(b"tEXt", 16 * MiB)], None),
        ("plain-past-16-MiB", [text_chunk(b"tEXt", 16 * MiB + 1)],
         "refused: the text 'Comment' (tEXt) holds more than the limit of 16 MiB"),
        ("compressed-16-MiB", [text_chunk(b"zTXt", 16 * MiB)], None),
        ("compressed-past-16-MiB", [text_chunk(b"zTXt", 16 * MiB + 1)],
         "refused: the text 'Comment' (zTXt) holds more than the limit of 16 MiB"),
        ("international-past-16-MiB", [text_chunk(b"iTXt", 16 * MiB + 1)],
         "refused: the text 'Comment' (iTXt) holds more than the limit of 16 MiB"),
        ("profile-16-MiB", [text_chunk(b"iCCP", 16 * MiB, b"profile")], None),
        ("profile-past-16-MiB", [text_chunk(b"iCCP", 16 * MiB + 1, b"profile")],
         "refused: the ICC profile holds more than the limit of 16 MiB"),
        ("32-MiB-in-all", [text_chunk(b"iCCP", 16 * MiB, b"profile"), text_chunk(b"zTXt", 16 * MiB)], None),
        ("past-32-MiB-in-all", [text_chunk(b"zTXt", 16 * MiB), text_chunk(b"zTXt", 16 * MiB, b"Other"),
                                text_chunk(b"tEXt", 1, b"Last")],
         "refused: its ICC profile and texts hold more than the limit of 32 MiB together"),
    ]

    def test_each_limit_is_where_it_is_said_and_named(self):
        for name, chunks, refusal in self.CASES:
            with self.subTest(name):
                source = self.fixture(name + ".png", png_tool.encode(1, 10, [bytes([v] * 3) for v in TEN_ROWS],
                                                                    before=chunks))
                output = self.path(name + "-out.png")
                result = run("render", source, "-o", output)
                if refusal is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    kept = [chunk for chunk in png_tool.chunks(output) if chunk[0] in (b"tEXt", b"zTXt", b"iTXt",
                                                                                      b"iCCP", b"gAMA")]
                    self.assertEqual(sorted(kind for kind, _ in kept), sorted(kind for kind, _ in chunks))
                    os.remove(output)
                else:
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(f"{source}: {refusal}", result.stderr)
                    self.assertFalse(os.path.exists(output))
                os.remove(source)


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


def filtered_column(data):
    """The first column of a PNG held in bytes."""
    with tempfile.NamedTemporaryFile(suffix=".png") as file:
        file.write(data)
        file.flush()
        _, _, channels, rows = png_tool.read(file.name)
    return channels, [row[0] for row in rows]


FILTERED = (3, [(v, v, v) for v in TEN_ROWS_FILTERED])


class SpecialOutputs(Folder):
    """An output that exists and is no regular file is written into, never
    renamed over; a link replaces the file it leads to and stays a link."""

    def drain(self, path):
        """Reads a FIFO to its end in the background; the bytes it gave."""
        got = []
        def read():
            with open(path, "rb") as file:
                got.append(file.read())

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        self.addCleanup(self.release, path, reader)
        return reader, got

    @staticmethod
    def release(path, reader):
        """Ends a reader still waiting, when nothing ever wrote to its FIFO."""
        if reader.is_alive():
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            reader.join(10)

    def test_a_fifo_is_written_into_and_stays_a_fifo(self):
        source = self.fixture("in.png", GOOD)
        fifo = self.path("frames.fifo")
        os.mkfifo(fifo)
        reader, got = self.drain(fifo)
        result = run("render", source, "-o", fifo)
        reader.join(10)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(filtered_column(got[0]), FILTERED)
        self.assertEqual(sorted(os.listdir(self.folder)), ["frames.fifo", "in.png"])

    def test_a_character_device_is_written_into_and_stays_a_device(self):
        source = self.fixture("in.png", GOOD)
        null = self.path("null")
        try:
            os.mknod(null, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # what /dev/null is
        except PermissionError:
            self.skipTest("cannot make a device here")
        # A device of our own, the same as /dev/null: a host that replaces
        # it would, run as root, replace the machine's /dev/null too.
        before = os.lstat(null)
        result = run("render", source, "-o", null)
        self.assertEqual(result.returncode, 0, result.stderr)
        after = os.lstat(null)
        self.assertTrue(stat.S_ISCHR(after.st_mode))
        self.assertEqual((after.st_ino, after.st_rdev), (before.st_ino, before.st_rdev))
        self.assertEqual(sorted(os.listdir(self.folder)), ["in.png", "null"])

    def test_a_link_replaces_the_file_it_leads_to_and_stays(self):
        source = self.fixture("in.png", GOOD)
        os.mkdir(self.path("real"))
        target = self.fixture(os.path.join("real", "out.png"), b"old contents")
        cases = [("absolute.png", target), ("relative.png", os.path.join("real", "out.png")),
                 ("chained.png", "absolute.png")]
        for link, leads_to in cases:
            with self.subTest(link):
                os.symlink(leads_to, self.path(link))
                result = run("render", source, "-o", self.path(link))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(os.readlink(self.path(link)), leads_to)
                with open(target, "rb") as file:
                    self.assertEqual(filtered_column(file.read()), FILTERED)
                self.assertEqual(os.listdir(self.path("real")), ["out.png"])

    def test_a_link_to_nothing_yet_makes_the_file_it_names(self):
        source = self.fixture("in.png", GOOD)
        os.symlink("made.png", self.path("link.png"))
        result = run("render", source, "-o", self.path("link.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.islink(self.path("link.png")))
        self.assertFiltered(self.path("made.png"))

    def test_a_link_in_a_loop_is_refused_and_stays(self):
        first, second = self.fixture("a.png", GOOD), self.fixture("b.png", GOOD)
        os.symlink("loop-b", self.path("loop-a"))
        os.symlink("loop-a", self.path("loop-b"))
        loop = self.path("loop-a")
        refusal = f"{loop}: cannot create: its symbolic links lead round in a loop"
        cases = [  # the command's words, its exit status, what it says
            (["render", first, "-o", loop], 1, f"{first}: {refusal}"),
            (["demo", "-o", loop], 1, refusal),
            (["panel", loop, "--steps", "6"], 1, f"{loop}: cannot read: Too many levels of symbolic links"),
            (["render", first, second, "-o", loop], 100,
             f"cannot make the output folder {loop}: its symbolic links lead round in a loop"),
        ]
        for words, status, message in cases:
            with self.subTest(words[0], status=status):
                result = run(*words)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual((os.readlink(self.path("loop-a")), os.readlink(self.path("loop-b"))),
                                 ("loop-b", "loop-a"))
                self.assertEqual(sorted(os.listdir(self.folder)), ["a.png", "b.png", "loop-a", "loop-b"])

    def test_several_inputs_into_an_existing_file_say_a_folder_is_needed(self):
        first, second = self.fixture("a.png", GOOD), self.fixture("b.png", GOOD)
        taken = self.fixture("taken.png", b"not to be touched")
        for words in ([first, second], [first, "--shard", "1/2"]):
            with self.subTest(words):
                result = run("render", *words, "-o", taken)
                self.assertEqual(result.returncode, 100, result.stderr)
                self.assertIn(f"{taken} is not a folder: several inputs (or a shard) are written into a folder",
                              result.stderr)
                with open(taken, "rb") as file:
                    self.assertEqual(file.read(), b"not to be touched")

    def test_a_replaced_file_keeps_its_mode(self):
        source = self.fixture("in.png", GOOD)
        os.mkdir(self.path("real"))
        cases = [  # the file, the command that replaces it, the link that leads to it, if any
            ("out.png", ["render", source, "-o", self.path("out.png")], None),
            ("demo.png", ["demo", "-o", self.path("demo.png")], None),
            ("scene.settings", ["panel", self.path("scene.settings"), "--steps", "6"], None),
            ("real/linked.png", ["render", source, "-o", self.path("link.png")], "link.png"),
        ]
        for name, words, link in cases:
            for mode in (0o600, 0o640, 0o755):
                with self.subTest(name, mode=oct(mode)):
                    target = self.fixture(name, b"old contents")
                    os.chmod(target, mode)
                    if link and not os.path.islink(self.path(link)):
                        os.symlink(target, self.path(link))
                    result = run(*words)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    after = os.stat(target)
                    self.assertEqual(stat.S_IMODE(after.st_mode), mode)
                    with open(target, "rb") as file:
                        self.assertNotEqual(file.read(), b"old contents")

    def test_standard_input_and_output(self):
        source = self.fixture("in.png", GOOD)
        cases = [
            (["render", source, "-o", "-"], None),
            (["render", "-", "-o", "-"], GOOD),
            (["render", "-", "-o", self.path("out.png")], GOOD),
        ]
        for args, given in cases:
            with self.subTest(args):
                result = subprocess.run([STRIPEHOST, *args], input=given,
                                        stdin=None if given is not None else subprocess.DEVNULL,
                                        capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                if args[-1] == "-":
                    self.assertEqual(filtered_column(result.stdout), FILTERED)
                    self.assertIn(b"rendered 1 of 1 frames", result.stderr)  # the report stays out of the frame
                else:
                    self.assertFiltered(args[-1])
        self.assertEqual(sorted(os.listdir(self.folder)), ["in.png", "out.png"])

    def test_standard_streams_misused_are_usage_errors(self):
        source = self.fixture("in.png", GOOD)
        cases = [
            (["render", source, source, "-o", "-"], "-o - writes one frame to standard output"),
            (["render", "-", "-", "-o", self.path("out.png")], "standard input (-) can be read only once"),
            (["render", "-", "-o", self.path("out") + "/"], "standard input (-) has no name"),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
        self.assertEqual(os.listdir(self.folder), ["in.png"])


def temporaries(folder):
    return [name for name in os.listdir(folder) if re.match(r"\..*\.tmp-", name)]


class Interruptions(Folder):
    """SIGINT or SIGTERM in a wide batch: the process ends by that signal
    and no temporary is left, however the workers stood."""

    RUNS = 20

    def test_interrupted_batches_leave_no_temporary(self):
        # Enough work that no run ends before its signal: noise compresses slowly at level 9.
        noise = png_tool.encode(128, 128, [random.Random(y).randbytes(384) for y in range(128)])
        inputs = [self.fixture(f"f{i:03}.png", noise) for i in range(600)]
        chance = random.Random(14)
        for run_number in range(self.RUNS):
            ending = (signal.SIGINT, signal.SIGTERM)[run_number % 2]
            with self.subTest(run=run_number, signal=ending.name):
                out = self.path(f"out{run_number}")
                render = started.start(self, [STRIPEHOST, "render", *inputs, "-o", out, "-j", "64", "--no-sync",
                                              "--compression-level", "9"],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.monotonic() + 60
                while not (os.path.isdir(out) and os.listdir(out)) and render.poll() is None:
                    self.assertLess(time.monotonic(), deadline, "nothing was ever written")
                    time.sleep(0.001)
                time.sleep(chance.uniform(0, 0.02))  # a different moment of the batch each run
                render.send_signal(ending)
                self.assertEqual(render.wait(timeout=60), -ending)
                self.assertEqual(temporaries(out), [])
                for name in os.listdir(out):
                    self.assertEqual(png_tool.read(os.path.join(out, name))[:2], (128, 128), name)


class Options(Folder):
    """Numbers are decimal; a value out of range names its range in plain
    figures; a usage error exits 2 in every command."""

    def test_whole_numbers_are_decimal(self):
        source = self.fixture("in.png", GOOD)
        for given, meant in [("010", "10"), ("08", "8"), ("+3", "3")]:
            with self.subTest(given):
                outputs = []
                for steps in (given, meant):
                    target = self.path(f"steps-{steps}.png")
                    result = run("render", source, "-o", target, "--steps", steps, "--thickness", "2")
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with open(target, "rb") as file:
                        outputs.append(file.read())
                self.assertEqual(outputs[0], outputs[1])

    def test_numbers_refused_with_plain_words(self):
        source = self.fixture("in.png", GOOD)
        out = self.path("out.png")
        cases = [
            (["render", source, "-o", out, "--max-pixels", "0"], "--max-pixels: 0 is out of range (1 to 9223372036854775807)"),
            (["render", source, "-o", out, "--jobs", "0"], "--jobs: 0 is out of range (1 to 256)"),
            (["render", source, "-o", out, "--jobs", "0x10"], "--jobs: not a whole number: 0x10"),
            (["render", source, "-o", out, "--compression-level", "10"], "--compression-level: 10 is out of range (0 to 9)"),
            (["render", source, "-o", out, "--steps", "99999999999"],
             "--steps: 99999999999 is out of range (-2147483648 to 2147483647)"),
            (["render", source, "-o", out, "--darkness", "nan"], "--darkness: not a finite number: nan"),
            (["check", "--timeout", "nan"], "--timeout: not a finite number: nan"),
            (["check", "--timeout", "0"], "--timeout: 0 is out of range (0.001 to 86400)"),
            (["render", source, "-o", out, "--max-memory", "0"],
             "--max-memory: 0 leaves no room for a frame: give a size above 0, such as 512MB or 2GB"),
            (["render", source, "-o", out, "--shard", "0/3"], "--shard takes K/N"),
            (["render", source, "-o", out, "--shard", "4/3"], "--shard takes K/N"),
        ]
        for args, message in cases:
            with self.subTest(args[-2:]):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertLess(len(result.stderr), 300, "a message of plain figures")
        self.assertEqual(os.listdir(self.folder), ["in.png"])

    def test_usage_errors_exit_2_in_every_command(self):
        source = self.fixture("in.png", GOOD)
        for command in (["demo"], ["render", source, "-o", self.path("out.png")], ["panel", self.path("s")], ["info"],
                        ["check"]):
            with self.subTest(command[0]):
                result = run(*command, "--no-such-option")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("--no-such-option", result.stderr)
        self.assertEqual(os.listdir(self.folder), ["in.png"])


class OutputErrors(Folder):
    def test_a_failed_write_to_standard_output_fails(self):
        for args in (["info"], ["check", "--json", "--only", "instance-defaults"], ["check", "--list"]):
            with self.subTest(args), open("/dev/full", "w") as full:
                result = run(*args, stdout=full)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("cannot write standard output: No space left on device", result.stderr)

    def test_messages_say_what_is_wrong_without_temporary_names(self):
        source = self.fixture("in.png", GOOD)
        os.mkdir(self.path("folder"))
        cases = [
            (["render", source, "-o", self.path("nodir", "out.png")], 1,
             f"{source}: {self.path('nodir', 'out.png')}: cannot create: the folder {self.path('nodir')} does not exist"),
            (["render", source, "-o", ""], 2, "-o names no file"),
            (["demo", "-o", ""], 2, "-o names no file"),
            (["demo", "-o", self.path("folder")], 2, f"{self.path('folder')} is a folder: give the name of the PNG file"),
            (["panel", self.path("nodir", "s.settings"), "--steps", "6"], 1,
             f"{self.path('nodir', 's.settings')}: cannot be saved: cannot create: the folder {self.path('nodir')} does not exist"),
        ]
        for args, code, message in cases:
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn(".tmp-", result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["folder", "in.png"])


NO_BANDS = "stripehost render: these settings draw no bands: "
HALVED = ("stripewash warning: Thickness exceeded or equalled step size.\n"
          "    Thickness Value adjusted to half step size.\n")


def without_summary(said):
    """What render said before its closing summary, which must end it."""
    summary = re.search(r"rendered \d+ of \d+ frames in [0-9.]+ s, [0-9.]+ frames/s\n\Z", said)
    assert summary, said
    return said[:summary.start()]


class SettingsThatDrawNothing(Folder):
    def test_said_once_after_the_modules_own_messages(self):
        source = self.fixture("in.png", GOOD)
        empty = self.fixture("empty.settings", b"")
        cases = [
            (["--settings", empty], "", "the line steps are 0 (a band needs steps of 1 or more)"),
            (["--thickness", "0"], "", "the line thickness is 0 (a band needs at least 1 row)"),
            (["--steps", "1"], HALVED, "the line thickness is 0 (a band needs at least 1 row)"),
            (["--steps", "-4", "--thickness", "-9"], "",
             "the line steps are -4 (a band needs steps of 1 or more) and the line thickness is -9 (a band needs at least 1 row)"),
        ]
        for options, module_says, why in cases:
            with self.subTest(options):
                result = run("render", source, "-o", self.path("out.png"), *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(without_summary(result.stderr), module_says + NO_BANDS + why + "\n")
        result = run("render", source, "-o", self.path("out.png"), "--steps", "2")
        self.assertEqual(without_summary(result.stderr), "")  # bands drawn: nothing said


class Durability(Folder):
    """A replaced file is flushed to disk, renamed, and its folder flushed,
    in that order; --no-sync skips the flushes."""

    def calls(self, *args):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        traced = subprocess.run(["strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                                 "-o", self.path("trace"), STRIPEHOST, *args], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=120, env=self.untraced_leak_check())
        self.assertEqual(traced.returncode, 0, traced.stderr)
        with open(self.path("trace")) as file:
            lines = file.read().splitlines()
        os.remove(self.path("trace"))
        return [re.sub(r"^\d+\s+", "", line).split("(")[0] for line in lines if "= 0" in line]

    @staticmethod
    def untraced_leak_check():
        """A sanitized build's leak check cannot run under strace."""
        asan = os.environ.get("ASAN_OPTIONS", "")
        return dict(os.environ, ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")

    def test_output_and_settings_files(self):
        source = self.fixture("in.png", GOOD)
        cases = [
            (["render", source, "-o", self.path("out.png")], ["fsync", "rename", "fsync"]),
            (["render", source, "-o", self.path("out.png"), "--no-sync"], ["rename"]),
            (["panel", self.path("s.settings"), "--steps", "6"], ["fsync", "rename", "fsync"]),
            (["panel", self.path("s.settings"), "--steps", "6", "--no-sync"], ["rename"]),
            (["demo", "-o", self.path("demo.png")], ["fsync", "rename", "fsync"]),
        ]
        for args, expected in cases:
            with self.subTest(args):
                self.assertEqual(self.calls(*args), expected)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
