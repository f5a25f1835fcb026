#!/usr/bin/python3
"""Writes the page files of Tests/data/images: pages made by ImageMagick's
convert and libtiff's tiffcp, some of them then damaged or made to lie about
their size, and BMP headers written byte by byte.

Run with /usr/bin/python3 (standard library only) from any folder:
    /usr/bin/python3 Tests/data/images/make_images.py
It needs /usr/bin/convert (Debian's imagemagick) and /usr/bin/tiffcp
(Debian's libtiff-tools). Both are needed only to make these files again;
the build and the tests do not use them, so the project's install script
does not install them.
"""

import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = "/usr/bin/convert"
TIFFCP = "/usr/bin/tiffcp"

# TIFF tags and field types used here.
IMAGE_WIDTH, IMAGE_LENGTH, BITS_PER_SAMPLE, COMPRESSION = 256, 257, 258, 259
PHOTOMETRIC, STRIP_OFFSETS, ROWS_PER_STRIP, STRIP_BYTE_COUNTS = 262, 273, 278, 279
SHORT, LONG = 3, 4
TYPE_SIZES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8}


def run(*args):
    subprocess.run(args, check=True)


def read(name):
    with open(os.path.join(HERE, name), "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def read_ifd(data):
    """The first directory of a classic little-endian TIFF: {tag: (type, count, raw value bytes)}."""
    assert data[:4] == b"II*\0", "a classic little-endian TIFF"
    (ifd,) = struct.unpack_from("<I", data, 4)
    (count,) = struct.unpack_from("<H", data, ifd)
    entries = {}
    for k in range(count):
        tag, kind, n, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * k)
        size = TYPE_SIZES[kind] * n
        raw = data[ifd + 10 + 12 * k: ifd + 10 + 12 * k + size] if size <= 4 else data[value: value + size]
        entries[tag] = (kind, n, raw)
    return entries


def values(entry):
    kind, n, raw = entry
    return list(struct.unpack("<%d%s" % (n, "H" if kind == SHORT else "I"), raw))


def longs(*numbers):
    return (LONG, len(numbers), struct.pack("<%dI" % len(numbers), *numbers))


def build_tiff(pages):
    """A classic little-endian TIFF: each page is (strip byte strings, {tag: entry});
    every directory comes before the data, StripOffsets and StripByteCounts are
    filled in. Strips given as an int reuse the data of that earlier strip."""
    out = bytearray(b"II*\0\0\0\0\0")
    link = 4
    placed = []
    for strips, entries in pages:
        entries = dict(entries)
        entries[STRIP_OFFSETS] = longs(*([0] * len(strips)))
        entries[STRIP_BYTE_COUNTS] = longs(*[len(s) if isinstance(s, bytes) else len(placed[s][1]) for s in strips])
        ifd = len(out)
        struct.pack_into("<I", out, link, ifd)
        tags = sorted(entries)
        out += struct.pack("<H", len(tags)) + bytes(12 * len(tags)) + bytes(4)
        link = ifd + 2 + 12 * len(tags)
        for k, tag in enumerate(tags):
            kind, n, raw = entries[tag]
            at = ifd + 2 + 12 * k
            struct.pack_into("<HHI", out, at, tag, kind, n)
            if len(raw) <= 4:
                out[at + 8: at + 8 + len(raw)] = raw
            else:
                if len(out) % 2:
                    out += b"\0"
                struct.pack_into("<I", out, at + 8, len(out))
                out += raw
            if tag == STRIP_OFFSETS:
                offsets_at = at + 8 if n == 1 else struct.unpack_from("<I", out, at + 8)[0]
        for i, strip in enumerate(strips):
            if isinstance(strip, bytes):
                placed.append((len(out), strip))
                out += strip
                offset = placed[-1][0]
            else:
                offset = placed[strip][0]
            struct.pack_into("<I", out, offsets_at + 4 * i, offset)
    return bytes(out)


def page_of(data):
    """The strips and the other entries of a single-page file."""
    entries = read_ifd(data)
    offsets = values(entries.pop(STRIP_OFFSETS))
    counts = values(entries.pop(STRIP_BYTE_COUNTS))
    return [data[o: o + c] for o, c in zip(offsets, counts)], entries


def zero_strip(data, index):
    """The file with the bytes of one strip of its first directory zeroed."""
    entries = read_ifd(data)
    offset = values(entries[STRIP_OFFSETS])[index]
    count = values(entries[STRIP_BYTE_COUNTS])[index]
    return data[:offset] + bytes(count) + data[offset + count:]


def bmp_header(width, height, bit_count, file_size=62, off_bits=62):
    """A 14-byte file header and a 40-byte info header, then two colour entries."""
    return (b"BM" + struct.pack("<IHHI", file_size, 0, 0, off_bits)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0, 0, 11811, 11811, 0, 0)
            + bytes([0, 0, 0, 0, 255, 255, 255, 0]))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        def tmp_path(name):
            return os.path.join(tmp, name)

        # An A4 page at 300 dpi with five staves, as a scanner would give it.
        staves = []
        for s in range(5):
            for line in range(5):
                y = 400 + 600 * s + 25 * line
                staves += ["-draw", "rectangle 200,%d 2280,%d" % (y, y + 2)]
            staves += ["-draw", "rectangle 1200,%d 1203,%d" % (400 + 600 * s, 502 + 600 * s)]
        run(CONVERT, "-size", "2480x3508", "xc:white", "-fill", "black", *staves, "-density", "300",
            "-units", "PixelsPerInch", "-monochrome", "-compress", "Group4", os.path.join(HERE, "a4-staves-g4.tif"))

        # A blank A4 page: Group 4 stores it in one bit a row, as dense as that
        # compression gets; Deflate as tiffcp writes it.
        run(CONVERT, "-size", "2480x3508", "xc:white", "-density", "300", "-units", "PixelsPerInch",
            "-monochrome", "-compress", "Group4", os.path.join(HERE, "blank-a4-g4.tif"))
        run(TIFFCP, "-c", "zip", os.path.join(HERE, "blank-a4-g4.tif"), os.path.join(HERE, "blank-a4-zip.tif"))

        # A hundred pages of the staff page, as a long scan keeps them.
        run(CONVERT, os.path.join(HERE, "a4-staves-g4.tif"), "-duplicate", "99", "-compress", "Group4",
            os.path.join(HERE, "scan-100-pages.tif"))

        # The staff page with its directory first, cut in the middle of its
        # strip, as a transfer that stopped would leave it.
        strips, entries = page_of(read("a4-staves-g4.tif"))
        whole = build_tiff([(strips, entries)])
        write("cut-in-strip.tif", whole[: len(whole) - len(strips[0]) // 2])

        # The same page whose strip holds only its first three fifths: the file ends
        # where its strip says, but the rows run out in the middle of the page.
        write("short-strip.tif", build_tiff([([strips[0][: len(strips[0]) * 3 // 5]], entries)]))

        # A page in strips of 16 rows whose last strip points past the file's end.
        run(TIFFCP, "-c", "packbits", "-r", "16", os.path.join(HERE, "a4-staves-g4.tif"), tmp_path("packbits.tif"))
        with open(tmp_path("packbits.tif"), "rb") as f:
            data = bytearray(f.read())
        (ifd_offset,) = struct.unpack_from("<I", data, 4)
        (count,) = struct.unpack_from("<H", data, ifd_offset)
        for k in range(count):
            tag, kind, n, value = struct.unpack_from("<HHII", data, ifd_offset + 2 + 12 * k)
            if tag == STRIP_OFFSETS:
                struct.pack_into("<I", data, value + 4 * (n - 1), len(data) + 4096)
        write("strip-past-end.tif", bytes(data))

        # A colour page (red left, blue right, a green band) in JPEG with
        # YCbCr samples, as tiffcp writes it from RGB.
        run(CONVERT, "-size", "64x48", "xc:red", "-fill", "blue", "-draw", "rectangle 32,0 63,47", "-fill", "lime",
            "-draw", "rectangle 0,16 63,31", "-depth", "8", "-type", "TrueColor", "-compress", "None",
            tmp_path("rgb.tif"))
        run(TIFFCP, "-c", "jpeg:90", "-r", "16", tmp_path("rgb.tif"), os.path.join(HERE, "jpeg-ycbcr.tif"))

        # The same page with its second strip zeroed: within the file, but no
        # JPEG data, so its rows fail to decode.
        write("jpeg-bad-strip.tif", zero_strip(read("jpeg-ycbcr.tif"), 1))

        # The staff page claiming to be 100,000 x 100,000 pixels.
        lying = dict(entries)
        lying[IMAGE_WIDTH] = longs(100000)
        lying[IMAGE_LENGTH] = longs(100000)
        lying[ROWS_PER_STRIP] = longs(100000)
        write("lying-100000.tif", build_tiff([(strips, lying)]))

        # The same lie in JPEG, which the strips cannot bound, and in a coding
        # libtiff does not know: the Group 4 strip is no data of either.
        for name, coding in (("lying-100000-jpeg.tif", 7), ("lying-100000-unknown.tif", 65000)):
            write(name, build_tiff([(strips, {**lying, COMPRESSION: (SHORT, 1, struct.pack("<H", coding))})]))

        # Eight pages that share the staff page's strip, each claiming
        # 40,000 x 40,000 pixels.
        shared = dict(lying)
        for tag in (IMAGE_WIDTH, IMAGE_LENGTH, ROWS_PER_STRIP):
            shared[tag] = longs(40000)
        write("shared-strip-8.tif", build_tiff([(strips, shared)] + [([0], shared)] * 7))

        # Eight pages that share one strip of 2,000 bytes of set bits: in
        # Group 4 every set bit ends a blank row of any width, so each page
        # alone is a true blank page of 16,000 x 16,000 pixels.
        blank = dict(shared)
        for tag in (IMAGE_WIDTH, IMAGE_LENGTH, ROWS_PER_STRIP):
            blank[tag] = longs(16000)
        write("shared-blank-strip-8.tif", build_tiff([([b"\xff" * 2000], blank)] + [([0], blank)] * 7))

    # BMP headers whose stride times height is beyond any 64-bit size.
    write("bmp-huge-bitcount.bmp", bmp_header(0x7FFFFFFF, 0x7FFFFFFF, 65535))
    write("bmp-huge-32bit.bmp", bmp_header(0x7FFFFFFF, 0x7FFFFFFF, 32))


if __name__ == "__main__":
    main()
