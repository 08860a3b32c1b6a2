"""Bad input from Python is a Python exception with the library's message, never a crash."""

import gc

import numpy as np
import pytest

import drawingm as dm
from conftest import FONT


def context():
    return dm.RenderContext(dm.TraceDevice())


def open_page():
    page = dm.RenderContext(dm.PdfDevice())
    page.start_document()
    page.start_page(595, 842)
    return page


CASES = [
    # Wrong types and None where an object is needed.
    ("colour channel as text", lambda: dm.RGBColor("red", 0, 0), TypeError),
    ("brush without colour", lambda: dm.SolidColorBrush(None), TypeError),
    ("stroke of a number", lambda: dm.Stroke(5), TypeError),
    ("context without device", lambda: dm.RenderContext(None), TypeError),
    ("fill of a colour", lambda: setattr(context(), "fill", dm.RGBColor()), TypeError),
    ("draw None path", lambda: context().draw_path(None), TypeError),
    ("draw None image", lambda: open_page().draw_image(None, 0, 0, 1, 1), TypeError),
    ("clip of None", lambda: context().add_clip(None), TypeError),
    ("polygon of words", lambda: context().draw_polygon(["ab", "cd"]), TypeError),
    ("shape without font", lambda: dm.shape("x", None), TypeError),
    ("space of a word", lambda: dm.Bitmap(np.zeros((2, 2, 3), np.uint8), space="rgb"), TypeError),
    ("centre of three", lambda: context().rotate(10, centre=(1, 2, 3)), TypeError),
    ("CMYK fallback", lambda: dm.ICCColor([0.5], dm.ColorSpace.shared(dm.ColorSpaceType.RGB),
                                          fallback=dm.CMYKColor()), TypeError),
    ("PDF path of a number", lambda: dm.PdfDevice(123), TypeError),
    ("text of None", lambda: context().draw_text(None, 0, 0), TypeError),
    ("coordinate of text", lambda: open_page().draw_line(0, "1", 2, 3), TypeError),
    ("coordinate missing", lambda: open_page().draw_text("x", 0), TypeError),
    ("unknown keyword", lambda: open_page().draw_rectangle(0, 0, 1, 1, radius=2), TypeError),
    ("keyword given twice", lambda: open_page().draw_line(0, 0, 1, 1, x1=0), TypeError),
    ("too many arguments", lambda: open_page().draw_line(0, 0, 1, 1, 5), TypeError),
    ("alignment of a number", lambda: open_page().draw_text("x", 0, 0, align=1), TypeError),
    ("deleted fill", lambda: delattr(context(), "fill"), TypeError),
    # Values out of range.
    ("colour channel 256", lambda: dm.RGBColor(256, 0, 0), ValueError),
    ("opacity 2", lambda: dm.SolidColorBrush(dm.RGBColor(), opacity=2), ValueError),
    ("negative width", lambda: dm.Stroke(dm.RGBColor(), width=-1), ValueError),
    ("font size 0", lambda: dm.Font(FONT, 0), ValueError),
    ("NaN coordinate", lambda: dm.Path().move_to(float("nan"), 0), ValueError),
    ("tint above 1", lambda: dm.SpotColor("Ink", 1.5, dm.SpotColorFunction.parse("rgb(1,2,3)")),
     ValueError),
    ("unknown ink", lambda: dm.SpotColor("No Such Ink 12345"), ValueError),
    ("tint function text", lambda: dm.SpotColorFunction.parse("hsv(1, 2, 3)"), ValueError),
    ("filter text", lambda: dm.ImageFilter.parse("resample(abc)"), ValueError),
    ("resolution 0", lambda: dm.ImageFilter(resolution=0), ValueError),
    ("cairo format", lambda: dm.CairoDevice("x", format="tiff"), ValueError),
    ("path index", lambda: dm.Path()[0], IndexError),
    ("text alignment", lambda: context().draw_text("x", 0, 0, align="middle"), ValueError),
    ("infinite line", lambda: open_page().draw_line(0, 0, float("inf"), 1), ValueError),
    ("NaN rectangle", lambda: open_page().draw_rectangle(0, 0, 1, 1, rx=float("nan")),
     ValueError),
    ("NaN image place", lambda: open_page().draw_image(
        dm.image_from_array(np.zeros((1, 1), np.uint8)), float("nan"), 0, 1, 1), ValueError),
    ("frame 1 of 1", lambda: dm.image_from_array(np.zeros((1, 1), np.uint8)).bitmap(1),
     ValueError),
    ("pattern cell 0", lambda: dm.PatternBrush(dm.TraceDevice(), 0, 10), ValueError),
    # Arrays of the wrong dtype, shape or stride.
    ("float pixels", lambda: dm.Bitmap(np.zeros((2, 2, 3), np.float32)), TypeError),
    ("int16 pixels", lambda: dm.Bitmap(np.zeros((2, 2), np.int16)), TypeError),
    ("1-d pixels", lambda: dm.Bitmap(np.zeros(12, np.uint8)), ValueError),
    ("4-d pixels", lambda: dm.Bitmap(np.zeros((1, 2, 2, 3), np.uint8)), ValueError),
    ("6 channels", lambda: dm.Bitmap(np.zeros((2, 2, 6), np.uint8)), ValueError),
    ("empty image", lambda: dm.Bitmap(np.zeros((0, 4, 3), np.uint8)), ValueError),
    ("5 channels without space", lambda: dm.Bitmap(np.zeros((2, 2, 5), np.uint8)), ValueError),
    ("planar stride", lambda: dm.Bitmap(np.zeros((3, 4, 4), np.uint8).transpose(1, 2, 0)),
     ValueError),
    ("every other column", lambda: dm.Bitmap(np.zeros((4, 8, 3), np.uint8)[:, ::2]), ValueError),
    ("flipped rows", lambda: dm.Bitmap(np.zeros((4, 4, 3), np.uint8)[::-1]), ValueError),
    ("channels of 2 bytes stride", lambda: dm.Bitmap(np.zeros((2, 2, 6), np.uint8)[:, :, ::2]),
     ValueError),
    ("CMYK space for 3 channels",
     lambda: dm.Bitmap(np.zeros((2, 2, 3), np.uint8), space=dm.ColorSpaceType.CMYK), dm.Error),
    # The library's own refusals.
    ("drawing outside a page",
     lambda: dm.RenderContext(dm.PdfDevice()).draw_line(0, 0, 1, 1), dm.Error),
    ("image file that is not one", lambda: dm.read_image(b"not an image", "x.png"), dm.Error),
    ("missing image file", lambda: dm.open_image("/nonexistent/logo.png"), dm.Error),
    ("ICC bytes too short", lambda: dm.ICCColorSpace.from_bytes(b"abc"), ValueError),
    ("ICC file that is not one", lambda: dm.ICCColorSpace.from_file(__file__), ValueError),
]


@pytest.mark.parametrize("name,call,expected", CASES, ids=[case[0] for case in CASES])
def test_bad_input_raises(name, call, expected):
    with pytest.raises(expected):
        call()


def test_library_errors_carry_the_message_and_where_it_came_from():
    with pytest.raises(dm.Error) as raised:
        dm.open_image("/nonexistent/logo.png")
    assert "/nonexistent/logo.png" in str(raised.value)
    with pytest.raises(dm.Error, match=r"outside a page \(PdfOutputContext:\d+\)"):
        dm.RenderContext(dm.PdfDevice()).draw_line(0, 0, 1, 1)
    # The kinds are also the built-in exceptions a caller would catch.
    assert issubclass(dm.NullPointerError, ValueError) and issubclass(dm.Error, RuntimeError)
    assert issubclass(dm.IndexOutOfBoundsError, IndexError)


def test_device_used_after_its_document_ended():
    device = dm.PdfDevice()
    page = dm.RenderContext(device)
    with page.document(), page.page():
        page.draw_line(0, 0, 10, 10)
    pages = device.data
    with pytest.raises(dm.Error):
        page.start_page(595, 842)
    with pytest.raises(dm.Error):
        dm.RenderContext(device).draw_rectangle(0, 0, 1, 1)
    assert device.data == pages


def test_blocks_keep_completed_pages_when_the_drawing_raises():
    device = dm.PdfDevice()
    page = dm.RenderContext(device)
    with pytest.raises(ZeroDivisionError):
        with page.document():
            with page.page():
                page.draw_line(0, 0, 10, 10)
            with page.page():
                1 / 0
    assert device.page_count == 2 and device.data.rstrip().endswith(b"%%EOF")
    block = page.scope()
    with block:
        with pytest.raises(ValueError):
            block.__enter__()


def test_objects_outlive_what_made_them():
    page = dm.RenderContext(dm.SvgDevice())
    scope = page.scope()
    fragment = page.create_fragment(10, 10)
    brush = dm.PatternBrush(fragment, 10, 10)
    run = dm.shape("kept", dm.Font(FONT, 10))
    glyphs = run.glyphs
    bitmap = dm.Bitmap(np.full((3, 3), 7, np.uint8))
    view = bitmap.to_array()
    image = dm.RawImage(bitmap)
    chapter = dm.Bookmark("Chapter", parent=dm.Bookmark("Book"))
    del page, fragment, run, bitmap
    gc.collect()
    with scope:
        pass
    assert brush.type == dm.BrushType.PATTERN
    assert chapter.parent.title == "Book"
    assert glyphs.size == 4 and view.sum() == 63 and image.width == 3
    with pytest.raises(ValueError):
        view[0, 0] = 1  # read-only: the bitmap may be shared


def test_text_reaches_the_library_unchanged_whatever_its_storage():
    # Python keeps text in one, two or four bytes a character; each is converted on its own.
    rng = np.random.default_rng(11)
    pools = [range(0x20, 0x100), range(0x100, 0xD800), range(0xE000, 0x10000),
             range(0x10000, 0x10FFFF)]
    for trial in range(200):
        chosen = [pools[i] for i in sorted(set(rng.integers(0, 4, size=2)))]
        text = "".join(chr(int(rng.choice(pool.stop - pool.start)) + pool.start)
                       for pool in chosen for _ in range(int(rng.integers(0, 12))))
        assert dm.Bookmark(text).title == text, ascii(text)
    for lone in ("\ud800", "a\udfffb", "\U0001F600\udc00"):
        with pytest.raises(TypeError):
            dm.Bookmark(lone)
