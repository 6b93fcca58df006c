"""stripehost end to end: runs the built program on small PNG fixtures and
checks what it writes, says and leaves behind."""
import argparse
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_case  # noqa: E402
import png_tool  # noqa: E402
import started  # noqa: E402

STRIPEHOST = None
MODULE = None  # the module file beside stripehost, which it loads by default
ODD_MODULES = []
TWO_PASS_MODULE = None
BROKEN_MODULES = {}  # by name: modules that misbehave in process

TEN_ROWS = [100, 110, 120, 130, 140, 150, 160, 170, 180, 190]
TEN_ROWS_DEFAULTS = [75, 115, 120, 115, 105, 152, 160, 152, 135, 190]


def run(*args, cwd=None):
    return subprocess.run([STRIPEHOST, *args], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=120)


class Folder(folder_case.Folder):
    def fixture(self, name, data):
        with open(self.path(name), "wb") as file:
            file.write(data)
        return self.path(name)

    def assertOnlyFiles(self, folder, names):
        self.assertEqual(sorted(os.listdir(folder)), sorted(names))


class StartedProcesses(unittest.TestCase):
    """A case that fails before it stops what it started leaves nothing
    running: started.start() ends the process and its children."""

    def test_a_case_failing_early_ends_what_it_started(self):
        pids = []

        class FailsEarly(unittest.TestCase):
            def test_it(self):
                shell = started.start(self, ["sh", "-c", "sleep 300 & echo $!; wait"], stdout=subprocess.PIPE,
                                      text=True)
                pids.extend([shell.pid, int(shell.stdout.readline())])
                self.fail("before it ended what it started")

        with open(os.devnull, "w") as quiet:
            outcome = unittest.TextTestRunner(stream=quiet).run(FailsEarly("test_it"))
        self.assertEqual(len(outcome.failures), 1)
        for pid in pids:
            deadline = time.monotonic() + 10
            while alive(pid):
                self.assertLess(time.monotonic(), deadline, f"process {pid} still runs")
                time.sleep(0.01)


def alive(pid):
    """Running, not a zombie waiting to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class Demo(Folder):
    def test_writes_before_and_after_differing_on_the_filtered_rows(self):
        result = run("demo", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        written = self.path("stripewash-demo.png")
        self.assertIn(written, result.stdout)
        width, height, channels, rows = png_tool.read(written)
        self.assertEqual((width, height, channels), (2560, 720, 3))
        changed = [y for y, row in enumerate(rows) if row[:1280] != row[1280:]]
        # Default settings: a band on every fourth row, softened rows on both
        # sides; the rows under the last band and above the next (past the
        # frame) stay plain.
        expected = [y for y in range(720) if y % 4 != 2 and y not in (717, 719)]
        self.assertEqual(changed, expected)
        self.assertOnlyFiles(self.folder, ["stripewash-demo.png"])


class DefaultJobs(unittest.TestCase):
    def test_jobs_are_the_cores_it_may_run_on(self):
        """Under taskset or a cpuset, the default -j of render and of stream
        counts the cores allowed, not the machine's, as --help shows."""
        allowed = sorted(os.sched_getaffinity(0))
        for command in ("render", "stream"):
            for cores in {1, min(2, len(allowed)), len(allowed)}:
                with self.subTest(command=command, cores=cores):
                    result = subprocess.run([STRIPEHOST, command, "--help"], capture_output=True, timeout=60,
                                            preexec_fn=lambda: os.sched_setaffinity(0, allowed[:cores]))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertRegex(result.stdout.decode(), rf"-j,--jobs [^\n]*={cores}\s")


class Render(Folder):
    def render_column(self, values, *options):
        source = self.fixture("column.png", png_tool.grey_column(values))
        result = run("render", source, "-o", self.path("out.png"), *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        _, _, _, rows = png_tool.read(self.path("out.png"))
        return [row[0] for row in rows]

    def test_ten_rows_with_default_settings(self):
        self.assertEqual(self.render_column(TEN_ROWS), [(v, v, v) for v in TEN_ROWS_DEFAULTS])

    def test_summary_names_frames_seconds_and_rate(self):
        source = self.fixture("column.png", png_tool.grey_column(TEN_ROWS))
        result = run("render", source, "-o", self.path("out.png"), "--timings")
        # About the run, not its output: on standard error, standard output kept free.
        self.assertEqual(result.stdout, "")
        self.assertRegex(result.stderr, r"rendered 1 of 1 frames in [0-9.]+ s, [0-9.]+ frames/s\n")
        self.assertRegex(result.stderr, r"timings: decode [0-9.]+ s, process [0-9.]+ s, encode [0-9.]+ s")

    def test_quiet_leaves_errors_only(self):
        grey = self.fixture("grey.png", png_tool.encode(1, 10, [bytes([v]) for v in TEN_ROWS], colour_type=0))
        # Converted (a note), drawing no bands (a note), and the summary: none said.
        result = run("render", grey, "-o", self.path("out.png"), "--thickness", "0", "-q")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        result = run("render", grey, self.path("none.png"), "-o", self.path("out"), "--quiet")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, f"stripehost render: {self.path('none.png')}: cannot read: No such file or "
                                        "directory\n")

    def test_alpha_passes_through_untouched(self):
        alphas = [0, 17, 128, 255, 1, 99, 200, 254, 3, 77]
        rows = [bytes([v, v, v, a]) for v, a in zip(TEN_ROWS, alphas)]
        source = self.fixture("alpha.png", png_tool.encode(1, 10, rows, colour_type=6))
        result = run("render", source, "-o", self.path("out.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        _, _, channels, out = png_tool.read(self.path("out.png"))
        self.assertEqual(channels, 4)
        self.assertEqual([row[0] for row in out], [(v, v, v, a) for v, a in zip(TEN_ROWS_DEFAULTS, alphas)])

    def test_other_pixel_formats_become_8_bit_rgb(self):
        palette = [(v, v, v) for v in TEN_ROWS]
        cases = {
            "8-bit grey": dict(rows=[bytes([v]) for v in TEN_ROWS], colour_type=0),
            # v * 257 is v exactly in 8 bits
            "16-bit RGB": dict(rows=[bytes([v, v] * 3) for v in TEN_ROWS], bit_depth=16),
            "8-bit palette": dict(rows=[bytes([i]) for i in range(10)], colour_type=3, palette=palette),
        }
        for kind, case in cases.items():
            with self.subTest(kind):
                source = self.fixture("in.png", png_tool.encode(1, 10, **case))
                result = run("render", source, "-o", self.path("out.png"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"is {kind}; frames like it are converted to 8-bit RGB", result.stderr)
                _, _, channels, out = png_tool.read(self.path("out.png"))
                self.assertEqual((channels, [row[0] for row in out]), (3, [(v, v, v) for v in TEN_ROWS_DEFAULTS]))

    def test_palette_transparency_becomes_alpha(self):
        palette = [(v, v, v) for v in TEN_ROWS]
        source = self.fixture("in.png", png_tool.encode(1, 10, [bytes([i]) for i in range(10)], colour_type=3,
                                                        palette=palette, trns=[0, 50]))
        self.assertEqual(run("render", source, "-o", self.path("out.png")).returncode, 0)
        _, _, channels, out = png_tool.read(self.path("out.png"))
        self.assertEqual([row[0][3] for row in out], [0, 50] + [255] * 8)

    def test_a_sequence_into_a_folder_says_each_conversion_once(self):
        names = [f"frame{i}.png" for i in range(6)]
        for name in names:
            self.fixture(name, png_tool.encode(1, 10, [bytes([v]) for v in TEN_ROWS], colour_type=0))
        result = run("render", *[self.path(n) for n in names], "-o", self.path("out"), "-j", "3")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.count("converted to 8-bit RGB"), 1, result.stderr)
        self.assertIn("rendered 6 of 6 frames", result.stderr)
        self.assertOnlyFiles(self.path("out"), names)
        for name in names:
            _, _, _, out = png_tool.read(os.path.join(self.path("out"), name))
            self.assertEqual([row[0] for row in out], [(v, v, v) for v in TEN_ROWS_DEFAULTS])

    def test_one_input_into_a_folder(self):
        source = self.fixture("column.png", png_tool.grey_column(TEN_ROWS))
        self.assertEqual(run("render", source, "-o", self.path("new") + "/").returncode, 0)
        self.assertOnlyFiles(self.path("new"), ["column.png"])
        self.assertEqual(run("render", source, "-o", self.path("new")).returncode, 0)  # an existing folder
        self.assertOnlyFiles(self.path("new"), ["column.png"])

    def test_compression_level_changes_size_not_pixels(self):
        rows = [bytes((x * y) & 0xFF for x in range(192)) for y in range(64)]
        source = self.fixture("in.png", png_tool.encode(64, 64, rows))
        outputs = {}
        for level in ("0", "9"):
            target = self.path(f"out{level}.png")
            self.assertEqual(run("render", source, "-o", target, "--compression-level", level).returncode, 0)
            outputs[level] = (os.path.getsize(target), png_tool.read(target))
        self.assertGreater(outputs["0"][0], outputs["9"][0])
        self.assertEqual(outputs["0"][1], outputs["9"][1])

    def test_compression_level_0_stores_every_block(self):
        """Level 0 is deflate's stored blocks: the image data is at least the
        filtered rows' size, in one piece or several, however well they
        would compress."""
        width, height = 300, 200
        source = self.fixture("flat.png", png_tool.encode(width, height, [bytes(3 * width)] * height))
        raw = height * (1 + 3 * width)  # a filter byte and three samples a pixel, each row
        for threads in ("1", "4"):
            with self.subTest(encode_threads=threads):
                target = self.path(f"stored{threads}.png")
                result = run("render", source, "-o", target, "--compression-level", "0", "--encode-threads", threads)
                self.assertEqual(result.returncode, 0, result.stderr)
                data = b"".join(body for kind, body in png_tool.chunks(target) if kind == b"IDAT")
                self.assertGreaterEqual(len(data), raw)
                kinds, stored, at = [], 0, 2  # past the zlib header
                while True:
                    final, kind = data[at] & 1, (data[at] >> 1) & 3
                    kinds.append(kind)
                    if kind != 0:
                        break
                    (length,) = struct.unpack("<H", data[at + 1:at + 3])
                    stored += length
                    at += 5 + length
                    if final:
                        break
                self.assertEqual(set(kinds), {0}, "block types other than stored")
                self.assertEqual(stored, raw)
                self.assertEqual(len(data), at + 4)  # then the Adler-32 alone


# Settings under which the filter stores every value as it comes.
UNCHANGED = ("--soften", "none", "--darkness", "0")


def magick_pixels(path, channels):
    """The image's samples as ImageMagick (through libpng) decodes them."""
    layout = "rgba" if channels == 4 else "rgb"
    return subprocess.run(["convert", path, "-depth", "8", f"{layout}:-"], capture_output=True, check=True,
                          timeout=120).stdout


def meaning(kind, body):
    """A kept chunk's content with its compressed parts decompressed."""
    if kind in (b"zTXt", b"iCCP"):
        name, rest = body.split(b"\0", 1)
        return kind, name, rest[:1], zlib.decompress(rest[1:])
    if kind == b"iTXt":
        keyword, rest = body.split(b"\0", 1)
        flag, method, rest = rest[0], rest[1], rest[2:]
        language, translated, text = rest.split(b"\0", 2)
        return kind, keyword, flag, method, language, translated, zlib.decompress(text) if flag else text
    return kind, body


class PngOutput(Folder):
    def render(self, source, target, *options):
        result = run("render", source, "-o", target, *UNCHANGED, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_a_frame_in_pieces_decodes_as_in_one_piece(self):
        # Large enough for several pieces of compressed rows.
        width, height = 1024, 768
        for channels, colour_type in ((3, 2), (4, 6)):
            rows = [bytes(((x * 5 + y * 3) ^ (x * y >> 6)) & 0xFF for x in range(width * channels))
                    for y in range(height)]
            source = self.fixture("in.png", png_tool.encode(width, height, rows, colour_type=colour_type))
            samples = b"".join(rows)
            for level in ("0", "1", "3", "6"):
                written = {}
                for threads in ("1", "4"):
                    with self.subTest(channels=channels, level=level, threads=threads):
                        target = self.path(f"out{threads}.png")
                        self.render(source, target, "--compression-level", level, "--encode-threads", threads)
                        with open(target, "rb") as file:
                            written[threads] = file.read()
                        idat = b"".join(body for kind, body in png_tool.chunks(target) if kind == b"IDAT")
                        self.assertEqual(zlib.decompress(idat)[:1], b"\1")  # and the joined checksum holds
                        self.assertEqual(magick_pixels(target, channels), samples)
                        # and libspng reads it back
                        self.render(target, self.path("again.png"))
                        self.assertEqual(magick_pixels(self.path("again.png"), channels), samples)
                self.assertNotEqual(written["1"], written["4"], "the frame was not compressed in pieces")

    def test_every_kept_chunk_survives(self):
        profile = bytes(range(256)) * 12
        common = [
            (b"pHYs", struct.pack(">IIB", 2835, 2834, 1)),
            (b"tEXt", b"Title\0A frame"),
            (b"zTXt", b"Comment\0\0" + zlib.compress(b"long words " * 60)),
            (b"iTXt", b"Author\0\0\0de\0Autor\0J\xc3\xbcrgen"),
            (b"iTXt", b"Description\0\1\0fr\0Description\0" + zlib.compress("Bandes sombres".encode())),
            (b"tIME", struct.pack(">HBBBBB", 2026, 12, 18, 17, 30, 5)),
        ]
        cases = {
            "ICC profile": [(b"gAMA", struct.pack(">I", 45455)),
                            (b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
                            (b"iCCP", b"test profile\0\0" + zlib.compress(profile))],
            "sRGB": [(b"sRGB", b"\1"), (b"gAMA", struct.pack(">I", 45455))],
        }
        after = [(b"tEXt", b"Software\0after the image data")]
        for name, colour in cases.items():
            with self.subTest(name):
                kept = colour + common
                source = self.fixture("in.png", png_tool.encode(1, 10, [bytes([v] * 3) for v in TEN_ROWS],
                                                                before=kept, after=after))
                self.render(source, self.path("out.png"))
                found = [(kind, body) for kind, body in png_tool.chunks(self.path("out.png"))
                         if kind not in (b"IHDR", b"IDAT", b"IEND")]
                self.assertEqual(sorted(meaning(*c) for c in found), sorted(meaning(*c) for c in kept + after))
                self.assertEqual(magick_pixels(self.path("out.png"), 3), bytes(v for v in TEN_ROWS for _ in range(3)))

    def test_16_bit_samples_are_rounded(self):
        # Around the values where rounding and dropping the low byte part.
        values = [0, 1, 128, 129, 32767, 32768, 65280, 65406, 65407, 65535]
        rounded = [0, 0, 0, 1, 127, 128, 254, 254, 255, 255]
        cases = {
            "16-bit RGBA": (6, lambda v, a: struct.pack(">4H", v, v, v, a)),
            "16-bit grey": (0, lambda v, a: struct.pack(">H", v)),
        }
        for kind, (colour_type, pixel) in cases.items():
            with self.subTest(kind):
                row = b"".join(pixel(v, a) for v, a in zip(values, reversed(values)))
                source = self.fixture("in.png", png_tool.encode(len(values), 1, [row], colour_type, bit_depth=16))
                result = self.render(source, self.path("out.png"))
                self.assertIn(f"is {kind}; frames like it are converted to 8-bit RGB", result.stderr)
                _, _, channels, rows = png_tool.read(self.path("out.png"))
                if channels == 4:
                    self.assertEqual(rows[0], [(r, r, r, a) for r, a in zip(rounded, reversed(rounded))])
                else:
                    self.assertEqual(rows[0], [(r, r, r) for r in rounded])

    def test_a_transparent_colour_becomes_alpha_and_is_said(self):
        cases = {
            "8-bit RGB with a transparent colour": dict(rows=[bytes([v] * 3) for v in TEN_ROWS],
                                                        trns=struct.pack(">3H", 120, 120, 120)),
            "8-bit grey with a transparent colour": dict(rows=[bytes([v]) for v in TEN_ROWS], colour_type=0,
                                                         trns=struct.pack(">H", 120)),
        }
        for kind, case in cases.items():
            with self.subTest(kind):
                source = self.fixture("in.png", png_tool.encode(1, 10, **case))
                result = run("render", source, "-o", self.path("out.png"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"is {kind}; frames like it are converted to 8-bit RGB with alpha", result.stderr)
                _, _, channels, rows = png_tool.read(self.path("out.png"))
                self.assertEqual(channels, 4)
                self.assertEqual([row[0] for row in rows],
                                 [(f, f, f, 0 if v == 120 else 255) for v, f in zip(TEN_ROWS, TEN_ROWS_DEFAULTS)])

    def test_an_interlaced_input_is_written_plain_with_the_same_pixels(self):
        width, height = 37, 23
        rows = [bytes((x * 11 + y * 7 + c * 50) & 0xFF for x in range(width) for c in range(3)) for y in range(height)]
        plain = self.fixture("plain.png", png_tool.encode(width, height, rows))
        interlaced = self.path("interlaced.png")
        subprocess.run(["convert", plain, "-interlace", "PNG", interlaced], check=True, timeout=60)
        self.assertEqual(png_tool.chunks(interlaced)[0][1][12], 1, "ImageMagick did not interlace")
        for source, target in ((plain, "from-plain.png"), (interlaced, "from-interlaced.png")):
            self.assertEqual(run("render", source, "-o", self.path(target)).returncode, 0)
        self.assertEqual(png_tool.chunks(self.path("from-interlaced.png"))[0][1][12], 0)
        self.assertEqual(png_tool.read(self.path("from-interlaced.png")), png_tool.read(self.path("from-plain.png")))


class KeptFrameMemory(Folder):
    """Each worker keeps its frame memory and its encoder from frame to frame,
    and compresses pieces of rows while the module is still storing later
    ones: no frame may show anything of the one before it, nor of a row the
    module stored again."""

    # name, width, height, channels: the same size again with alpha and
    # without, smaller, larger, smaller again; the large ones compressed in
    # several pieces.
    FRAMES = [("a.png", 1400, 1000, 3), ("b.png", 1400, 1000, 4), ("c.png", 300, 200, 4), ("d.png", 1600, 1000, 4),
              ("e.png", 1600, 1000, 3), ("f.png", 64, 48, 3), ("g.png", 1200, 900, 4)]

    def noise_frames(self):
        rng = random.Random(5)
        sources = []
        for name, width, height, channels in self.FRAMES:
            rows = [rng.randbytes(width * channels) for _ in range(height)]
            data = png_tool.encode(width, height, rows, colour_type=2 if channels == 3 else 6)
            sources.append(self.fixture(name, data))
        return sources

    def test_a_batch_of_mixed_frames_equals_each_frame_alone(self):
        sources = self.noise_frames()
        threads = ["--encode-threads", "4", "--no-sync"]
        for source in sources:
            result = run("render", source, "-o", self.path("alone-" + os.path.basename(source)), *threads)
            self.assertEqual(result.returncode, 0, result.stderr)
        cases = [  # -j, --max-memory: one worker for all, several, several taking turns
            ("1", None), ("4", None), ("3", "70MB")]
        for jobs, memory in cases:
            with self.subTest(jobs=jobs, memory=memory):
                out = self.path(f"out-{jobs}")
                limit = ["--max-memory", memory] if memory else []
                result = run("render", *sources, "-o", out, "-j", jobs, *threads, *limit)
                self.assertEqual(result.returncode, 0, result.stderr)
                for name, *_ in self.FRAMES:
                    with open(os.path.join(out, name), "rb") as made, open(self.path("alone-" + name), "rb") as alone:
                        self.assertTrue(made.read() == alone.read(), f"{name} differs from its render alone")

    def test_rows_stored_again_are_written_as_stored_last(self):
        # One colour a row, so the image data is known without a PNG reader:
        # each row filtered by its left neighbour is its colour, then zeros.
        cases = [  # width, height, encode threads
            (1000, 900, "2"),  # two pieces of rows, one a thread
            (2000, 1800, "3"),  # ten pieces, more than a thread each
        ]
        for width, height, threads in cases:
            with self.subTest(width=width, height=height, threads=threads):
                colours = [bytes([y % 251, (y * 7) % 256, 255 - y % 256]) for y in range(height)]
                source = self.fixture("in.png", png_tool.encode(width, height, [c * width for c in colours]))
                result = run("render", "--module", TWO_PASS_MODULE, source, "-o", self.path("out.png"),
                             "--encode-threads", threads)
                self.assertEqual(result.returncode, 0, result.stderr)
                data = b"".join(body for kind, body in png_tool.chunks(self.path("out.png")) if kind == b"IDAT")
                expected = b"".join(b"\x01" + c + bytes(3 * (width - 1)) for c in colours)
                self.assertTrue(zlib.decompress(data) == expected, "the output is not the rows stored last")

    def test_rows_are_written_less_their_left_neighbour(self):
        # The module gives back its input, so the image data is the input's
        # rows filtered by their left neighbour: widths on both sides of the
        # sixteen pixels filtered at once.
        rng = random.Random(11)
        for width in (1, 15, 16, 17, 31, 33, 50):
            for channels in (3, 4):
                with self.subTest(width=width, channels=channels):
                    rows = [rng.randbytes(width * channels) for _ in range(3)]
                    colour_type = 2 if channels == 3 else 6
                    source = self.fixture("in.png", png_tool.encode(width, 3, rows, colour_type=colour_type))
                    result = run("render", "--module", TWO_PASS_MODULE, source, "-o", self.path("out.png"))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    data = b"".join(body for kind, body in png_tool.chunks(self.path("out.png")) if kind == b"IDAT")
                    left = [bytes(channels) + row[:-channels] for row in rows]
                    expected = b"".join(b"\x01" + bytes((a - b) % 256 for a, b in zip(row, before))
                                        for row, before in zip(rows, left))
                    self.assertEqual(zlib.decompress(data), expected)


class RenderRefusals(Folder):
    """Bad inputs give an error naming the file, leave nothing behind, and
    the rest of the batch goes on; the exit code counts the failures."""

    def test_bad_inputs_in_a_batch(self):
        good = png_tool.grey_column(TEN_ROWS)
        huge = png_tool.encode(1, 1, [b"\0\0\0"])
        huge = huge[:16] + (100000).to_bytes(4, "big") * 2 + huge[24:]  # IHDR claims 100000 x 100000
        import zlib
        huge = huge[:29] + zlib.crc32(huge[12:29]).to_bytes(4, "big") + huge[33:]
        cases = {
            "truncated.png": (good[:len(good) - 20], "not a readable PNG"),
            "text.png": (b"just some words\n", "not a PNG file"),
            "empty.png": (b"", "not a readable PNG"),
            "huge.png": (huge, "image of 100000 x 100000 pixels is above the limit of 268435456 pixels"),
        }
        for name, (data, _) in cases.items():
            self.fixture(name, data)
        self.fixture("good.png", good)
        inputs = [self.path(n) for n in ["good.png", *cases, "missing.png"]]
        result = run("render", *inputs, "-o", self.path("out"))
        self.assertEqual(result.returncode, len(cases) + 1, result.stderr)
        for name, (_, message) in cases.items():
            self.assertIn(f"{self.path(name)}: {message}", result.stderr)
        self.assertIn(f"{self.path('missing.png')}: cannot read: No such file or directory", result.stderr)
        self.assertIn("rendered 1 of 6 frames", result.stderr)
        self.assertOnlyFiles(self.path("out"), ["good.png"])

    def test_max_pixels(self):
        source = self.fixture("in.png", png_tool.grey_column(TEN_ROWS))
        result = run("render", source, "-o", self.path("out.png"), "--max-pixels", "9")
        self.assertEqual(result.returncode, 1)
        self.assertIn("image of 1 x 10 pixels is above the limit of 9 pixels (--max-pixels)", result.stderr)
        self.assertOnlyFiles(self.folder, ["in.png"])
        self.assertEqual(run("render", source, "-o", self.path("out.png"), "--max-pixels", "10").returncode, 0)

    def test_max_memory(self):
        names = [f"f{i}.png" for i in range(4)]
        sources = [self.fixture(name, png_tool.grey_column(TEN_ROWS)) for name in names]
        result = run("render", *sources, "-o", self.path("out"), "--max-memory", "8MB")
        self.assertEqual(result.returncode, 4)
        self.assertRegex(result.stderr, r"f0.png: a frame of 1 x 10 pixels needs about \d+ MB, more than the limit of "
                                        r"8 MB \(--max-memory\)")
        # Room for one frame at a time: the four take turns.
        result = run("render", *sources, "-o", self.path("out"), "-j", "4", "--max-memory", "60MB")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertOnlyFiles(self.path("out"), names)

    def test_many_workers_that_wait_at_once(self):
        """With room for one frame, every worker but one gives its memory
        back and waits at its first frame, all at the same moment; that first
        moment comes once a process, so it is taken in many processes."""
        names = [f"f{i:02}.png" for i in range(16)]
        sources = [self.fixture(name, png_tool.grey_column(TEN_ROWS)) for name in names]
        for attempt in range(30):
            out = self.path(f"out{attempt}")
            result = run("render", *sources, "-o", out, "-j", "16", "--no-sync", "--max-memory", "60MB")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertOnlyFiles(out, names)

    def test_frames_of_real_size_take_turns_within_max_memory(self):
        """Frames of 3000 x 3000: one alone above --max-memory, even by less
        than half, is refused at once; with room for one at a time, four
        workers take turns, and the whole process stays within the limit."""
        names = [f"big{i}.png" for i in range(4)]
        frame = png_tool.encode(3000, 3000, [bytes(9000)] * 3000)
        sources = [self.fixture(name, frame) for name in names]
        probe = run("render", sources[0], "-o", self.path("probe.png"), "--max-memory", "1MB")
        need = int(re.search(r"needs about (\d+) MB", probe.stderr).group(1))
        cases = [  # --max-memory in MB, frames refused
            (need * 3 // 4, 4),  # above the limit by less than half of it: refused, never waited for
            (need * 3 // 2, 0),  # room for one at a time, not two
        ]
        for limit, refused in cases:
            with self.subTest(limit=limit, need=need):
                out = self.path(f"out{limit}")
                # A hang is killed at the time limit and fails the case.
                status, errors, peak = started.run_measured(
                    self, [STRIPEHOST, "render", *sources, "-o", out, "-j", "4", "--no-sync", "--max-memory",
                           f"{limit}MB"], seconds=60)
                self.assertEqual(status, refused, errors)
                self.assertEqual(errors.count(f"needs about {need} MB, more than the limit of {limit} MB"), refused)
                # AddressSanitizer's shadow and quarantine are no frame's.
                if not os.environ.get("STRIPEHOST_SANITIZED"):
                    self.assertLess(peak >> 20, limit, "peak memory in MB, the whole process")
                if not refused:
                    self.assertOnlyFiles(out, names)

    def test_an_output_that_is_an_input_is_refused(self):
        first = self.fixture("a.png", png_tool.grey_column(TEN_ROWS))
        second = self.fixture("b.png", png_tool.grey_column(TEN_ROWS))
        os.link(second, self.path("b-link.png"))
        cases = [
            ([first], first, 1),
            ([first], os.path.join(self.folder, ".", "a.png"), 1),
            ([first, second], self.folder, 2),  # both would land on themselves
            ([self.path("b-link.png")], second, 1),  # a hard link is the same file
        ]
        for inputs, output, failures in cases:
            with self.subTest(inputs=inputs, output=output):
                result = run("render", *inputs, "-o", output)
                self.assertEqual(result.returncode, failures, result.stderr)
                self.assertEqual(result.stderr.count("refusing to write"), failures)
                self.assertOnlyFiles(self.folder, ["a.png", "b.png", "b-link.png"])
                with open(first, "rb") as file:
                    self.assertEqual(file.read(), png_tool.grey_column(TEN_ROWS))

    def test_two_inputs_of_one_name_do_not_share_an_output(self):
        os.mkdir(self.path("x"))
        os.mkdir(self.path("y"))
        one = self.fixture("x/f.png", png_tool.grey_column(TEN_ROWS))
        two = self.fixture("y/f.png", png_tool.grey_column(TEN_ROWS))
        result = run("render", one, two, "-o", self.path("out"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{two}: refusing to write {self.path('out')}/f.png: the input {one} already writes it",
                      result.stderr)

    def test_an_unwritable_output_leaves_nothing(self):
        source = self.fixture("in.png", png_tool.grey_column(TEN_ROWS))
        result = run("render", source, "-o", self.path("no-such-folder/out.png"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot create", result.stderr)
        self.assertOnlyFiles(self.folder, ["in.png"])

    def test_settings_that_cannot_be_read_stop_the_render(self):
        source = self.fixture("in.png", png_tool.grey_column(TEN_ROWS))
        self.fixture("big.settings", b"4 3 1 0.75 0" + b" " * 100)
        cases = [("missing.settings", "no such settings file"), ("big.settings", "not a settings file: 112 bytes")]
        for name, message in cases:
            with self.subTest(name):
                result = run("render", source, "-o", self.path("out.png"), "--settings", self.path(name))
                self.assertEqual(result.returncode, 100)
                self.assertIn(f"{self.path(name)}: {message}", result.stderr)
                self.assertFalse(os.path.exists(self.path("out.png")))


class RenderBrokenModules(Folder):
    """A module that goes outside the frame or leaves rows unwritten fails
    its frame; the worker's next frames come out as if rendered alone."""

    def settings(self, text):
        return self.fixture("module.settings", text.encode())

    def grey(self, name, width, height, value, alpha=None):
        pixel = bytes([value] * 3 + ([] if alpha is None else [alpha]))
        return self.fixture(name, png_tool.encode(width, height, [pixel * width] * height,
                                                  colour_type=2 if alpha is None else 6))

    def test_frames_damaged_by_the_module_are_refused_and_the_rest_written(self):
        # With a band of 3 rows every 4th row, the band from row 40 runs past
        # a frame of 42 rows, not one of 40; one worker renders all three.
        settings = self.settings("4 0 3 0.75 0")
        frames = [self.grey("before.png", 5, 40, 100), self.grey("past.png", 5, 42, 100),
                  self.grey("after.png", 5, 40, 200)]
        result = run("render", *frames, "-o", self.path("out"), "-j", "1", "--module",
                     BROKEN_MODULES["reads_past_last_row"], "--settings", settings)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{frames[1]}: the module made 8 calls outside the frame, first: fetchLine asked for row 42 of "
                      "a frame of 42 rows", result.stderr)
        self.assertOnlyFiles(self.path("out"), ["before.png", "after.png"])
        _, _, _, rows = png_tool.read(self.path("out/after.png"))
        self.assertEqual([row[0] for row in rows], [(150,) * 3 if y % 4 < 3 else (200,) * 3 for y in range(40)])

        result = run("render", frames[0], "-o", self.path("left.png"), "--module", BROKEN_MODULES["leaves_last_row"],
                     "--settings", settings)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{frames[0]}: the module left 1 rows unwritten, first row 39", result.stderr)
        self.assertFalse(os.path.exists(self.path("left.png")))

    def test_pixels_the_module_leaves_are_black_after_any_frame(self):
        # One worker, two frames of one size: the second's black column, which
        # the module leaves, is not the first's grey; the second has no alpha.
        first = self.grey("first.png", 3, 8, 200, alpha=99)
        column = [bytes([100, 100, 100] * 2 + [0, 0, 0])] * 8
        second = self.fixture("second.png", png_tool.encode(3, 8, column))
        result = run("render", first, second, "-o", self.path("out"), "-j", "1", "--module",
                     BROKEN_MODULES["stores_no_black"], "--settings", self.settings("4 0 1 0.75 0"))
        self.assertEqual(result.returncode, 0, result.stderr)
        bands = [y % 4 == 0 for y in range(8)]
        _, _, channels, rows = png_tool.read(self.path("out/first.png"))
        self.assertEqual((channels, rows), (4, [[(150 if band else 200,) * 3 + (99,)] * 3 for band in bands]))
        _, _, channels, rows = png_tool.read(self.path("out/second.png"))
        self.assertEqual((channels, rows), (3, [[(75 if band else 100,) * 3] * 2 + [(0, 0, 0)] for band in bands]))


class Shards(Folder):
    """--shard K/N: every N-th input from the K-th by name, so shards run
    anywhere split a sequence between them, each frame exactly once."""

    def test_shards_split_the_inputs_by_name(self):
        names = [f"frame{i:02}.png" for i in range(11)]
        for name in names:
            self.fixture(name, png_tool.grey_column(TEN_ROWS))
        given = [self.path(n) for n in reversed(names)]  # the order given does not matter
        written = []
        for index in (1, 2, 3):
            out = self.path(f"shard{index}")
            result = run("render", *given, "-o", out, "--shard", f"{index}/3")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertOnlyFiles(out, names[index - 1::3])
            written += os.listdir(out)
        self.assertEqual(sorted(written), names)

    def test_a_shard_of_one_input_still_writes_into_the_folder(self):
        source = self.fixture("only.png", png_tool.grey_column(TEN_ROWS))
        for shard, files in (("1/2", ["only.png"]), ("2/2", [])):
            with self.subTest(shard):
                out = self.path(f"out{shard[0]}")
                result = run("render", source, "-o", out, "--shard", shard)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertOnlyFiles(out, files)

    def test_shards_refuse_what_the_whole_run_refuses(self):
        """The outputs are checked on the whole list, so an input whose
        output another shard writes, or whose output is another shard's
        input, is refused as it is without --shard."""
        for folder in ("x", "y", "out"):
            os.mkdir(self.path(folder))
        one = self.fixture("x/f.png", png_tool.grey_column(TEN_ROWS))
        two = self.fixture("y/f.png", png_tool.grey_column(list(reversed(TEN_ROWS))))
        inside = self.fixture("out/g.png", png_tool.grey_column(TEN_ROWS))
        outside = self.fixture("x/g.png", png_tool.grey_column(TEN_ROWS))
        out = self.path("out")
        cases = [
            # inputs, per shard: the exit status and the refusal it names
            ([two, one], [(0, None), (1, f"{two}: refusing to write {out}/f.png: the input {one} already writes it")]),
            ([outside, inside], [(1, f"{inside}: refusing to write {out}/g.png: it is the input"),
                                 (1, f"{outside}: refusing to write {out}/g.png: it is the input")]),
        ]
        for inputs, shards in cases:
            whole = run("render", *inputs, "-o", out)
            self.assertEqual(whole.returncode, sum(status for status, _ in shards), whole.stderr)
            for index, (status, refusal) in enumerate(shards, 1):
                with self.subTest(inputs=inputs, shard=index):
                    result = run("render", *inputs, "-o", out, "--shard", f"{index}/2")
                    self.assertEqual(result.returncode, status, result.stderr)
                    if refusal:
                        self.assertIn(refusal, result.stderr)
        _, _, _, rows = png_tool.read(self.path("out/f.png"))
        self.assertEqual(rows[0][0], (75, 75, 75), "the first input's frame, not overwritten by the second's")
        with open(inside, "rb") as file:
            self.assertEqual(file.read(), png_tool.grey_column(TEN_ROWS))

    def test_shard_specs_that_name_no_shard_are_usage_errors(self):
        source = self.fixture("only.png", png_tool.grey_column(TEN_ROWS))
        for shard in ("0/3", "4/3", "3", "1/0", "a/b", "-1/3", "1/3/5", ""):
            with self.subTest(shard):
                result = run("render", source, "-o", self.path("out"), "--shard", shard)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("--shard", result.stderr)
        self.assertOnlyFiles(self.folder, ["only.png"])


DARKNESS_CAPPED = "stripewash info: Darken Amount can only\n    be a maximum of 100%\n"
THICKNESS_HALVED = ("stripewash warning: Thickness exceeded or equalled step size.\n"
                    "    Thickness Value adjusted to half step size.\n")


class Interrupted(Folder):
    def test_an_interrupted_render_leaves_no_partial_file(self):
        self.assertEqual(run("demo", cwd=self.folder).returncode, 0)
        with open(self.path("stripewash-demo.png"), "rb") as file:
            frame = file.read()
        inputs = [self.fixture(f"f{i}.png", frame) for i in range(8)]
        out = self.path("out")
        render = started.start(self, [STRIPEHOST, "render", *inputs, "-o", out, "-j", "2", "--compression-level", "9"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not any(name.startswith(".") for name in (os.listdir(out) if os.path.isdir(out) else [])):
            self.assertLess(time.monotonic(), deadline, "no output was ever being written")
            time.sleep(0.002)
        render.send_signal(signal.SIGINT)
        self.assertEqual(render.wait(timeout=60), -signal.SIGINT)
        for name in os.listdir(out):
            self.assertFalse(name.startswith("."), name)
            self.assertEqual(png_tool.read(os.path.join(out, name))[:2], (2560, 720))


class PanelValues(Folder):
    """Values on the command line go through the module's own panel: its
    rules and messages apply."""

    def render_column(self, *options):
        source = self.fixture("column.png", png_tool.grey_column(TEN_ROWS))
        # Quiet: only the module's own messages remain on standard error.
        result = run("render", source, "-o", self.path("out.png"), "--quiet", *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        _, _, _, rows = png_tool.read(self.path("out.png"))
        return [row[0][0] for row in rows], result.stderr

    def test_values_and_the_panels_rules(self):
        cases = [
            (["--soften", "none"], [75, 110, 120, 130, 105, 150, 160, 170, 135, 190], ""),
            (["--soften", "above"], [75, 110, 120, 115, 105, 150, 160, 152, 135, 190], ""),
            # As the panel spells it.
            (["--soften", "Above"], [75, 110, 120, 115, 105, 150, 160, 152, 135, 190], ""),
            (["--soften", "(None)"], [75, 110, 120, 130, 105, 150, 160, 170, 135, 190], ""),
            (["--thickness", "3"], [75, 82, 90, 129, 105, 112, 120, 165, 135, 142], ""),
            (["--soften", "none", "--darkness", "100"], [0, 110, 120, 130, 0, 150, 160, 170, 0, 190], ""),
            (["--soften", "none", "--darkness", "150"], [0, 110, 120, 130, 0, 150, 160, 170, 0, 190],
             DARKNESS_CAPPED),
            (["--boost", "-50"], [38, 58, 60, 58, 53, 76, 80, 76, 68, 95], ""),
            # thickness 4 on steps 4 is halved to 2
            (["--thickness", "4"], [75, 82, 122, 115, 105, 112, 159, 152, 135, 142], THICKNESS_HALVED),
            (["--thickness", "6", "--darkness", "150", "--soften", "none"], [0, 0, 120, 130, 0, 0, 160, 170, 0, 0],
             DARKNESS_CAPPED + THICKNESS_HALVED),
            (["--steps", "2", "--soften", "above"], [75, 110, 90, 115, 105, 134, 120, 152, 135, 190], ""),
        ]
        for options, rows, messages in cases:
            with self.subTest(options):
                self.assertEqual(self.render_column(*options), (rows, messages))

    def test_values_the_panel_cannot_hold_are_refused(self):
        source = self.fixture("column.png", png_tool.grey_column(TEN_ROWS))
        for option in (["--soften", "sideways"], ["--darkness", "nan"], ["--boost", "inf"], ["--steps", "1.5"]):
            with self.subTest(option):
                result = run("render", source, "-o", self.path("out.png"), *option)
                self.assertEqual(result.returncode, 2)  # a usage error
                self.assertIn(option[0], result.stderr)
                self.assertFalse(os.path.exists(self.path("out.png")))

    def test_the_panel_command_prints_the_modules_message(self):
        result = run("panel", self.path("scene.settings"), "--darkness", "150")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, DARKNESS_CAPPED)
        self.assertIn(f"saved {self.path('scene.settings')}", result.stdout)

    def test_a_settings_file_that_is_no_record_is_left_alone(self):
        record = self.fixture("scene.settings", b"x" * 65)
        result = run("panel", record, "--steps", "6")
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"{record}: not a settings file: 65 bytes", result.stderr)
        with open(record, "rb") as file:
            self.assertEqual(file.read(), b"x" * 65)


class SettingsFiles(Folder):
    def test_round_trip_through_the_scripted_panel(self):
        record = self.path("scene.settings")
        result = run("panel", record, "--steps", "6", "--soften", "above", "--thickness", "2", "--darkness", "50",
                     "--boost", "25")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"{record} does not exist yet", result.stdout)
        self.assertIn(f'saved {record}: "6 1 2 0.5 0.25"', result.stdout)
        with open(record, "rb") as file:
            saved = file.read()
        self.assertEqual(saved, b"6 1 2 0.5 0.25".ljust(64, b"\0"))
        # Accepted unchanged, the panel writes back the same record.
        self.assertEqual(run("panel", record).returncode, 0)
        with open(record, "rb") as file:
            self.assertEqual(file.read(), saved)
        self.assertOnlyFiles(self.folder, ["scene.settings"])

    def test_render_takes_a_settings_file_then_the_values(self):
        record = self.fixture("scene.settings", b"4 0 1 0.75 0\n")  # typed by hand
        source = self.fixture("column.png", png_tool.grey_column(TEN_ROWS))
        for options, rows in [([], [75, 110, 120, 130, 105, 150, 160, 170, 135, 190]),
                              (["--soften", "both"], TEN_ROWS_DEFAULTS)]:
            with self.subTest(options):
                result = run("render", source, "-o", self.path("out.png"), "--settings", record, *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual([row[0][0] for row in png_tool.read(self.path("out.png"))[3]], rows)


class SettingsShown(Folder):
    CASES = [  # record text, the values the panel shows, what it draws
        (b"4 3 1 0.75 0", ["1", "4", "Both", "25", "0"],
         "a band of 1 row every 4 rows, darkened to 75 %, softened above and below"),
        (b"6 1 2 0.5 0.25", ["2", "6", "Above", "50", "25"],
         "a band of 2 rows every 6 rows, darkened to 50 %, softened above; every value raised by 25 %"),
        (b"3 0 3 1.5 -0.1", ["3", "3", "(None)", "-50", "-10"],
         "a band of 3 rows every 3 rows (every row in a band), brightened to 150 %, not softened; every value "
         "lowered by 10 %"),
        (b"", ["1", "0", "Both", "25", "0"], "no bands: the line steps are 0 (a band needs steps of 1 or more)"),
        # As a real field reads: 43.300000000000004 at shortest round trip.
        (b"4 3 1 0.567 0", ["1", "4", "Both", "43.3", "0"],
         "a band of 1 row every 4 rows, darkened to 56.7 %, softened above and below"),
    ]

    def test_each_value_as_the_panel_shows_it_and_what_it_draws(self):
        for record, values, draws in self.CASES:
            with self.subTest(record):
                path = self.fixture("scene.settings", record)
                result = run("settings", path)
                self.assertEqual(result.returncode, 0, result.stderr)
                shown = re.findall(r"^  .+?: +(\S+)", result.stdout, re.M)
                self.assertEqual(shown, values, result.stdout)
                self.assertIn(f"draws: {draws}\n", result.stdout)
                as_json = json.loads(run("settings", path, "--json").stdout)
                self.assertEqual([control["value"] for control in as_json["controls"]], values)
                self.assertEqual(as_json["draws"], draws)
                with open(path, "rb") as file:
                    self.assertEqual(file.read(), record, "the file is only read")

    def test_a_missing_or_unreadable_file_is_named(self):
        for path, why in ((self.path("none.settings"), "no such settings file"),
                          (self.fixture("big.settings", b"4" * 65), "not a settings file")):
            with self.subTest(why):
                result = run("settings", path)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"stripehost settings: {path}: {why}", result.stderr)


class Module(Folder):
    def test_files_that_are_not_modules_are_refused(self):
        text = self.fixture("text.p", b"not a library\n")
        cases = [
            (self.path("none.p"), "no module file there"),
            (self.folder, "not a module file (a folder, not a regular file)"),
            (text, "not a loadable module"),
            ("/lib/x86_64-linux-gnu/libz.so.1", "not a module: it does not export _mod_descrip"),
        ] + [(odd, word) for odd, word in zip(ODD_MODULES, ["not a module of this host: sync word is 0x12345678, expected 0x04121994",
                                                            "not a module of this host: record version is 3, expected 2",
                                                            "not a module of this host: machine word is 0x0000014c, expected 0x00000300",
                                                            "the filter server's activation left its destroy operation empty"])]
        for module, message in cases:
            with self.subTest(module):
                for command in (["info"], ["demo"], ["render", "x.png", "-o", "y.png"], ["preview"]):
                    result = run(*command, "--module", module, cwd=self.folder)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(f"{module}: {message}", result.stderr)
        self.assertOnlyFiles(self.folder, ["text.p"])

    def test_two_module_names_are_a_usage_error(self):
        # The second name used to win without a word.
        for command in ("info", "check"):
            with self.subTest(command):
                result = run(command, "--module", self.path("a.p"), self.path("b.p"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("--module excludes MODULE", result.stderr)

    def test_a_fifo_as_the_module_is_refused_without_waiting_for_a_writer(self):
        fifo = self.path("module.p")
        os.mkfifo(fifo)
        refusal = f"{fifo}: not a module file (a FIFO, not a regular file)"
        cases = [  # the command's words, its exit status
            (["check", fifo], 2),
            (["check", "--module", fifo, "--only", "file"], 2),
            (["info", fifo], 1),
            (["render", "--module", fifo, "x.png", "-o", "y.png"], 100),
            (["stream", "--module", fifo, "--size", "2x2"], 1),
            (["demo", "--module", fifo], 1),
            (["settings", "--module", fifo, self.path("s.settings")], 1),
        ]
        for words, status in cases:
            with self.subTest(words[0]):
                # A hang is killed at the time limit and fails the case.
                result = subprocess.run([STRIPEHOST, *words], cwd=self.folder, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=20)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(refusal, result.stderr)
        self.assertOnlyFiles(self.folder, ["module.p"])

    def test_info_shows_the_record_and_servers(self):
        result = run("info")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"file      ELF shared object for x86-64 (build id {self.build_id()})\n", result.stdout)
        for line in ["record    _mod_descrip: sync 0x04121994, version 2, machine 0x300",
                     "startup   returned 4",
                     "  ImageFilterHandler     Qel_Stripewash",
                     "  ImageFilterInterface   Qel_Stripewash",
                     'filter    "Qel Stripewash", flags 0',
                     'defaults  "4 3 1 0.75 0"']:
            self.assertIn(line + "\n", result.stdout)

    def test_info_as_json_holds_what_the_text_says(self):
        result = run("info", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        facts = json.loads(result.stdout)
        self.assertEqual(facts["module"], MODULE)
        self.assertEqual((facts["file"], facts["buildId"], facts["fileVersion"]),
                         ("ELF shared object for x86-64", self.build_id(), None))
        self.assertEqual(facts["record"], {"symbol": "_mod_descrip", "sync": 0x04121994, "version": 2, "machine": 0x300})
        self.assertEqual(facts["startup"], 4)
        self.assertEqual(facts["servers"], [{"class": "ImageFilterHandler", "server": "Qel_Stripewash"},
                                            {"class": "ImageFilterInterface", "server": "Qel_Stripewash"}])
        self.assertEqual(facts["filter"], {"description": "Qel Stripewash", "flags": 0})
        self.assertEqual(facts["defaults"], "4 3 1 0.75 0")

    @staticmethod
    def build_id():
        """The linker's build id of the module beside stripehost, as binutils reads it."""
        notes = subprocess.run(["readelf", "-n", MODULE], check=True, capture_output=True, text=True).stdout
        return re.search(r"Build ID: ([0-9a-f]+)", notes).group(1)

    def test_stripehost_and_every_command_say_their_version(self):
        with open(os.path.join(os.path.dirname(STRIPEHOST), "stripewash-version.txt")) as file:
            version = file.read().strip()
        module_line = f"module {MODULE}: ELF shared object for x86-64, build id {self.build_id()}\n"
        for words in (["--version"], *([command, "--version"] for command in
                                        ("demo", "render", "stream", "panel", "settings", "info", "check",
                                         "preview"))):
            with self.subTest(words):
                result = run(*words)
                self.assertEqual((result.returncode, result.stdout), (0, f"stripehost {version}\n{module_line}"),
                                 result.stderr)
        # Without a module to load, stripehost still says its own version.
        with tempfile.TemporaryDirectory() as alone:
            shutil.copy(STRIPEHOST, alone)
            result = subprocess.run([os.path.join(alone, "stripehost"), "--version"], capture_output=True, text=True,
                                    timeout=60)
            self.assertEqual((result.returncode, result.stdout), (0, f"stripehost {version}\n"), result.stderr)

    def test_every_command_has_help(self):
        for command in ("demo", "render", "stream", "panel", "settings", "info"):
            with self.subTest(command):
                result = run(command, "--help")
                self.assertEqual(result.returncode, 0)
                self.assertIn(f"Usage: stripehost {command}", result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    parser.add_argument("--odd-modules", nargs="*", default=[])
    parser.add_argument("--two-pass-module", required=True)
    parser.add_argument("--broken-modules", nargs="*", default=[])
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    MODULE = os.path.join(os.path.dirname(STRIPEHOST), "stripewash.p")
    ODD_MODULES = [os.path.abspath(m) for m in options.odd_modules]
    TWO_PASS_MODULE = os.path.abspath(options.two_pass_module)
    BROKEN_MODULES = {os.path.basename(path)[:-2]: os.path.abspath(path) for path in options.broken_modules}
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
