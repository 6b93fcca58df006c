"""Writes the image fuzz target's seeds from the PNG fixtures of the tests,
and the same frame in other formats and sample types (through oiiotool):
    python3 fuzz/write_image_seeds.py fuzz/seeds/image"""
import os
import shutil
import subprocess
import sys
import tempfile

tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests")
sys.path.insert(0, tests)
sys.path.insert(0, os.path.join(tests, "stripehost"))
import hostile_files_test as hostile  # noqa: E402
import png_read_test  # noqa: E402
import png_tool  # noqa: E402
import pnm_tool  # noqa: E402

TEN_ROWS = hostile.TEN_ROWS


def seeds():
    yield "grey_column", hostile.GOOD
    yield "alpha", png_tool.encode(1, 10, [bytes([v, v, v, 255 - v]) for v in TEN_ROWS], colour_type=6)
    yield "palette_transparency", png_tool.encode(1, 10, [bytes([i]) for i in range(10)], colour_type=3,
                                                  palette=[(v, v, v) for v in TEN_ROWS], trns=[0, 50])
    yield "grey_alpha_16_bit", png_tool.encode(2, 3, [bytes([v, 0, 255, 0] * 2) for v in (1, 2, 3)], colour_type=4,
                                               bit_depth=16)
    yield "wide_rgb", png_tool.encode(17, 2, [bytes(range(51)), bytes(range(51, 102))])
    # Frames our own image data reader takes, whole and damaged.
    kept = {"c2-w5-every-filter", "c6-w17-every-filter", "c6-w1-paeth", "many-chunks", "empty-chunks",
            "cut-mid-row", "chunks-kept", "more-data-than-rows"}
    for name, _, _, data in png_read_test.frame_cases():
        if name in kept:
            yield "read_" + name, data
    for name, data, _ in png_read_test.damaged_cases():
        if name in {"wrong-adler-apart", "no-adler", "bad-last-filter", "bad-deflate", "data-chunks-apart",
                    "bad-last-data-crc"}:
            yield "read_" + name, data
    for name, data in hostile.OTHER_FORMATS.items():
        yield os.path.splitext(name)[0], data
    for name, data, _ in hostile.HOSTILE_INPUTS:
        if isinstance(data, bytes):
            yield os.path.splitext(name)[0], data


# name, oiiotool's options from the 8-bit PNG, the file's extension
OTHER_FORMATS = [
    ("tiff_16_bit", ["-d", "uint16"], "tif"),
    ("tiff_float", ["-d", "float"], "tif"),
    ("exr_half", ["-d", "half"], "exr"),
    ("exr_tiled", ["-d", "half", "--tile", "2", "2"], "exr"),
    ("targa", [], "tga"),
    ("dpx_10_bit", ["-d", "uint10"], "dpx"),
    ("sgi", [], "sgi"),
    ("bmp", [], "bmp"),
    ("jpeg", [], "jpg"),
]


def other_formats():
    """The ten-row column in other formats; none where oiiotool is missing."""
    if shutil.which("oiiotool") is None:
        return
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "column.png")
        with open(source, "wb") as file:
            file.write(hostile.GOOD)
        for name, options, extension in OTHER_FORMATS:
            target = os.path.join(scratch, f"{name}.{extension}")
            subprocess.run(["oiiotool", source, *options, "-o", target], check=True, capture_output=True)
            with open(target, "rb") as file:
                yield name, file.read()
        target = os.path.join(scratch, "edges.pfm")
        pnm_tool.write_pfm(target, 1, 5, [0.0, 1.0, 4.5, float("nan"), -0.5], channels=1)
        with open(target, "rb") as file:
            yield "pfm_edges", file.read()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in [*seeds(), *other_formats()]:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
