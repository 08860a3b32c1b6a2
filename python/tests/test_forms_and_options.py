"""Forms and mailings: tab stops, text fitted to a box, the PDF device's image and abandoned-
document options, the caches' budgets and counters, and metadata, each in a real document."""

import gc
import re

import numpy as np
import pikepdf
import pytest
from PIL import Image

import drawingm as dm
from conftest import FONT, qpdf_check, run_tool

BLACK = dm.SolidColorBrush(dm.GrayColor(0))


def word_boxes(path):
    """(word, x_min, x_max) of every word pdftotext finds, in points."""
    html = run_tool("pdftotext", "-bbox", path, "-").stdout
    return [(w, float(a), float(b)) for a, b, w in
            re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">'
                       r"([^<]*)</word>", html)]


@pytest.mark.skipif(not dm.HAVE_LAYOUT, reason="the build has no layout module")
def test_tab_stops_line_up_amounts_and_text_fits_its_box(tmp_path):
    font = dm.Font(FONT, 10)
    table = dm.Paragraph(tab_stops=[dm.TabStop(150, dm.TabAlignment.DECIMAL),
                                    dm.TabStop(300, dm.TabAlignment.RIGHT)])
    for name, amount, total in [("Paper", "3.50", "7.00"), ("Toner", "129.99", "1,039.92"),
                                ("Pens", "12.5", "25.00")]:
        table.append(f"{name}\t{amount}\t{total}\n", font, BLACK)
    address = "Ms Jane Q. Customer\n1234 Long Avenue Name\nSpringfield 98765"
    fitted = dm.fit_font_size(address, font, 120, 40, min_size=4, max_size=40)
    assert 4 < fitted < 40
    style = dm.ParagraphStyle()
    too_big = dm.Font(FONT, fitted + 0.5)
    assert dm.Paragraph(style).append(address, too_big, BLACK).height(120) > 40 or \
        dm.Paragraph(style).append(address, too_big, BLACK).layout(120).content_width > 120
    assert dm.fit_font_size(address * 20, font, 120, 40, min_size=4) == 4  # nothing fits

    path = tmp_path / "table.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document(), page.page(400, 300):
        table.layout(320).draw(page, 20, 20)
        dm.Paragraph().append(address, dm.Font(FONT, fitted), BLACK).layout(120).draw(
            page, 20, 200)
    qpdf_check(path)
    boxes = word_boxes(path)
    amounts = [b for b in boxes if b[0] in ("3.50", "129.99", "12.5")]
    totals = [b for b in boxes if b[0] in ("7.00", "1,039.92", "25.00")]
    # The decimal points sit at x = 20 + 150: the integer parts end there, whatever their width.
    point = dm.shape(".", font).width
    for word, left, right in amounts:
        integer = dm.shape(word.split(".")[0], font).width
        assert left + integer == pytest.approx(170, abs=0.6), word
    for word, left, right in totals:
        assert right == pytest.approx(320, abs=0.6), word
    assert point > 0


def jpeg_photo(tmp_path):
    rng = np.random.default_rng(7)
    pixels = (rng.random((64, 64, 3)) * 255).astype(np.uint8)
    Image.fromarray(pixels).save(tmp_path / "photo.jpg", quality=95)
    return dm.open_image(tmp_path / "photo.jpg")


def test_pdf_image_options_choose_jpeg_quality_or_lossless(tmp_path):
    photo = jpeg_photo(tmp_path)
    sizes = {}
    for name, options in [("q20", dict(jpeg_quality=20)), ("q95", dict(jpeg_quality=95)),
                          ("lossless", dict(lossless=True, flate_level=9))]:
        path = tmp_path / f"{name}.pdf"
        page = dm.RenderContext(dm.PdfDevice(path, **options),
                                filter=dm.ImageFilter.parse("convert-to-cmyk()"))
        with page.document(), page.page(200, 200):
            page.draw_image(photo, 10, 10, 64, 64)
        qpdf_check(path)
        with pikepdf.open(path) as pdf:
            [image] = [x for x in pdf.pages[0].images.values()]
            assert image.ColorSpace == "/DeviceCMYK"
            assert image.Filter == ("/FlateDecode" if name == "lossless" else "/DCTDecode")
            sizes[name] = len(image.read_raw_bytes())
    assert sizes["q20"] < sizes["q95"]

    device = dm.PdfDevice()
    device.set_image_options(lossless=True)
    for bad in (dict(jpeg_quality=0), dict(jpeg_quality=101), dict(flate_level=10)):
        with pytest.raises(ValueError):
            dm.PdfDevice(**bad)
        with pytest.raises(ValueError):
            device.set_image_options(**bad)


@pytest.mark.parametrize("policy, kept", [(dm.AbandonedDocument.KEEP, True),
                                          (dm.AbandonedDocument.REMOVE, False)])
def test_a_document_left_open_is_kept_or_removed(tmp_path, policy, kept):
    path = tmp_path / "abandoned.pdf"
    device = dm.PdfDevice(path, abandoned=policy)
    page = dm.RenderContext(device)
    page.start_document()
    for number in range(2):
        page.start_page(200, 200)
        page.fill = BLACK
        page.draw_rectangle(10, 10, 50 + number, 50)
        page.end_page()
    page.start_page(200, 200)  # left open: dropped
    del page, device
    gc.collect()
    assert path.exists() == kept
    assert not list(tmp_path.glob("*.tmp*"))  # no temporary file left behind either way
    if kept:
        qpdf_check(path)
        with pikepdf.open(path) as pdf:
            assert len(pdf.pages) == 2


def test_cache_budgets_and_counters():
    font = dm.Font(FONT, 11)
    dm.clear_shaped_run_cache()
    before = dm.shaped_run_cache_counters()
    dm.shape("Total due: 1,039.92", font)
    dm.shape("Total due: 1,039.92", font)
    after = dm.shaped_run_cache_counters()
    assert after.misses == before.misses + 1 and after.hits == before.hits + 1
    assert after.entries == 1 and 0 < after.bytes <= after.budget == 1 << 20
    try:
        dm.set_shaped_run_cache_budget(0)
        dm.shape("kept by nobody", font)
        assert dm.shaped_run_cache_counters().entries == 0
    finally:
        dm.set_shaped_run_cache_budget(1 << 20)

    if dm.HAVE_BARCODES:
        dm.clear_barcode_cache()
        start = dm.barcode_cache_counters()
        for _ in range(3):
            dm.barcode(dm.Symbology.QR_CODE, "INV-00042")
        counted = dm.barcode_cache_counters()
        assert (counted.misses - start.misses, counted.hits - start.hits) == (1, 2)
        assert counted.entries == 1 and counted.budget == 4 << 20
        try:
            dm.set_barcode_cache_budget(0)
            assert dm.barcode_cache_counters().entries == 0
        finally:
            dm.set_barcode_cache_budget(4 << 20)
    for bad in (lambda: dm.set_shaped_run_cache_budget(-1),
                lambda: dm.set_barcode_cache_budget("big") if dm.HAVE_BARCODES else int("x")):
        with pytest.raises((TypeError, ValueError)):
            bad()


def test_contexts_share_converted_images_and_bound_their_layers(tmp_path):
    Image.new("RGB", (32, 32), (200, 90, 30)).save(tmp_path / "logo.png")
    logo = dm.open_image(tmp_path / "logo.png")  # a file's image has a key to be found by
    assert logo.hash_key
    shared = dm.ImageConversionCache(byte_limit=1 << 20)
    assert shared.byte_limit == 1 << 20
    for name in ("a", "b"):
        page = dm.RenderContext(dm.PdfDevice(tmp_path / f"{name}.pdf"),
                                filter=dm.ImageFilter.parse("convert-to-grayscale()"))
        page.image_conversion_cache = shared
        page.set_static_layer_cache_limit(layers=1, bytes=1 << 16)
        page.enable_vdp()
        with page.document():
            for number in range(3):
                with page.page(200, 200):
                    with page.static_layer():
                        page.fill = BLACK
                        page.draw_rectangle(10, 30 + number % 2, 50, 20)
                    with page.dynamic_layer():
                        page.draw_image(logo, 100, 100, 32, 32)
        assert page.image_conversion_cache is shared
        qpdf_check(tmp_path / f"{name}.pdf")
    counted = page.static_layer_counters
    assert counted.entries == 1 and counted.layers_evicted >= 1  # two forms, room for one
    images = shared.counters
    assert (images.conversions, images.hits, images.entries) == (1, 5, 1)
    shared.clear()
    assert shared.counters.entries == 0 and shared.counters.hits == 5
    with pytest.raises(TypeError):
        page.image_conversion_cache = None


def test_metadata_becomes_links_and_usage_terms(tmp_path):
    path = tmp_path / "mailing.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document():
        page.add_metadata(dm.UsageRights("Internal use only; do not forward."))
        with page.page(300, 200):
            page.fill = BLACK
            page.font = dm.Font(FONT, 10)
            page.draw_text("Pay online", 20, 40)
            link = dm.Link("https://pay.example.com/inv/42", 20, 30, 60, 14)
            assert link.uri == "https://pay.example.com/inv/42"
            page.add_metadata(link)
            page.add_metadata(dm.ActiveObject("button", 0, 0, 10, 10))  # not a PDF's: ignored
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        [annotation] = pdf.pages[0].Annots
        assert annotation.Subtype == "/Link"
        assert str(annotation.A.URI) == "https://pay.example.com/inv/42"
        assert "Internal use only" in str(pdf.open_metadata())
    assert dm.RecordMark("Customer 42", {"ZIP": "12345"}).start
    assert not dm.RecordMark().start
    for bad, kind in [(lambda: page.add_metadata(None), TypeError),
                      (lambda: dm.Link("x", float("nan"), 0, 1, 1), ValueError),
                      (lambda: dm.RecordMark(values={"ZIP": "1"}), ValueError),
                      (lambda: dm.Link(None, 0, 0, 1, 1), TypeError)]:
        with pytest.raises(kind):
            bad()


@pytest.mark.skipif(not dm.HAVE_CMS, reason="the build has no cms module")
def test_colour_manager_threads_give_the_same_pixels():
    press = dm.Profile.from_file("/usr/share/color/icc/ghostscript/default_cmyk.icc")
    rng = np.random.default_rng(3)
    pixels = (rng.random((512, 512, 3)) * 255).astype(np.uint8)  # past the threading size
    results = []
    for threads in (1, 3, 0):
        manager = dm.ColorManager(press, threads=threads)
        converted = dm.ImageFilter(dm.ImageFilter.Type.CMYK, color_management=manager)
        results.append(np.asarray(converted.convert_image(dm.image_from_array(pixels)).bitmap()))
    assert all(np.array_equal(results[0], r) for r in results[1:])
    with pytest.raises(TypeError):
        dm.ColorManager(press, threads=-1)


@pytest.mark.skipif(not dm.HAVE_LAYOUT, reason="the build has no layout module")
@pytest.mark.parametrize("bad, kind", [
    (lambda: dm.TabStop(100, decimal=""), ValueError),
    (lambda: dm.TabStop(float("inf")), ValueError),
    (lambda: dm.ParagraphStyle(tab_stops=[dm.TabStop(200), dm.TabStop(100)]), ValueError),
    (lambda: dm.ParagraphStyle(tab_stops=[100]), TypeError),
    (lambda: dm.ParagraphStyle(tab_interval=-1), ValueError),
    (lambda: dm.Paragraph(dm.ParagraphStyle(), align=dm.TextAlignment.END), TypeError),
    (lambda: dm.Paragraph(colour="red"), TypeError),
    (lambda: dm.fit_font_size("x", None, 100, 20), TypeError),
    (lambda: dm.fit_font_size("x", dm.Font(FONT, 10), 100, 20, min_size=30, max_size=10),
     dm.Error),
    (lambda: dm.fit_font_size("x", dm.Font(FONT, 10), float("nan"), 20), ValueError),
])
def test_bad_layout_input_raises(bad, kind):
    with pytest.raises(kind):
        bad()
