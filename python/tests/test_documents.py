"""Whole documents through each device, checked with tools nobody here wrote."""

import io
import shutil
import threading

import numpy as np
import pikepdf
import pytest
from PIL import Image

import drawingm as dm
from conftest import FONT, draw_invoice_page, logo_array, pattern_brush, qpdf_check, run_tool


def write_invoices(device, pages, filter_text="convert-to-cmyk()", logo=None):
    page = dm.RenderContext(device, filter=dm.ImageFilter.parse(filter_text))
    page.set_property("Title", "Invoices")
    page.enable_vdp()
    logo = logo or dm.image_from_array(logo_array(), dpi=144)
    pattern = None  # made once: a pattern made anew is another cell, so another layer
    with page.document():
        for number in range(pages):
            with page.page(595, 842):
                draw_invoice_page(page, number, logo)
                pattern = pattern or pattern_brush(page)
                page.fill = pattern
                page.draw_rectangle(450, 700, 100, 100)
    return page


def test_invoices_pdf_keeps_cmyk_spot_ink_and_one_static_layer(tmp_path):
    path = tmp_path / "invoices.pdf"
    device = dm.PdfDevice(path)
    root = dm.Bookmark("Invoices")
    for number in range(5):
        dm.Bookmark(f"Invoice {number:05d}", page=number, parent=root)
    device.add_bookmark(root)
    page = write_invoices(device, 5)
    qpdf_check(path)
    counters = page.static_layer_counters
    assert (counters.layers_built, counters.layers_reused) == (1, 4)
    assert device.page_count == 5
    with pikepdf.open(path) as pdf:
        assert len(pdf.pages) == 5
        assert str(pdf.docinfo["/Title"]) == "Invoices"
        with pdf.open_outline() as outline:
            [top] = outline.root
            assert top.title == "Invoices"
            assert [entry.title for entry in top.children][-1] == "Invoice 00004"
        content = b"".join(pikepdf.unparse_content_stream(pikepdf.parse_content_stream(p))
                           for p in pdf.pages)
        forms = [x for x in pdf.objects if isinstance(x, pikepdf.Stream) and
                 x.get("/Subtype") == "/Form"]
        form_bytes = b"".join(f.read_bytes() for f in forms)
        # The RGB fills became CMYK by the filter; the spot ink stays a Separation.
        assert b" k" in form_bytes + content
        assert b" rg" not in form_bytes + content
        separations = [x for x in pdf.objects if isinstance(x, pikepdf.Array) and len(x) == 4
                       and x[0] == "/Separation"]
        assert [str(s[1]) for s in separations] == ["/Corporate Red"]
    text = run_tool("pdftotext", path, "-").stdout
    assert "INVOICE" in text and "Invoice 00004" in text and "50.00" in text
    fonts = run_tool("pdffonts", path).stdout
    assert "DejaVuSans-Bold" in fonts and "DejaVuSans" in fonts


def test_memory_pdf_and_the_same_page_on_svg_and_cairo(tmp_path):
    memory = dm.PdfDevice()
    write_invoices(memory, 2, "")
    (tmp_path / "memory.pdf").write_bytes(memory.data)
    qpdf_check(tmp_path / "memory.pdf")

    svg = dm.SvgDevice()
    write_invoices(svg, 2, "")
    assert len(svg.pages) == 2 and "<svg" in svg.pages[0]
    assert svg.fragment_count >= 1

    cairo_pdf = tmp_path / "cairo.pdf"
    write_invoices(dm.CairoDevice(cairo_pdf), 2, "")
    qpdf_check(cairo_pdf)

    png = dm.CairoDevice(tmp_path / "png", format="png", resolution=72)
    write_invoices(png, 1, "")
    picture = Image.open(png.files[0]).convert("RGB")
    assert picture.size == (595, 842)
    # The logo's left half is red and the header band the spot ink's red.
    red, green, blue = picture.getpixel((55, 60))
    assert red > 150 and green < 80 and blue < 80
    assert picture.getpixel((300, 500)) == (255, 255, 255)


def test_text_is_shaped_and_measured():
    font = dm.Font(FONT, 20)
    run = dm.shape("Office affine", font)
    glyphs = run.glyphs
    assert run.width == pytest.approx(float(glyphs["x_advance"].sum()), rel=1e-6)
    assert not run.has_missing_glyphs and run.face_paths[0].endswith(".ttf")
    assert run.ink_bounds.width > 0
    fitted = dm.shape("Office affine", font, extent=100)
    assert fitted.width == pytest.approx(100, abs=0.01)
    metrics = dm.font_metrics(font)
    assert metrics.ascent > 0 and metrics.descent > 0
    assert metrics.line_height == pytest.approx(metrics.ascent + metrics.descent + metrics.line_gap)
    # A glyph array outlives its run: it keeps the run's records alive.
    ids = glyphs["glyph_id"].copy()
    del run
    assert np.array_equal(glyphs["glyph_id"], ids) and ids.size > 0

    # Aligned text ends at, or centres on, its x by the shaped width.
    trace = dm.TraceDevice()
    page = dm.RenderContext(trace)
    with page.document(), page.page():
        page.font = font
        page.fill = dm.SolidColorBrush(dm.GrayColor(0))
        page.draw_text("1,234.56", 500, 100, align="right")
        page.draw_text("1,234.56", 300, 100, align="center")
    width = dm.shape("1,234.56", font).width
    starts = [float(line.split(", ")[2]) for line in trace.text.splitlines()
              if line.startswith("drawText")]
    assert starts == pytest.approx([500 - width, 300 - width / 2], abs=1e-3)


def test_images_from_files_and_arrays_convert(tmp_path):
    pixels = logo_array()
    Image.fromarray(pixels).save(tmp_path / "logo.png")
    image = dm.open_image(tmp_path / "logo.png")
    assert (image.width, image.height, image.format) == (24, 16, dm.ImageFormat.PNG)
    assert np.array_equal(np.asarray(image.bitmap()), pixels)

    cmyk = dm.ImageFilter(dm.ImageFilter.Type.CMYK, resolution=36).convert_image(
        dm.image_from_array(pixels, dpi=72))
    assert (cmyk.width, cmyk.height) == (12, 8)
    assert cmyk.color_space.type == dm.ColorSpaceType.CMYK
    converted = np.asarray(dm.Bitmap(pixels).to_cmyk())
    assert converted.shape == (16, 24, 4)
    # Pure-ish red: no cyan, magenta and yellow high.
    c, m, y, k = converted[0, 0]
    assert c == 0 and m >= 200 and y >= 200

    gray = dm.Bitmap(pixels).to_gray()
    dots = gray.to_monochrome(dithering=dm.Dithering.THRESHOLD)
    assert np.asarray(dots).shape == (16, 3)  # 24 pixels packed in 3 bytes a row
    dm.save_bitmap(gray, tmp_path / "gray.png")
    assert Image.open(tmp_path / "gray.png").mode == "L"


def test_arrays_in_and_out_share_or_copy_as_their_layout_allows():
    pixels = np.arange(5 * 7 * 3, dtype=np.uint8).reshape(5, 7, 3)
    bitmap = dm.Bitmap(pixels)
    view = np.asarray(bitmap)
    assert not view.flags.writeable and np.array_equal(view, pixels)
    # The view is the bitmap's own memory, not a copy, and keeps the bitmap alive.
    assert view.base is not None
    del bitmap
    assert np.array_equal(view, pixels)
    # The buffer protocol gives the rows as they are stored, read-only.
    rows = memoryview(dm.Bitmap(pixels))
    assert rows.readonly and rows.shape == (5, 7, 3) and rows.tobytes() == pixels.tobytes()
    # Rows cut from a wider array (padded rows) are taken too.
    wide = np.zeros((5, 9, 3), np.uint8)
    wide[:, :7] = pixels
    assert np.array_equal(np.asarray(dm.Bitmap(wide[:, :7])), pixels)
    cmyk = dm.Bitmap(np.zeros((2, 2, 4), np.uint8), space=dm.ColorSpaceType.CMYK)
    assert cmyk.color_space.type == dm.ColorSpaceType.CMYK


def test_threads_render_documents_at_once():
    # One image and its conversion shared by every thread, each with its own context and device;
    # every document comes out whole and the same as when drawn alone.
    logo = dm.image_from_array(logo_array(), dpi=144)
    alone = dm.PdfDevice()
    write_invoices(alone, 3, logo=logo)
    results = [None] * 8
    errors = []

    def render(slot):
        try:
            device = dm.PdfDevice()
            write_invoices(device, 3, logo=logo)
            results[slot] = device.data
        except Exception as failure:  # pragma: no cover - reported below
            errors.append(failure)

    threads = [threading.Thread(target=render, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors
    expected = page_texts(alone.data)
    for data in results:
        assert page_texts(data) == expected


def page_texts(data):
    with pikepdf.open(io.BytesIO(data)) as pdf:
        return [pikepdf.unparse_content_stream(pikepdf.parse_content_stream(p))
                for p in pdf.pages]


def test_version_matches_the_package():
    assert dm.__version__ == ".".join(map(str, dm.version_info))
    assert dm.version_info >= (0, 2, 0)


def test_icc_colours_and_palettes_reach_the_pdf(tmp_path):
    profile = dm.ICCColorSpace.from_file("/usr/share/color/icc/ghostscript/default_cmyk.icc")
    assert profile.type == dm.ColorSpaceType.ICC and profile.components == 4
    palette = dm.IndexedColorSpace([dm.RGBColor(255, 0, 0), dm.RGBColor(0, 0, 255)])
    path = tmp_path / "icc.pdf"
    device = dm.PdfDevice(path)
    device.set_output_intent(profile.data, "Coated press")
    page = dm.RenderContext(device)
    with page.document(), page.page(200, 200):
        page.fill = dm.SolidColorBrush(dm.ICCColor([0, 1, 1, 0], profile,
                                                   fallback=dm.RGBColor(255, 0, 0)))
        page.draw_rectangle(10, 10, 50, 50)
        page.fill = dm.SolidColorBrush(dm.IndexedColor(palette, 1))
        page.draw_rectangle(70, 10, 50, 50)
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        assert "/OutputIntents" in pdf.Root
        spaces = [x for x in pdf.objects if isinstance(x, pikepdf.Array) and len(x) == 2
                  and x[0] == "/ICCBased"]
        assert spaces


@pytest.mark.skipif(not dm.HAVE_BARCODES, reason="built without the barcodes module")
def test_barcodes_draw_in_the_dynamic_layer_and_decode(tmp_path):
    code = dm.barcode(dm.Symbology.CODE128, "INV-00042", module_width=1.5, height=40)
    assert code.width > 0 and code.height == pytest.approx(40) and code.bars
    matrix = dm.barcode(dm.Symbology.DATA_MATRIX, "INV-00042", module_width=3)
    assert matrix.rows == matrix.columns
    device = dm.CairoDevice(tmp_path / "png", format="png", resolution=144)
    page = dm.RenderContext(device)
    page.enable_vdp()
    with page.document(), page.page(300, 200):
        with page.static_layer():
            code.draw(page, 20, 20, pixel_grid=144)
            matrix.draw(page, 200, 20, brush=dm.SolidColorBrush(dm.CMYKColor(0, 0, 0, 1)))
    with pytest.raises(dm.Error, match="EAN"):
        dm.barcode(dm.Symbology.EAN13, "12345")
    zbar = shutil.which("zbarimg")
    if zbar:
        found = run_tool(zbar, "-q", device.files[0])
        assert "CODE-128:INV-00042" in found.stdout


@pytest.mark.skipif(not dm.HAVE_LAYOUT, reason="built without the layout module")
def test_paragraphs_break_hyphenate_and_draw(tmp_path):
    text = ("Invoices are payable within thirty days of their date; interest accrues on "
            "amounts outstanding afterwards at the statutory rate. ") * 3
    paragraph = dm.Paragraph(align=dm.TextAlignment.JUSTIFY, hyphenate=True, language="en-US",
                             line_height=1.2)
    paragraph.append(text, dm.Font(FONT, 10), fill=dm.SolidColorBrush(dm.GrayColor(0)))
    layout = paragraph.layout(200)
    assert len(layout.lines) > 5 and layout.height == pytest.approx(paragraph.height(200))
    assert all(line.width <= 200 + 1e-3 for line in layout.lines)
    assert any(line.hyphenated for line in layout.lines)
    path = tmp_path / "terms.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document(), page.page(300, 400):
        layout.draw(page, 50, 50)
    qpdf_check(path)
    words = run_tool("pdftotext", path, "-").stdout.split()
    assert "statutory" in words or "statu-" in words
    with pytest.raises(ValueError):
        paragraph.layout(0)


@pytest.mark.skipif(not dm.HAVE_CMS, reason="built without the colour management module")
def test_colour_management_converts_to_the_press_profile(tmp_path):
    press = dm.Profile.from_file("/usr/share/color/icc/ghostscript/default_cmyk.icc")
    assert press.model == dm.ColorSpaceType.CMYK and press.components == 4
    manager = dm.ColorManager(press, intent=dm.RenderingIntent.RELATIVE,
                              black_point_compensation=True)
    managed = dm.ImageFilter(dm.ImageFilter.Type.CMYK, color_management=manager)
    formula = dm.ImageFilter(dm.ImageFilter.Type.CMYK)
    pixels = logo_array()
    by_profile = np.asarray(managed.convert_image(dm.image_from_array(pixels)).bitmap())
    by_formula = np.asarray(formula.convert_image(dm.image_from_array(pixels)).bitmap())
    assert by_profile.shape == by_formula.shape == (16, 24, 4)
    assert not np.array_equal(by_profile, by_formula)
    path = tmp_path / "managed.pdf"
    page = dm.RenderContext(dm.PdfDevice(path), filter=managed)
    with page.document(), page.page(200, 200):
        page.fill = dm.SolidColorBrush(dm.RGBColor(220, 20, 20))
        page.draw_rectangle(10, 10, 100, 100)
    qpdf_check(path)
    with pytest.raises(dm.Error):
        dm.Profile.from_bytes(b"not a profile")


def test_pdf_vt_records_and_standards_refusals(tmp_path):
    path = tmp_path / "mailing.pdf"
    device = dm.PdfDevice(path)
    device.conformance = dm.PdfStandard.VT1
    device.set_output_intent_file("/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                  "Coated press")
    page = dm.RenderContext(device, filter=dm.ImageFilter.parse("convert-to-cmyk()"))
    page.set_property("Title", "Mailing")
    # The pages before are made as each ends, so the page outside a record is refused as it
    # starts; the document still ends with the pages completed.
    with pytest.raises(dm.Error, match="PDF/VT") as refused:
        with page.document():
            for number in range(3):
                with device.record(f"Customer {number:05d}", {"Name": f"Name {number}"}):
                    with page.page(595, 842):
                        page.fill = dm.SolidColorBrush(dm.RGBColor(0, 0, 0))
                        page.font = dm.Font(FONT, 12)
                        page.draw_text(f"Dear customer {number}", 50, 100)
            with page.page(595, 842):  # a page outside any record
                page.draw_line(0, 0, 10, 10)
    assert "page 4 lies outside any record" in str(refused.value)
    assert device.record_count == 3
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        assert "/DPartRoot" in pdf.Root and "/OutputIntents" in pdf.Root
