"""Writes the image fuzz target's seeds from the PNG fixtures of the tests:
    python3 fuzz/write_image_seeds.py fuzz/seeds/image"""
import os
import sys

tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests")
sys.path.insert(0, tests)
sys.path.insert(0, os.path.join(tests, "stripehost"))
import hostile_files_test as hostile  # noqa: E402
import png_tool  # noqa: E402

TEN_ROWS = hostile.TEN_ROWS


def seeds():
    yield "grey_column", hostile.GOOD
    yield "alpha", png_tool.encode(1, 10, [bytes([v, v, v, 255 - v]) for v in TEN_ROWS], colour_type=6)
    yield "palette_transparency", png_tool.encode(1, 10, [bytes([i]) for i in range(10)], colour_type=3,
                                                  palette=[(v, v, v) for v in TEN_ROWS], trns=[0, 50])
    yield "grey_alpha_16_bit", png_tool.encode(2, 3, [bytes([v, 0, 255, 0] * 2) for v in (1, 2, 3)], colour_type=4,
                                               bit_depth=16)
    yield "wide_rgb", png_tool.encode(17, 2, [bytes(range(51)), bytes(range(51, 102))])
    for name, data in hostile.OTHER_FORMATS.items():
        yield os.path.splitext(name)[0], data
    for name, data, _ in hostile.HOSTILE_INPUTS:
        if isinstance(data, bytes):
            yield os.path.splitext(name)[0], data


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
