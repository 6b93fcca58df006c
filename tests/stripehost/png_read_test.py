"""stripehost render reading PNG frames, as tables. Non-interlaced 8-bit
RGB and RGBA frames are read by stripehost's own image data reader, every
other PNG by libspng; each frame here is rendered beside the same pixels and
chunks written interlaced, which libspng reads, and the outputs must be the
same bytes: every row filter, odd widths, the image data cut into chunks
anywhere. Damaged frames are refused in libspng's words."""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_tool  # noqa: E402

STRIPEHOST = None
SIGNATURE = b"\x89PNG\r\n\x1a\n"
chunk = png_tool._chunk

# Adam7: first column, first row, column step, row step of each pass.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pixels(width, height, channels, seed):
    """Rows of samples with some smoothness, so that each filter has work."""
    rng = random.Random(seed)
    rows = []
    for y in range(height):
        rows.append(bytes((x * 7 + y * 13 + c * 50 + rng.randrange(40)) & 0xFF
                          for x in range(width) for c in range(channels)))
    return rows


def predicted(kind, left, up, corner):
    return [0, left, up, (left + up) // 2, png_tool._paeth(left, up, corner)][kind]


def filtered(rows, channels, kinds):
    """The image data before compression, row y filtered by kinds[y % len]."""
    out, previous = bytearray(), bytes(len(rows[0]))
    for y, row in enumerate(rows):
        kind = kinds[y % len(kinds)]
        out.append(kind)
        for i, value in enumerate(row):
            left = row[i - channels] if i >= channels else 0
            corner = previous[i - channels] if i >= channels else 0
            out.append((value - predicted(kind, left, previous[i], corner)) & 0xFF)
        previous = row
    return bytes(out)


def header(width, height, colour_type, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, interlace))


def interlaced(width, height, channels, rows):
    data = bytearray()
    for x0, y0, dx, dy in PASSES:
        columns = range(x0, width, dx)
        if not columns:
            continue
        for y in range(y0, height, dy):
            data.append(0)
            for x in columns:
                data += rows[y][x * channels:(x + 1) * channels]
    return bytes(data)


def png(width, height, colour_type, image_data_chunks, before=b"", after=b"", interlace=0):
    return (SIGNATURE + header(width, height, colour_type, interlace) + before +
            b"".join(chunk(b"IDAT", part) for part in image_data_chunks) + after + chunk(b"IEND", b""))


def split(data, *at):
    """data cut at the offsets given."""
    edges = [0, *at, len(data)]
    return [data[a:b] for a, b in zip(edges, edges[1:])]


ANCILLARY_BEFORE = chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"Title\0before the pixels")
ANCILLARY_AFTER = (chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"after the pixels")) +
                   chunk(b"tIME", struct.pack(">HBBBBB", 2026, 12, 31, 23, 59, 58)))


# A frame of several megabytes of rows, every filter in turn.
BIG_SHAPE = (701, 1200, 2)


def big_rows(cache=[]):
    if not cache:
        cache.append(pixels(BIG_SHAPE[0], BIG_SHAPE[1], 3, 5))
    return cache[0]


def big_raw(cache=[]):
    if not cache:
        cache.append(filtered(big_rows(), 3, [0, 1, 2, 3, 4]))
    return cache[0]


# Rows each wider than the blocks.
WIDE_SHAPE = (90001, 3, 2)


def wide_rows(cache=[]):
    if not cache:
        cache.append(pixels(WIDE_SHAPE[0], WIDE_SHAPE[1], 3, 4))
    return cache[0]


def wide_raw(cache=[]):
    if not cache:
        cache.append(filtered(wide_rows(), 3, [4, 2, 1]))
    return cache[0]


def frame_cases():
    """name, (width, height, colour type), rows, the file: each rendered
    beside its interlaced twin."""
    for colour_type, channels in ((2, 3), (6, 4)):
        for width in (1, 2, 3, 5, 8, 17, 64):
            rows = pixels(width, 6, channels, width)
            for name, kinds in [("none", [0]), ("sub", [1]), ("up", [2]), ("average", [3]), ("paeth", [4]),
                                ("every-filter", [0, 1, 2, 3, 4])]:
                data = zlib.compress(filtered(rows, channels, kinds))
                yield f"c{colour_type}-w{width}-{name}", (width, 6, colour_type), rows, \
                    png(width, 6, colour_type, [data])
    # Rows of a frame wide enough that batches of rows end mid-row.
    width, height = 613, 97
    rows = pixels(width, height, 3, 1)
    yield "wide-paeth", (width, height, 2), rows, png(width, height, 2, [zlib.compress(filtered(rows, 3, [4, 3, 1]))])
    # Rows inflated on one thread while the last ones are unfiltered on
    # another, through several rounds of its blocks; and rows each wider than
    # the blocks, read on one thread.
    yield "many-blocks", BIG_SHAPE, big_rows(), png(*BIG_SHAPE, [zlib.compress(big_raw())])
    yield "wider-than-a-block", WIDE_SHAPE, wide_rows(), png(*WIDE_SHAPE, split(zlib.compress(wide_raw()), 1000, 70000))
    width, height, channels = 7, 5, 4
    rows = pixels(width, height, channels, 2)
    raw = filtered(rows, channels, [4, 1, 2, 3, 0])
    deflated, stored = zlib.compress(raw, 9), zlib.compress(raw, 0)
    stride = 1 + width * channels
    shape = (width, height, 6)
    yield "many-chunks", shape, rows, png(width, height, 6, split(deflated, *range(3, len(deflated), 3)))
    yield "empty-chunks", shape, rows, png(width, height, 6, [b"", *split(deflated, 5), b"", b""])
    yield "zlib-header-split", shape, rows, png(width, height, 6, split(deflated, 1))
    yield "checksum-split", shape, rows, png(width, height, 6, split(deflated, len(deflated) - 2))
    # Stored, the cuts fall where the rows do: mid-row, at a row's start.
    yield "cut-mid-row", shape, rows, png(width, height, 6, split(stored, 7 + stride // 2, 7 + stride + 3))
    yield "cut-at-rows", shape, rows, png(width, height, 6, split(stored, 7, 7 + stride, 7 + 2 * stride))
    yield "chunks-kept", shape, rows, png(width, height, 6, [deflated], ANCILLARY_BEFORE, ANCILLARY_AFTER)
    yield "more-data-than-rows", shape, rows, png(width, height, 6, [zlib.compress(raw + bytes(stride))])
    yield "bytes-after-the-stream", shape, rows, png(width, height, 6, [deflated + b"junk"])
    yield "chunks-after-the-end", shape, rows, png(width, height, 6, [deflated]) + chunk(b"tEXt", b"a\0b")
    yield "damaged-ancillary-after", shape, rows, \
        png(width, height, 6, [deflated], after=chunk(b"tEXt", b"a\0b")[:-1] + b"\0")


def twin(shape, rows, case):
    """The same pixels and chunks, interlaced."""
    width, height, colour_type = shape
    channels = 3 if colour_type == 2 else 4
    before = after = b""
    if case.startswith("chunks-kept"):
        before, after = ANCILLARY_BEFORE, ANCILLARY_AFTER
    return png(width, height, colour_type, [zlib.compress(interlaced(width, height, channels, rows))], before, after,
               interlace=1)


def with_checksum(data, kind, change):
    """The first chunk of kind given a CRC changed by change."""
    at = 8
    while True:
        (length,) = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == kind:
            crc = at + 8 + length
            return data[:crc] + bytes([data[crc] ^ change]) + data[crc + 1:]
        at += 12 + length


def damaged_cases():
    """name, the file, what the refusal says."""
    width, height = 5, 4
    rows = pixels(width, height, 3, 3)
    raw = filtered(rows, 3, [1, 4, 2, 3])
    deflated = zlib.compress(raw)
    wrong_checksum = deflated[:-1] + bytes([deflated[-1] ^ 1])
    good = png(width, height, 2, [deflated], after=chunk(b"tEXt", b"a\0b"))
    end = len(good) - 12
    problem = "not a readable PNG ({}): truncated or damaged?".format
    yield "wrong-adler", png(width, height, 2, [wrong_checksum]), problem("IDAT stream error")
    # The checksum in a chunk of its own; libspng stops before reading it.
    yield "wrong-adler-apart", png(width, height, 2, split(wrong_checksum, len(deflated) - 4)), \
        problem("IDAT stream error")
    yield "no-adler", png(width, height, 2, [deflated[:-4]]), problem("IDAT stream too short")
    yield "too-little-data", png(width, height, 2, [zlib.compress(raw[:-1])]), problem("IDAT stream too short")
    yield "no-image-data", png(width, height, 2, [b""]), problem("IDAT stream too short")
    yield "data-chunks-apart", png(width, height, 2, [deflated[:9]], after=chunk(b"tEXt", b"a\0b") +
                                   chunk(b"IDAT", deflated[9:])), problem("IDAT stream too short")
    yield "bad-first-filter", png(width, height, 2, [zlib.compress(b"\5" + raw[1:])]), problem("invalid scanline filter")
    yield "bad-last-filter", png(width, height, 2, [zlib.compress(raw[:48] + b"\7" + raw[49:])]), \
        problem("invalid scanline filter")
    yield "bad-deflate", png(width, height, 2, [deflated[:2] + b"\xff" * 8 + deflated[10:]]), \
        problem("IDAT stream error")
    yield "bad-zlib-header", png(width, height, 2, [b"\x78\x9d" + deflated[2:]]), problem("IDAT stream error")
    yield "preset-dictionary", png(width, height, 2, [b"\x78\xbb" + deflated[2:]]), problem("IDAT stream error")
    yield "bad-header-crc", with_checksum(good, b"IHDR", 0x10), problem("invalid chunk checksum")
    yield "bad-data-crc", with_checksum(good, b"IDAT", 0x10), problem("invalid chunk checksum")
    two_chunks = png(width, height, 2, split(deflated, 6))
    last_crc = len(two_chunks) - 12 - 1
    yield "bad-last-data-crc", two_chunks[:last_crc] + bytes([two_chunks[last_crc] ^ 1]) + two_chunks[last_crc + 1:], \
        problem("invalid chunk checksum")
    yield "bad-end-crc", good[:-1] + bytes([good[-1] ^ 1]), problem("invalid chunk checksum")
    yield "cut-mid-data", good[:8 + 25 + 8 + len(deflated) // 2], problem("end of stream")
    yield "cut-after-data", good[:8 + 25 + 12 + len(deflated)], problem("end of stream")
    yield "no-end", good[:end], problem("end of stream")
    yield "end-not-empty", good[:end] + chunk(b"IEND", b"x"), problem("invalid chunk length")
    yield "unknown-critical-after", png(width, height, 2, [deflated], after=chunk(b"ABCD", b"x")), \
        problem("unknown critical chunk")
    yield "huge-data-chunk", good[:33] + struct.pack(">I", 0x80000000) + good[37:], \
        problem("chunk exceeds maximum standard length")
    # Faults far into a frame of many blocks of rows.
    raw, stride = big_raw(), 1 + 3 * BIG_SHAPE[0]
    late = zlib.compress(raw[:-stride] + b"\5" + raw[1 - stride:])
    yield "bad-filter-late", png(*BIG_SHAPE, [late]), problem("invalid scanline filter")
    big = png(*BIG_SHAPE, split(zlib.compress(raw), 100000))
    yield "cut-late", big[:len(big) * 9 // 10], problem("end of stream")
    deflated = zlib.compress(raw)
    at = len(deflated) * 9 // 10
    yield "bad-deflate-late", png(*BIG_SHAPE, [deflated[:at] + b"\xff" * 64 + deflated[at + 64:]]), \
        problem("IDAT stream error")
    yield "too-little-data-late", png(*BIG_SHAPE, [zlib.compress(raw[:-1])]), problem("IDAT stream too short")
    raw, stride = wide_raw(), 1 + 3 * WIDE_SHAPE[0]
    yield "bad-filter-wide", png(*WIDE_SHAPE, [zlib.compress(raw[:2 * stride] + b"\6" + raw[2 * stride + 1:])]), \
        problem("invalid scanline filter")
    wide = png(*WIDE_SHAPE, [zlib.compress(raw)])
    yield "cut-wide", wide[:len(wide) * 2 // 3], problem("end of stream")
    yield "data-after-the-end-marker", good[:end] + chunk(b"IEND", b"") + chunk(b"IDAT", deflated), None


class PngReading(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def render(self, folder, files):
        """Renders files (name: bytes) at once; the output folder."""
        source, out = os.path.join(self.folder, folder), os.path.join(self.folder, folder + "-out")
        os.makedirs(source)
        paths = []
        for name, data in files.items():
            paths.append(os.path.join(source, name + ".png"))
            with open(paths[-1], "wb") as file:
                file.write(data)
        result = subprocess.run([STRIPEHOST, "render", *paths, "-o", out], capture_output=True, text=True,
                                timeout=300)
        return out, result

    def test_frames_read_as_their_interlaced_twins(self):
        cases = list(frame_cases())
        out, result = self.render("frames", {name: data for name, _, _, data in cases})
        self.assertEqual(result.returncode, 0, result.stderr)
        twins, result = self.render("twins", {name: twin(shape, rows, name) for name, shape, rows, _ in cases})
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, shape, rows, _ in cases:
            with self.subTest(name), open(os.path.join(out, name + ".png"), "rb") as mine, \
                    open(os.path.join(twins, name + ".png"), "rb") as theirs:
                self.assertEqual(mine.read(), theirs.read())
        kept = [kind for kind, _ in png_tool.chunks(os.path.join(out, "chunks-kept.png"))]
        self.assertEqual(kept, [b"IHDR", b"gAMA", b"tEXt", b"zTXt", b"tIME", b"IDAT", b"IEND"])

    def test_damaged_frames_are_refused_in_libspngs_words(self):
        for name, data, problem in damaged_cases():
            with self.subTest(name):
                path, out = os.path.join(self.folder, name + ".png"), os.path.join(self.folder, name + "-out.png")
                with open(path, "wb") as file:
                    file.write(data)
                result = subprocess.run([STRIPEHOST, "render", path, "-o", out], capture_output=True, text=True,
                                        timeout=60)
                if problem is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    continue
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(f"{path}: {problem}", result.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--stripehost", required=True)
    options, rest = parser.parse_known_args()
    STRIPEHOST = os.path.abspath(options.stripehost)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
