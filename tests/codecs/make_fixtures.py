# Writes the codec test fixtures into the folder given, with independent encoders (Pillow and
# ImageMagick), and beside each file its pixels as those tools decode them: <name>.rgba (RGBA
# bytes, rows top to bottom) and <name>.txt ("width height frames").
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageCms

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
W, H = 37, 23  # odd sizes put padding bits in one-bit rows


def pattern(mode):
    im = Image.new("RGBA", (W, H))
    px = im.load()
    for y in range(H):
        for x in range(W):
            px[x, y] = ((x * 7 + y * 3) % 256, (x * y * 5) % 256, (255 - x * 6) % 256,
                        (x * 11 + y * 17) % 256)
    return im if mode == "RGBA" else im.convert(mode)


def reference(name, im, frames=1):
    with open(os.path.join(out, name + ".rgba"), "wb") as f:
        f.write(im.convert("RGBA").tobytes())
    with open(os.path.join(out, name + ".txt"), "w") as f:
        f.write("%d %d %d\n" % (im.size[0], im.size[1], frames))


def pillow(name, im, **save):
    path = os.path.join(out, name)
    im.save(path, **save)
    reference(name, Image.open(path))


def raw(name, path=None):
    # The decoded samples in the file's own model (L, RGB or CMYK with 255 full ink).
    with open(os.path.join(out, name + ".raw"), "wb") as f:
        f.write(Image.open(path or os.path.join(out, name)).tobytes())


def magick(name, source, *args):
    path = os.path.join(out, name)
    subprocess.check_call(["convert", os.path.join(out, source)] + list(args) + [path])
    decoded = Image.open(path)
    if decoded.mode in ("I", "I;16", "I;16B"):
        # Pillow keeps 16-bit gray as integers; the decoders keep the high byte.
        decoded = decoded.point(lambda v: v / 256).convert("L")
    reference(name, decoded)


# PNG: every colour type and depth, transparency, interlacing, resolution, a profile.
pillow("gray1.png", pattern("1"))
pillow("gray8.png", pattern("L"))
pillow("graya8.png", pattern("LA"))
pillow("rgb8.png", pattern("RGB"))
pillow("rgba8.png", pattern("RGBA"))
pillow("rgb8-trns.png", pattern("RGB").point(lambda v: v & 0xF0), transparency=(0x10, 0x20, 0xF0))
pillow("gray8-trns.png", pattern("L"), transparency=0x40)
pillow("palette8.png", pattern("RGB").quantize(200))
for bits in (1, 2, 4):
    pillow("palette%d.png" % bits, pattern("RGB").quantize(1 << bits), bits=bits)
palette = pattern("RGB").quantize(16)
pillow("palette-trns.png", palette, transparency=bytes([i * 16 for i in range(16)]))
pillow("rgb-300dpi.png", pattern("RGB"), dpi=(300, 150))
for bits in (2, 4):
    # Neither tool writes 2- or 4-bit gray: the chunks are written here, and Pillow decodes them.
    rows = b""
    for y in range(H):
        value, filled, row = 0, 0, bytearray()
        for x in range(W):
            value = (value << bits) | ((x + y * 3) % (1 << bits))
            filled += bits
            if filled == 8:
                row.append(value)
                value, filled = 0, 0
        if filled:
            row.append(value << (8 - filled))
        rows += b"\0" + bytes(row)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    name = "gray%d.png" % bits
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, bits, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    reference(name, Image.open(os.path.join(out, name)))
magick("gray16.png", "gray8.png", "-evaluate", "multiply", "0.7", "-depth", "16",
       "-define", "png:bit-depth=16", "-define", "png:color-type=0")
magick("rgb16.png", "rgb8.png", "-depth", "16", "-define", "png:bit-depth=16",
       "-define", "png:color-type=2")
magick("rgba16.png", "rgba8.png", "-depth", "16", "-define", "png:bit-depth=16",
       "-define", "png:color-type=6")
magick("rgba-interlaced.png", "rgba8.png", "-interlace", "PNG")
magick("palette-interlaced.png", "palette4.png", "-interlace", "PNG")

# An sRGB profile made by Pillow's colour management module.
profile = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
with open(os.path.join(out, "profile.icc"), "wb") as f:
    f.write(profile)
pillow("rgb-icc.png", pattern("RGB"), icc_profile=bytes(profile))

# JPEG: gray, RGB, CMYK (Adobe's inverted form), progressive, profiles, densities.
for name, mode, save in [
    ("gray.jpg", "L", {}),
    ("rgb.jpg", "RGB", {"quality": 90}),
    ("cmyk.jpg", "CMYK", {}),
    ("progressive.jpg", "RGB", {"progressive": True}),
    ("rgb-300dpi.jpg", "RGB", {"dpi": (300, 300)}),
    ("rgb-icc.jpg", "RGB", {"icc_profile": profile}),
]:
    pillow(name, pattern(mode), **save)
    raw(name)
# A profile larger than one marker holds (65,519 bytes) is split over several APP2 markers.
big = bytearray(profile) + bytes(150000)
big[0:4] = len(big).to_bytes(4, "big")
with open(os.path.join(out, "big.icc"), "wb") as f:
    f.write(big)
pillow("rgb-bigicc.jpg", pattern("RGB"), icc_profile=bytes(big))
exif = Image.Exif()
exif[0x011A] = 200.0
exif[0x011B] = 100.0
exif[0x0128] = 2
pattern("RGB").save(os.path.join(out, "rgb-exif.jpg"), exif=exif.tobytes())

# A progressive file whose last scan is repeated until it has 150: every scan is legal, and
# every one passes over the whole image.
with open(os.path.join(out, "progressive.jpg"), "rb") as f:
    jpeg = f.read()
last = jpeg.rfind(b"\xff\xda")
scan = jpeg[last:jpeg.rfind(b"\xff\xd9")]
scans = jpeg.count(b"\xff\xda")
with open(os.path.join(out, "many-scans.jpg"), "wb") as f:
    f.write(jpeg[:last] + scan * (151 - scans) + b"\xff\xd9")
magick("cmyk-magick.jpg", "rgb8.png", "-colorspace", "CMYK")
raw("cmyk-magick.jpg")

# TIFF: each compression and photometric interpretation, alpha, 16 bits, tiles, pages.
for name, mode, save in [
    ("rgb-none.tif", "RGB", {"compression": "raw"}),
    ("rgb-lzw.tif", "RGB", {"compression": "tiff_lzw"}),
    ("rgb-deflate.tif", "RGB", {"compression": "tiff_adobe_deflate"}),
    ("rgb-packbits.tif", "RGB", {"compression": "packbits"}),
    ("rgba-lzw.tif", "RGBA", {"compression": "tiff_lzw"}),
    ("gray-lzw.tif", "L", {"compression": "tiff_lzw"}),
    ("cmyk-lzw.tif", "CMYK", {"compression": "tiff_lzw"}),
    ("palette.tif", "P", {}),
    ("bilevel-g3.tif", "1", {"compression": "group3"}),
    ("bilevel-g4.tif", "1", {"compression": "group4"}),
    ("rgb-300dpi.tif", "RGB", {"dpi": (300, 200)}),
]:
    source = pattern("RGB").quantize(60) if mode == "P" else pattern(mode)
    pillow(name, source, **save)
    raw(name)
pillow("rgb-jpeg.tif", pattern("RGB"), compression="jpeg", quality=95)
raw("rgb-jpeg.tif")
# Pillow writes one-bit pages MinIsBlack, ImageMagick MinIsWhite.
magick("bilevel-miniswhite.tif", "gray1.png", "-compress", "group4")
magick("gray-miniswhite.tif", "gray8.png", "-define", "quantum:polarity=min-is-white")
magick("rgb16.tif", "rgb16.png", "-depth", "16", "-compress", "zip")
magick("rgb-tiled.tif", "rgb8.png", "-define", "tiff:tile-geometry=16x16", "-compress", "lzw")
magick("rgb-40dpcm.tif", "rgb8.png", "-units", "PixelsPerCentimeter", "-density", "40")
pages = [pattern("RGB"), pattern("L").resize((20, 10)), pattern("CMYK").resize((9, 30))]
pages[0].save(os.path.join(out, "pages.tif"), save_all=True, append_images=pages[1:],
              compression="tiff_deflate")
multi = Image.open(os.path.join(out, "pages.tif"))
for i in range(3):
    multi.seek(i)
    reference("pages.tif.%d" % i, multi, 3)

# GIF: a transparent index, and frames that Pillow stores as changed rectangles over the
# frame before, composed for reference by ImageMagick.
pillow("transparent.gif", pattern("RGB").quantize(32), transparency=5)
frames = []
for i in range(3):
    frame = pattern("RGB")
    frame.paste((200, 30 * i, 40), (5 + i * 7, 4, 15 + i * 7, 12))
    # One palette for all, so that Pillow stores only the rectangle that changed.
    frames.append(frame.quantize(64) if i == 0 else frame.quantize(palette=frames[0]))
frames[0].save(os.path.join(out, "frames.gif"), save_all=True, append_images=frames[1:],
               duration=100, loop=0)
subprocess.check_call(["convert", os.path.join(out, "frames.gif"), "-coalesce",
                       "PNG32:" + os.path.join(out, "frames-%d.png")])
for i in range(3):
    reference("frames.gif.%d" % i, Image.open(os.path.join(out, "frames-%d.png" % i)), 3)

with open(os.path.join(out, "done"), "w") as f:
    f.write("ok\n")
