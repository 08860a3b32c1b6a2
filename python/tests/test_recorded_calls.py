"""Pages drawn through recorded calls (the default) come out as pages drawn call by call, in
order with everything that reads or changes what they use; a recorded call that fails raises
with its name and page, and the document keeps what was completed."""

import gc
import io
import random
import re
import threading

import pikepdf
import pytest

import drawingm as dm

from conftest import FONT, draw_invoice_page, logo_array, qpdf_check


def random_document(record, seed, pages=40):
    """A document of random pages: every kind of recorded call, interleaved with reads of the
    context and changes to the brushes, strokes and fonts it holds, made page by page or in
    batches of 16. Returns the PDF bytes."""
    rng = random.Random(seed)
    device = dm.PdfDevice()
    page = dm.RenderContext(device, record=record, batch_pages=16 if seed % 3 == 0 else 1)
    if seed % 2:
        page.enable_vdp()
    logo = dm.image_from_array(logo_array())
    brush = dm.SolidColorBrush(dm.CMYKColor(0.1, 0.2, 0.3, 0.4))
    stroke = dm.Stroke(dm.RGBColor(10, 20, 30), width=1)
    font = dm.Font(FONT, 10)

    def number(low=0, high=500):
        return round(rng.uniform(low, high), 2)

    def scope():
        return rng.choice([page.scope, lambda: page.opacity(0.5), page.static_layer,
                           page.dynamic_layer])()

    actions = [
        lambda: page.draw_text(rng.choice(["Item", "1,234.50", "Ünïcödé", ""]), number(),
                               number(), extent=rng.choice([0, 0, 80]),
                               outline=rng.random() < 0.2,
                               align=rng.choice(["left", "right", "center"])),
        lambda: page.draw_line(number(), number(), number(), number()),
        lambda: page.draw_rectangle(number(), number(), number(1, 90), number(1, 90),
                                    rx=rng.choice([0, 4])),
        lambda: page.draw_ellipse(number(), number(), number(), number()),
        lambda: page.draw_polygon([(number(), number()) for _ in range(4)]),
        lambda: page.draw_image(logo, number(), number(), 24, 16),
        lambda: setattr(page, "fill", rng.choice([brush, None, dm.SolidColorBrush(
            dm.GrayColor(rng.randint(0, 255)))])),
        lambda: setattr(page, "stroke", rng.choice([stroke, None])),
        lambda: setattr(page, "font", rng.choice([font, dm.Font(FONT, 14, bold=True)])),
        lambda: page.translate(number(-5, 5), number(-5, 5)),
        lambda: page.rotate(number(-10, 10), centre=rng.choice([None, (100, 100)])),
        lambda: page.scale(rng.choice([0.9, 1.1]), 1),
        lambda: page.concat(dm.Matrix(1, 0, 0.1, 1, 0, 0)),
        # Changes to what recorded calls hold, and reads of the state they build.
        lambda: setattr(brush, "opacity", rng.choice([0.3, 1.0])),
        lambda: setattr(stroke, "width", rng.choice([0.5, 2])),
        lambda: setattr(font, "size", rng.choice([8, 12])),
        lambda: page.transform,
        lambda: page.fill,
    ]
    with page.document():
        for _ in range(pages):
            with page.page(595, 842):
                page.transform = dm.Matrix()
                for _ in range(rng.randint(0, 3)):
                    with scope():
                        for _ in range(rng.randint(0, 12)):
                            rng.choice(actions)()
                for _ in range(rng.randint(0, 12)):
                    rng.choice(actions)()
    return device.data


def streams_of(document):
    """The streams of a PDF that draw (contents, forms, images, fonts), decoded: without the
    metadata and the object streams, which hold the second it was made in."""
    with pikepdf.open(io.BytesIO(document)) as pdf:
        return [obj.read_bytes() for obj in pdf.objects if isinstance(obj, pikepdf.Stream) and
                obj.get("/Type") not in ("/Metadata", "/ObjStm", "/XRef")]


def created(document):
    return re.search(rb"<xmp:CreateDate>([^<]*)<", document).group(1)


@pytest.mark.parametrize("seed", range(6))
def test_recorded_pages_are_the_pages_drawn_call_by_call(seed):
    # A document carries the second it was made in (and an identifier drawn from it): the two
    # are compared when made in the same second.
    for _ in range(3):
        recorded, immediate = random_document(True, seed), random_document(False, seed)
        if created(recorded) == created(immediate):
            break
    assert recorded == immediate


@pytest.mark.parametrize("batch_pages", [1, 16])
def test_a_failing_recorded_call_names_itself_and_keeps_the_completed_pages(tmp_path, batch_pages):
    path = tmp_path / "failed.pdf"
    device = dm.PdfDevice(path)
    page = dm.RenderContext(device, batch_pages=batch_pages)
    page.stroke = dm.Stroke(dm.GrayColor(0))
    with pytest.raises(dm.Error, match="outside the range") as raised:
        with page.document():
            for number in range(1, 7):
                with page.page(200, 200):
                    page.draw_line(0, 0, 10, number)
                    with page.scope():
                        page.translate(5, 5)
                        if number == 4:
                            page.draw_line(0, 0, 1e7, 0)  # beyond what a page addresses
    assert "draw_line on page 4" in raised.value.__notes__[0]
    # Pages 1 to 4 are written (the failing one as far as it got), the document is ended, and
    # the scope the failure left is unwound.
    assert device.page_count == 4
    assert page.transform == dm.Matrix()
    qpdf_check(path)

    # Made call by call, the same failure is raised by the call itself.
    immediate = dm.RenderContext(dm.PdfDevice(), record=False)
    immediate.stroke = dm.Stroke(dm.GrayColor(0))
    immediate.start_document()
    immediate.start_page(200, 200)
    with pytest.raises(dm.Error, match="outside the range"):
        immediate.draw_line(0, 0, 1e7, 0)


def test_a_job_that_skips_a_failing_page_keeps_every_other_page():
    # Made as each page ends, a failure is raised by its own page's with block.
    device = dm.PdfDevice()
    page = dm.RenderContext(device)
    page.stroke = dm.Stroke(dm.GrayColor(0))
    skipped = []
    with page.document():
        for number in range(1, 7):
            try:
                with page.page(200, 200):
                    page.draw_line(0, 0, 10, number)
                    if number == 4:
                        page.draw_line(0, 0, 1e7, 0)
            except dm.Error:
                skipped.append(number)
    assert skipped == [4]
    assert device.page_count == 6
    with pytest.raises(ValueError, match="batch_pages"):
        dm.RenderContext(dm.PdfDevice(), batch_pages=0)


def test_reads_of_the_context_and_the_device_see_the_pages_recorded():
    device = dm.PdfDevice(abandoned=dm.AbandonedDocument.REMOVE, jpeg_quality=70,
                          flate_level=9)
    page = dm.RenderContext(device, batch_pages=16)
    page.start_document()
    for _ in range(3):  # fewer than a batch: still recorded
        page.start_page(100, 100)
        page.draw_image(dm.image_from_array(logo_array()), 0, 0, 24, 16)
        page.end_page()
    assert page.page_count == 3
    assert (device.page_count, device.image_count) == (3, 1)
    assert device.image_options == {"jpeg_quality": 70, "lossless": False, "flate_level": 9}
    assert device.abandoned_document == dm.AbandonedDocument.REMOVE
    device.set_image_options(lossless=True)
    device.set_abandoned_document(dm.AbandonedDocument.KEEP)
    assert device.image_options["lossless"] and device.abandoned_document == dm.AbandonedDocument.KEEP
    page.end_document()


def test_threads_draw_the_documents_one_thread_draws():
    logo = dm.image_from_array(logo_array())

    def document():
        device = dm.PdfDevice()
        page = dm.RenderContext(device)
        page.enable_vdp()
        with page.document():
            for number in range(30):
                with page.page():
                    draw_invoice_page(page, number, logo)
        return device.data

    expected = streams_of(document())
    results = [None] * 6

    def run(i):
        results[i] = streams_of(document())

    workers = [threading.Thread(target=run, args=(i,)) for i in range(len(results))]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert len(expected) > 30 and all(result == expected for result in results)


def test_a_context_dropped_with_recorded_scopes_makes_its_pages(tmp_path):
    # The recorded scopes hold the context while they are made, which here is in its own
    # destructor: it must end once, with the completed pages written.
    path = tmp_path / "dropped.pdf"
    device = dm.PdfDevice(path)
    page = dm.RenderContext(device)
    page.enable_vdp()
    page.start_document()
    for number in range(3):
        page.start_page(200, 200)
        with page.scope(), page.static_layer():
            page.fill = dm.SolidColorBrush(dm.GrayColor(0))
            page.draw_rectangle(10, 10, 50, 50)
        if number < 2:
            page.end_page()
    del page
    gc.collect()
    assert device.page_count == 2
    del device
    gc.collect()
    qpdf_check(path)


@pytest.mark.skipif(not dm.HAVE_LAYOUT, reason="built without the layout module")
def test_threads_lay_out_one_paragraph_as_one_thread_does():
    # Layouts run without the interpreter lock; the first analyses the text into the paragraph.
    words = " ".join(f"word{i} ünïcödé" for i in range(300))
    widths = [120 + 7 * i for i in range(24)]
    expected = [dm.Paragraph(hyphenate=True, language="en-US")
                .append(words, dm.Font(FONT, 10)).height(width) for width in widths]
    shared = dm.Paragraph(hyphenate=True, language="en-US").append(words, dm.Font(FONT, 10))
    results = {}

    def run(i):
        results[i] = [shared.layout(width).height for width in widths[i:] + widths[:i]]

    workers = [threading.Thread(target=run, args=(i,)) for i in range(6)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for i, heights in results.items():
        assert heights == expected[i:] + expected[:i]
