"""Small PNG writer and reader for the stripehost tests, independent of the
PNG library stripehost uses."""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode(width, height, rows, colour_type=2, bit_depth=8, palette=None, trns=None, before=(), after=()):
    """rows: one bytes object per row of raw samples (no filter byte);
    before, after: (kind, body) chunks before and after the image data."""
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    data += b"".join(_chunk(kind, body) for kind, body in before)
    if palette is not None:
        data += _chunk(b"PLTE", b"".join(bytes(entry) for entry in palette))
    if trns is not None:
        data += _chunk(b"tRNS", bytes(trns))
    data += _chunk(b"IDAT", zlib.compress(raw))
    return data + b"".join(_chunk(kind, body) for kind, body in after) + _chunk(b"IEND", b"")


def chunks(path):
    """(kind, body) of every chunk of the file, in order."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    found, at = [], 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        found.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    return found


def write(path, *args, **kwargs):
    with open(path, "wb") as file:
        file.write(encode(*args, **kwargs))


def grey_column(values):
    """One column wide, 8-bit RGB, red = green = blue = value per row."""
    return encode(1, len(values), [bytes([v, v, v]) for v in values])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read(path):
    """Returns (width, height, channels, rows) of an 8-bit RGB or RGBA PNG,
    rows as lists of pixel tuples."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            row[i] = (row[i] + [0, left, up, (left + up) // 2, _paeth(left, up, corner)][kind]) & 0xFF
        rows.append([tuple(row[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = row
    return width, height, channels, rows
