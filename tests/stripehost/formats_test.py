"""stripehost render on frames of formats other than PNG: fixtures made on
the fly with oiiotool (and by hand as PPM and PFM, where a sample must be
exact), rendered, and read back through oiiotool or by hand."""
import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_case  # noqa: E402
import png_tool  # noqa: E402
import pnm_tool  # noqa: E402
import started  # noqa: E402

STRIPEHOST = None

# Settings under which the filter stores every value as it comes.
UNCHANGED = ("--soften", "none", "--darkness", "0")

# A 3 x 10 frame of distinct 8-bit samples, and alpha for it.
WIDTH, HEIGHT = 3, 10
RGB = [(10 + 23 * y + 7 * x, 200 - 17 * y + x, (41 * y + 13 * x) % 256) for y in range(HEIGHT) for x in range(WIDTH)]
ALPHA = [(29 * i) % 256 for i in range(WIDTH * HEIGHT)]


def run(*args):
    return subprocess.run([STRIPEHOST, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)


def oiiotool(source, *args):
    """oiiotool on source, its colour kept as stored: alpha never premultiplied in or divided out."""
    subprocess.run(["oiiotool", "-iconfig", "oiio:UnassociatedAlpha", "1", source, *args[:-2], "--attrib",
                    "oiio:UnassociatedAlpha", "1", *args[-2:]], check=True, capture_output=True, timeout=120)


def stored(path):
    """The samples the file stores, as oiiotool reads them: one tuple per pixel,
    whole numbers for integer files."""
    dump = subprocess.run(["oiiotool", "-iconfig", "oiio:UnassociatedAlpha", "1", "--dumpdata", path],
                          capture_output=True, text=True, check=True, timeout=120).stdout
    pixels = []
    for line in dump.splitlines():
        if line.strip().startswith("Pixel ("):
            values = line.split(":", 1)[1].split("(")[0].split()
            pixels.append(tuple(float(v) if "." in v or "n" in v else int(v) for v in values))
    return pixels


def png_pixels(path):
    _, _, _, rows = png_tool.read(path)
    return [pixel for row in rows for pixel in row]


def srgb_8_bits(value):
    """The sRGB transfer's 8 bits for a scene-linear value, from its formula."""
    if not value > 0:
        return 0
    value = min(value, 1.0)
    encoded = 12.92 * value if value <= 0.0031308 else 1.055 * value ** (1 / 2.4) - 0.055
    return math.floor(encoded * 255 + 0.5)


def srgb_decoded(bits):
    encoded = bits / 255
    return encoded / 12.92 if encoded <= 0.04045 else ((encoded + 0.055) / 1.055) ** 2.4


def magic_of(path):
    with open(path, "rb") as file:
        return file.read(4)


class Formats(folder_case.Folder):
    def source_png(self, alpha=False):
        pixels = [rgb + (a,) if alpha else rgb for rgb, a in zip(RGB, ALPHA)]
        rows = [b"".join(bytes(p) for p in pixels[y * WIDTH:(y + 1) * WIDTH]) for y in range(HEIGHT)]
        path = self.path("rgba.png" if alpha else "rgb.png")
        png_tool.write(path, WIDTH, HEIGHT, rows, colour_type=6 if alpha else 2)
        return path

    def render(self, source, output, *options):
        result = run("render", source, "-o", output, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_each_format_and_sample_type_renders_as_its_8_bit_pixels_do_as_png(self):
        # name, oiiotool's options to make it from the 8-bit PNG, alpha, render options
        linear = ("--float-transfer", "linear")
        cases = [
            ("rgb8.tif", ["-d", "uint8"], False, ()),
            ("rgba16.tif", ["-d", "uint16"], True, ()),
            ("rgbfloat.tif", ["-d", "float"], False, linear),
            ("rgbahalf.exr", ["-d", "half"], True, linear),
            ("rgbfloat.exr", ["-d", "float", "--colorconvert", "sRGB", "linear"], False, ()),  # scene-linear
            ("rgba.tga", ["-d", "uint8"], True, ()),
            ("rgb16.dpx", ["-d", "uint16"], False, ()),
            ("rgba.sgi", ["-d", "uint8"], True, ()),
            ("rgb.bmp", ["-d", "uint8"], False, ()),
            ("grey.tif", ["--ch", "R", "-d", "uint8"], False, ()),
            ("rgba.iff", ["-d", "uint8"], True, ()),  # tiled
            ("tiled.exr", ["-d", "half", "--tile", "2", "4"], True, linear),
        ]
        for name, making, alpha, options in cases:
            with self.subTest(name):
                source = self.source_png(alpha)
                fixture = self.path(name)
                oiiotool(source, *making, "-o", fixture)
                # The same pixels in 8 bits, as PNG: what the PNG path filters.
                same = self.path("same.png")
                oiiotool(fixture, *(["--colorconvert", "linear", "sRGB"] if "--colorconvert" in making else []),
                         "-d", "uint8", "-o", same)
                self.render(same, self.path("from-png.png"))
                self.render(fixture, self.path("from-other.png"), *options)
                self.assertEqual(png_pixels(self.path("from-other.png")), png_pixels(self.path("from-png.png")))

    def test_sixteen_bit_samples_round_as_the_png_path_and_go_back_as_v_times_257(self):
        values = [0, 128, 129, 257, 32767, 32768, 65279, 65535, 1000, 50000]  # one per row, grey
        source = self.path("in.pgm")
        pnm_tool.write_ppm(source, 1, len(values), values, channels=1)
        self.render(source, self.path("out.png"), *UNCHANGED)
        expected = [(v * 255 + 32767) // 65535 for v in values]
        self.assertEqual([p[0] for p in png_pixels(self.path("out.png"))], expected)
        self.render(source, self.path("out.tif"), *UNCHANGED)
        self.assertEqual(stored(self.path("out.tif")), [(v * 257,) * 3 for v in expected])

    def test_float_samples_at_the_edges(self):
        values = [0.0, 1.0, 4.5, float("nan"), -0.5, 0.0031308, 0.002, 0.2, 0.5, float("inf")]
        source = self.path("in.pfm")
        pnm_tool.write_pfm(source, 1, len(values), values, channels=1)
        transfers = {
            "srgb": [srgb_8_bits(v) for v in values],
            "linear": [0 if not v > 0 else math.floor(min(v, 1.0) * 255 + 0.5) for v in values],
        }
        for transfer, expected in transfers.items():
            with self.subTest(transfer):
                self.render(source, self.path("out.png"), "--float-transfer", transfer, *UNCHANGED)
                self.assertEqual([p[0] for p in png_pixels(self.path("out.png"))], expected)
                # A float output gets the 8 bits decoded back through the same transfer.
                self.render(source, self.path("out.exr"), "--float-transfer", transfer, *UNCHANGED)
                back = [pixel[0] for pixel in stored(self.path("out.exr"))]
                decoded = [srgb_decoded(b) if transfer == "srgb" else b / 255 for b in expected]
                for got, want in zip(back, decoded):
                        self.assertAlmostEqual(got, want, delta=want * 1e-6 + 1e-7)

    def test_the_output_format_is_the_one_its_extension_names(self):
        # extension, the first bytes of such a file
        cases = [("jpg", b"\xff\xd8\xff"), ("tif", b"II*\0"), ("exr", b"\x76\x2f\x31\x01"), ("tga", None),
                 ("png", b"\x89PNG"), ("JPEG", b"\xff\xd8\xff"), ("bmp", b"BM")]
        source = self.source_png()
        for extension, magic in cases:
            with self.subTest(extension):
                output = self.path(f"out.{extension}")
                self.render(source, output)
                if magic is not None:
                    self.assertEqual(magic_of(output)[:len(magic)], magic)
                if extension not in ("jpg", "JPEG"):  # lossy
                    # Read back by stripehost, as it came: what it wrote is the filtered frame.
                    self.render(output, self.path("seen.png"), *UNCHANGED)
                    self.render(source, self.path("direct.png"))
                    self.assertEqual(png_pixels(self.path("seen.png")), png_pixels(self.path("direct.png")))

    def test_an_output_no_writer_knows_is_a_usage_error_before_any_frame_is_read(self):
        # A missing input: reading it would fail, and the usage error comes first.
        missing = self.path("missing.png")
        cases = [
            ([missing, "-o", self.path("out.xyz")], "-o " + self.path("out.xyz") + ": no writer knows the extension .xyz"),
            ([missing, "-o", self.path("out.cin")], "no writer knows the extension .cin"),  # read, never written
            ([missing, "-o", self.path("out.pfm")], "no writer knows the extension .pfm"),
            ([missing, missing + "2", "-o", self.path("folder"), "--output-format", "xyz"],
             "--output-format xyz: no writer knows"),
            ([missing, "-o", self.path("one.tif"), "--output-format", "exr"], "--output-format names the format of"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments[-1]):
                result = run("render", *arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn("cannot read", result.stderr)
                self.assertEqual(os.listdir(self.folder), [])

    def test_into_a_folder_each_frame_keeps_its_format_unless_output_format_says(self):
        source = self.source_png()
        oiiotool(source, "-d", "uint16", "-o", self.path("a.tif"))
        oiiotool(source, "-d", "half", "-o", self.path("b.exr"))
        inputs = [source, self.path("a.tif"), self.path("b.exr")]
        result = run("render", *inputs, "-o", self.path("kept"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("kept"))), ["a.tif", "b.exr", "rgb.png"])
        self.assertEqual(magic_of(os.path.join(self.path("kept"), "a.tif")), b"II*\0")
        result = run("render", *inputs, "-o", self.path("as-dpx"), "--output-format", "dpx")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("as-dpx"))), ["a.dpx", "b.dpx", "rgb.dpx"])

    def test_what_the_output_cannot_hold_is_said_once_naming_it(self):
        source = self.source_png(alpha=True)
        oiiotool(source, "-d", "half", "--ch", "R,G,B,A,Z=0.25", "-o", self.path("deep.exr"))
        names = [self.path(f"f{i}.png") for i in range(3)]
        for name in names:
            shutil.copy(source, name)
        result = run("render", *names, "-o", self.path("jpegs"), "--output-format", "jpg")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.count("alpha (jpeg holds none)"), 1, result.stderr)
        # Extra channels pass through where the output holds them, and are named where it cannot.
        self.render(self.path("deep.exr"), self.path("out.exr"), *UNCHANGED, "--float-transfer", "linear")
        info = subprocess.run(["oiiotool", "--info", "-v", self.path("out.exr")], capture_output=True, text=True).stdout
        self.assertIn("channel list: R, G, B, A, Z", info)
        self.assertEqual({pixel[4] for pixel in stored(self.path("out.exr"))}, {0.25})
        result = self.render(self.path("deep.exr"), self.path("out.png"))
        self.assertIn("the channels Z (png holds only colour and alpha)", result.stderr)

    def test_of_several_subimages_the_first_is_rendered_and_that_is_said(self):
        source = self.source_png()
        oiiotool(source, "-d", "half", "-o", self.path("one.exr"))
        subprocess.run(["oiiotool", self.path("one.exr"), self.path("one.exr"), "--siappend", "-o",
                        self.path("two.exr")], check=True, timeout=120)
        result = self.render(self.path("two.exr"), self.path("out.exr"))
        self.assertIn(f"{self.path('two.exr')}: has 2 subimages; only the first is rendered and written", result.stderr)
        info = subprocess.run(["oiiotool", "--info", "-a", self.path("out.exr")], capture_output=True, text=True)
        self.assertNotIn("subimage", info.stdout)
        self.render(self.path("one.exr"), self.path("direct.exr"))
        self.assertEqual(stored(self.path("out.exr")), stored(self.path("direct.exr")))

    def test_the_reader_is_chosen_by_content_not_name(self):
        source = self.source_png()
        oiiotool(source, "-d", "uint8", "-o", self.path("tiff.tif"))
        os.rename(self.path("tiff.tif"), self.path("really-a-tiff.png"))
        os.rename(source, self.path("really-a-png.tif"))
        self.render(self.path("really-a-png.tif"), self.path("a.png"))
        self.render(self.path("really-a-tiff.png"), self.path("b.png"))
        self.assertEqual(png_pixels(self.path("a.png")), png_pixels(self.path("b.png")))

    def test_jpeg_quality_and_tiff_compression(self):
        noisy = self.path("noisy.png")
        subprocess.run(["oiiotool", "--pattern", "noise:min=0:max=1", "64x64", "3", "-d", "uint8", "-o", noisy],
                       check=True, timeout=120)
        sizes = {}
        for quality in ("20", "95"):
            self.render(noisy, self.path(f"q{quality}.jpg"), "--quality", quality)
            sizes[quality] = os.path.getsize(self.path(f"q{quality}.jpg"))
        self.assertLess(sizes["20"], sizes["95"])
        for compression in ("lzw", "none"):
            with self.subTest(compression):
                oiiotool(noisy, "--compression", compression, "-o", self.path("in.tif"))
                self.render(self.path("in.tif"), self.path("out.tif"))
                info = subprocess.run(["oiiotool", "--info", "-v", self.path("out.tif")], capture_output=True,
                                      text=True).stdout
                self.assertIn(f'compression: "{compression}"', info)

    def test_metadata_travels_where_the_output_holds_it(self):
        source = self.source_png()
        oiiotool(source, "-d", "half", "--attrib", "FramesPerSecond", "24/1", "--attrib", "ImageDescription",
                 "shot 12", "--origin", "+5+7", "--fullsize", "100x80+0+0", "-o", self.path("in.exr"))
        oiiotool(source, "--attrib", "ImageDescription", "shot 12", "--attrib", "Artist", "someone", "-o",
                 self.path("in.tif"))
        # input, output, what its header says
        cases = [
            ("in.exr", "out.exr", ["pixel data origin: x=5, y=7", "full/display size: 100 x 80",
                                   'FramesPerSecond: "24/1"', 'ImageDescription: "shot 12"']),
            ("in.tif", "out.tif", ['ImageDescription: "shot 12"', 'Artist: "someone"']),
            ("in.exr", "out2.tif", ['ImageDescription: "shot 12"']),
        ]
        for given, written, lines in cases:
            with self.subTest(written):
                self.render(self.path(given), self.path(written))
                info = subprocess.run(["oiiotool", "--info", "-v", self.path(written)], capture_output=True,
                                      text=True).stdout
                for line in lines:
                    self.assertIn(line, info)

    def test_preview_shows_frames_of_other_formats_as_their_pixels_as_png(self):
        source = self.source_png(alpha=True)
        oiiotool(source, "-d", "uint16", "-o", self.path("frame.tif"))
        preview = subprocess.Popen([STRIPEHOST, "preview", self.path("frame.tif"), source], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            address = urllib.parse.urlsplit(preview.stdout.readline().strip())
            token = urllib.parse.parse_qs(address.query)["token"][0]
            shown = []
            for frame in (0, 1):
                with urllib.request.urlopen(f"http://{address.netloc}/api/before?token={token}&frame={frame}",
                                            timeout=60) as answer:
                    shown.append(answer.read())
        finally:
            preview.send_signal(signal.SIGINT)
            preview.communicate(timeout=60)
        self.assertNotIn(b'"error"', shown[0][:200])
        self.assertEqual(shown[0], shown[1])

    def test_a_format_whose_writer_goes_back_is_refused_into_a_fifo(self):
        source = self.source_png()
        fifo = self.path("frames.fifo")
        os.mkfifo(fifo)
        reader = threading.Thread(target=lambda: open(fifo, "rb").read(), daemon=True)
        reader.start()
        # The FIFO's name says no format: the TIFF input's own is written.
        oiiotool(source, "-o", self.path("in.tif"))
        result = run("render", self.path("in.tif"), "-o", fifo)
        # stripehost never opened the FIFO: let the reader end. A writer that
        # waited for a reader could wait for good, once the reader is gone.
        deadline = time.monotonic() + 10
        while reader.is_alive() and time.monotonic() < deadline:
            try:
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass  # the reader is not waiting yet, or is gone
            reader.join(0.05)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{fifo}: a tiff file cannot be written into a pipe or FIFO", result.stderr)

    def test_png_runs_never_load_the_formats_library(self):
        # stripehost and its module alone, without stripehost-formats.so beside them.
        alone = self.path("alone")
        os.mkdir(alone)
        for name in ("stripehost", "stripewash.p"):
            shutil.copy(os.path.join(os.path.dirname(STRIPEHOST), name), alone)
        source = self.source_png()
        oiiotool(source, "-o", self.path("in.tif"))
        program = os.path.join(alone, "stripehost")
        result = subprocess.run([program, "render", source, "-o", self.path("out.png")], capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = subprocess.run([program, "render", self.path("in.tif"), "-o", self.path("out2.png")],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{self.path('in.tif')}: formats other than PNG need ", result.stderr)
        self.assertIn("stripehost-formats.so, which cannot be loaded", result.stderr)

    def test_png_metadata_crosses_to_other_formats_and_back(self):
        profile = bytes(range(256)) * 3
        physical = (2835).to_bytes(4, "big") * 2 + b"\1"  # 72 dpi, in pixels per metre
        rows = [bytes(rgb) for rgb in RGB[:HEIGHT]]
        before = [(b"iCCP", b"ICC Profile\0\0" + zlib.compress(profile)), (b"tEXt", b"Description\0shot 12"),
                  (b"tEXt", b"Author\0someone"), (b"pHYs", physical)]
        source = self.path("in.png")
        png_tool.write(source, 1, HEIGHT, rows, before=before)
        self.render(source, self.path("out.tif"))
        info = subprocess.run(["oiiotool", "--info", "-v", self.path("out.tif")], capture_output=True,
                              text=True).stdout
        for line in ['ImageDescription: "shot 12"', 'Artist: "someone"', "XResolution: 28.35",
                     'ResolutionUnit: "cm"', "ICCProfile: 0, 1, 2, 3", f"[{len(profile)} x uint8]"]:
            self.assertIn(line, info)
        self.render(self.path("out.tif"), self.path("back.png"))
        chunks = dict(png_tool.chunks(self.path("back.png"))[1:-2])  # between the header and the data
        texts = [body for kind, body in png_tool.chunks(self.path("back.png")) if kind == b"tEXt"]
        self.assertEqual(zlib.decompress(chunks[b"iCCP"].split(b"\0", 1)[1][1:]), profile)
        self.assertEqual(sorted(texts), [b"Author\0someone", b"Description\0shot 12"])
        self.assertEqual(chunks[b"pHYs"], physical)

    def test_corrupt_and_lying_files_are_refused_and_the_batch_goes_on(self):
        source = self.source_png()
        oiiotool(source, "-d", "uint16", "-o", self.path("good.tif"))
        oiiotool(source, "-d", "half", "-o", self.path("good.exr"))
        noisy = self.path("noisy.png")
        subprocess.run(["oiiotool", "--pattern", "noise:min=0:max=1", "64x64", "3", "-d", "uint8", "-o", noisy],
                       check=True, timeout=120)
        for extension in ("jpg", "tga"):
            oiiotool(noisy, "-o", self.path(f"good.{extension}"))
        kept = {}
        for extension in ("tif", "exr", "jpg", "tga"):
            with open(self.path(f"good.{extension}"), "rb") as file:
                kept[extension] = file.read()
        tiff, exr = kept["tif"], kept["exr"]
        # name, bytes, what the message says
        cases = [
            ("cut.tif", tiff[:len(tiff) // 3], "not a readable tiff image ("),
            ("cut.exr", exr[:len(exr) - 40], "not a readable openexr image ("),
            ("cut.jpg", kept["jpg"][:len(kept["jpg"]) // 2], "not a readable jpeg image (JPEG error: Premature end"),
            ("cut.tga", kept["tga"][:len(kept["tga"]) // 2], "not a readable targa image (Read error: hit end of file"),
            ("words.exr", b"just some words\n", "not a PNG file, nor one of another format stripehost reads ("),
            ("huge.ppm", b"P6\n100000 100000\n255\n" + bytes(30), "image of 100000 x 100000 pixels is above the limit"),
            ("short.ppm", b"P6\n4000 4000\n255\n" + bytes(300), "not a readable pnm image ("),
        ]
        for name, data, _ in cases:
            with open(self.path(name), "wb") as file:
                file.write(data)
        inputs = [self.path(name) for name, _, _ in cases] + [self.path("good.tif")]
        result = run("render", *inputs, "-o", self.path("out"))
        self.assertEqual(result.returncode, len(cases), result.stderr)
        for name, _, message in cases:
            self.assertIn(f"{self.path(name)}: {message}", result.stderr)
        self.assertEqual(os.listdir(self.path("out")), ["good.tif"])

    def test_frames_read_whole_by_the_library_take_turns_within_max_memory(self):
        """The Targa and PNM readers hold the whole image as they read it:
        counted in --max-memory, three such frames with room for one at a
        time take turns, and the whole process stays within the limit."""
        for extension in ["tga", "ppm"]:
            with self.subTest(extension):
                first = self.path(f"big0.{extension}")
                subprocess.run(["oiiotool", "--pattern", "noise:type=uniform:min=0:max=1", "5000x5000", "3", "-d",
                                "uint8", "-o", first], check=True, capture_output=True, timeout=120)
                sources = [first]
                for i in (1, 2):  # the same file under other names, taking no more room
                    sources.append(self.path(f"big{i}.{extension}"))
                    os.link(first, sources[-1])
                probe = run("render", first, "-o", self.path(f"probe.{extension}"), "--max-memory", "1MB")
                need = int(re.search(r"needs about (\d+) MB", probe.stderr).group(1))
                limit = need * 3 // 2  # room for one at a time, not two
                out = self.path(f"out-{extension}")
                status, errors, peak = started.run_measured(
                    self, [STRIPEHOST, "render", *sources, "-o", out, "-j", "3", "--no-sync", "--max-memory",
                           f"{limit}MB"], seconds=120)
                self.assertEqual(status, 0, errors)
                if not os.environ.get("STRIPEHOST_SANITIZED"):
                    self.assertLess(peak >> 20, limit, f"peak memory in MB, the whole process; {need} MB a frame")
                self.assertEqual(sorted(os.listdir(out)), [os.path.basename(s) for s in sources])
                for path in sources:
                    os.remove(path)
                shutil.rmtree(out)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
