"""PPM, PGM and PFM files written and read by hand, for fixtures with exact
16-bit and float samples and for reading back what another tool converted
to them; independent of the libraries stripehost uses."""
import struct


def write_ppm(path, width, height, samples, channels=3, maxval=65535):
    """samples: width x height x channels whole numbers, row by row."""
    magic = b"P6" if channels == 3 else b"P5"
    body = struct.pack(f">{len(samples)}{'H' if maxval > 255 else 'B'}", *samples)
    with open(path, "wb") as file:
        file.write(magic + f"\n{width} {height}\n{maxval}\n".encode() + body)


def write_pfm(path, width, height, samples, channels=3):
    """samples: floats row by row from the top; PFM stores the bottom row first."""
    rows = [samples[y * width * channels:(y + 1) * width * channels] for y in range(height)]
    flat = [v for row in reversed(rows) for v in row]
    magic = b"PF" if channels == 3 else b"Pf"
    with open(path, "wb") as file:
        file.write(magic + f"\n{width} {height}\n-1.0\n".encode() + struct.pack(f"<{len(flat)}f", *flat))


def _header(data, count):
    fields, at = [], 0
    while len(fields) < count:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    return fields, at + 1


def read(path):
    """(width, height, channels, samples) of a P5/P6 (8 or 16 bits) or Pf/PF file,
    samples row by row from the top."""
    with open(path, "rb") as file:
        data = file.read()
    (magic, width, height, scale), at = _header(data, 4)
    width, height = int(width), int(height)
    channels = 3 if magic in (b"P6", b"PF") else 1
    count = width * height * channels
    if magic in (b"PF", b"Pf"):
        order = "<" if float(scale) < 0 else ">"
        flat = list(struct.unpack(f"{order}{count}f", data[at:at + 4 * count]))
        rows = [flat[y * width * channels:(y + 1) * width * channels] for y in range(height)]
        return width, height, channels, [v for row in reversed(rows) for v in row]
    wide = int(scale) > 255
    samples = struct.unpack(f">{count}{'H' if wide else 'B'}", data[at:at + count * (2 if wide else 1)])
    return width, height, channels, list(samples)
