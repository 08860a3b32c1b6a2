"""The 1,000-invoice job written with the drawingm bindings and with ReportLab in one run.

Each invoice: a logo, a header in a bold font, the customer's address, a table of items (a
ruled grid, item names in the regular font, right-aligned amounts) and a total. Both libraries
embed the same two DejaVu faces. Prints pages per second of each, their ratio, and the rate of
the bindings with 8 threads (each its own context and device) against one thread.

    PYTHONPATH=build/release/python /usr/bin/python3 python/bench/invoice_bench.py [pages]
"""

import io
import sys
import threading
import time

import numpy as np

import drawingm as dm

REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WIDTH, HEIGHT = 595, 842
ITEMS = 12


def logo_pixels():
    y, x = np.mgrid[0:64, 0:96]
    pixels = np.zeros((64, 96, 3), np.uint8)
    pixels[..., 0] = (x * 255 // 95).astype(np.uint8)
    pixels[..., 2] = (y * 255 // 63).astype(np.uint8)
    pixels[..., 1] = 80
    return pixels


def invoice(number):
    """The data of invoice `number`: a customer and ITEMS lines of (name, quantity, price)."""
    lines = [(f"Item {((number * 7 + i) % 97):02d} service", 1 + (number + i) % 5,
              5.0 + ((number * 13 + i * 7) % 400) / 4) for i in range(ITEMS)]
    return f"Customer {number:05d}", f"{number % 900 + 1} Harbour Street", lines


def amount(value):
    return f"{value:,.2f}"


# The bindings
# ============

class DrawingmInvoices:
    def __init__(self):
        self.logo = dm.image_from_array(logo_pixels(), dpi=144)
        self.regular = dm.Font("DejaVu Sans", 9)
        self.bold = dm.Font("DejaVu Sans", 16, bold=True)
        self.black = dm.SolidColorBrush(dm.CMYKColor(0, 0, 0, 1))
        self.band = dm.SolidColorBrush(dm.SpotColor("Corporate Blue", 1,
                                                    dm.SpotColorFunction.parse("cmyk(100, 60, 0, 10)")))
        self.rule = dm.Stroke(dm.CMYKColor(0, 0, 0, 0.6), width=0.5)

    def write(self, device, pages, batch_pages=1):
        page = dm.RenderContext(device, batch_pages=batch_pages)
        page.enable_vdp()
        with page.document():
            for number in range(pages):
                with page.page(WIDTH, HEIGHT):
                    self.draw(page, number)

    def draw(self, page, number):
        customer, street, lines = invoice(number)
        with page.static_layer():
            page.fill = self.band
            page.draw_rectangle(40, 40, 515, 70)
            page.draw_image(self.logo, 50, 47, 84, 56)
            page.font = self.bold
            page.fill = self.black
            page.draw_text("INVOICE", 420, 84)
            page.stroke = self.rule
            for row in range(ITEMS + 2):
                page.draw_line(40, 220 + row * 18, 555, 220 + row * 18)
            page.stroke = None
            page.font = self.regular
            page.draw_text("Description", 44, 232)
            page.draw_text("Qty", 360, 232)
            page.draw_text("Amount", 500, 232)
        with page.dynamic_layer():
            page.font = self.regular
            page.fill = self.black
            page.draw_text(customer, 40, 150)
            page.draw_text(street, 40, 162)
            page.draw_text(f"Invoice {number:05d}", 420, 150)
            total = 0.0
            for row, (name, quantity, price) in enumerate(lines):
                y = 250 + row * 18
                value = quantity * price
                total += value
                page.draw_text(name, 44, y)
                page.draw_text(str(quantity), 360, y)
                page.draw_text(amount(value), 551, y, align="right")
            page.font = self.bold
            page.draw_text(amount(total), 551, 250 + ITEMS * 18 + 20, align="right")


# ReportLab
# =========

def reportlab_invoices(pages):
    from reportlab.lib.utils import ImageReader
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont
    from reportlab.pdfgen import canvas
    from PIL import Image

    pdfmetrics.registerFont(TTFont("DejaVu", REGULAR))
    pdfmetrics.registerFont(TTFont("DejaVu-Bold", BOLD))
    logo = ImageReader(Image.fromarray(logo_pixels()))
    out = io.BytesIO()
    c = canvas.Canvas(out, pagesize=(WIDTH, HEIGHT))
    for number in range(pages):
        customer, street, lines = invoice(number)
        top = lambda y: HEIGHT - y  # noqa: E731 - ReportLab's y grows upwards
        c.setFillColorCMYK(1, 0.6, 0, 0.1)
        c.rect(40, top(110), 515, 70, stroke=0, fill=1)
        c.drawImage(logo, 50, top(103), 84, 56)
        c.setFillColorCMYK(0, 0, 0, 1)
        c.setFont("DejaVu-Bold", 16)
        c.drawString(420, top(84), "INVOICE")
        c.setStrokeColorCMYK(0, 0, 0, 0.6)
        c.setLineWidth(0.5)
        for row in range(ITEMS + 2):
            c.line(40, top(220 + row * 18), 555, top(220 + row * 18))
        c.setFont("DejaVu", 9)
        c.drawString(44, top(232), "Description")
        c.drawString(360, top(232), "Qty")
        c.drawString(500, top(232), "Amount")
        c.drawString(40, top(150), customer)
        c.drawString(40, top(162), street)
        c.drawString(420, top(150), f"Invoice {number:05d}")
        total = 0.0
        for row, (name, quantity, price) in enumerate(lines):
            y = top(250 + row * 18)
            value = quantity * price
            total += value
            c.drawString(44, y, name)
            c.drawString(360, y, str(quantity))
            c.drawRightString(551, y, amount(value))
        c.setFont("DejaVu-Bold", 16)
        c.drawRightString(551, top(250 + ITEMS * 18 + 20), amount(total))
        c.showPage()
    c.save()
    return out.getvalue()


def timed(work):
    start = time.perf_counter()
    result = work()
    return time.perf_counter() - start, result


def main():
    pages = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    job = DrawingmInvoices()
    job.write(dm.PdfDevice(), 20)  # warm the font and shaping caches, as a long job has them

    ours, device = timed(lambda: (lambda d: (job.write(d, pages), d)[1])(dm.PdfDevice()))
    theirs, data = timed(lambda: reportlab_invoices(pages))
    print(f"drawingm : {pages / ours:8.1f} pages/s  ({len(device.data) / 1e6:.2f} MB)")
    print(f"ReportLab: {pages / theirs:8.1f} pages/s  ({len(data) / 1e6:.2f} MB)")
    print(f"ratio    : {theirs / ours:8.2f} x ReportLab's pages/s (goal: at least 5)")

    threads = 8
    for batch_pages in (1, 16):
        jobs = [DrawingmInvoices() for _ in range(threads)]

        def run(i):
            jobs[i].write(dm.PdfDevice(), pages, batch_pages)

        workers = [threading.Thread(target=run, args=(i,)) for i in range(threads)]
        start = time.perf_counter()
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        parallel = time.perf_counter() - start
        single = pages / ours
        rate = threads * pages / parallel
        print(f"{threads} threads, {batch_pages:2d} page(s) a batch: {rate:8.1f} pages/s = "
              f"{rate / single:.2f} x one thread's rate (goal: at least {0.75 * threads:.1f})")

if __name__ == "__main__":
    main()
