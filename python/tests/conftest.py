"""Shared pieces of the drawingm tests: a page that uses every bound class, and the checks of
tools nobody here wrote (qpdf, pikepdf, Pillow)."""

import os
import shutil
import subprocess

import numpy as np
import pytest

import drawingm as dm

FONT = "DejaVu Sans"


def run_tool(*command):
    """Runs a checking tool and returns its result. The sanitizer runtime the tests may run
    under is not passed on: the tools are not built with it."""
    environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    return subprocess.run([str(part) for part in command], capture_output=True, text=True,
                          env=environment, timeout=60)


def qpdf_check(path):
    """qpdf --check passes on the file: a structurally valid PDF."""
    if shutil.which("qpdf") is None:
        pytest.skip("qpdf is not installed (scripts/install-deps installs it)")
    result = run_tool("qpdf", "--check", path)
    assert result.returncode == 0, result.stdout + result.stderr


def logo_array():
    """A 16 x 24 RGB picture: red left half, blue right half."""
    pixels = np.zeros((16, 24, 3), np.uint8)
    pixels[:, :12] = (220, 20, 20)
    pixels[:, 12:] = (20, 20, 220)
    return pixels


def draw_invoice_page(page, number, logo):
    """One invoice page drawn with every bound class: colours of each model (a spot ink
    included), every brush, a dashed stroke, a path with curves, a clip, two fonts with a
    right-aligned shaped amount, an image from an array, a pattern from a fragment and the
    scopes."""
    ink = dm.SpotColor("Corporate Red", 1.0, dm.SpotColorFunction.parse("cmyk(0, 90, 80, 0)"))
    with page.static_layer():
        page.fill = dm.SolidColorBrush(ink)
        page.draw_rectangle(40, 40, 515, 60, rx=6, ry=6)
        page.draw_image(logo, 50, 50, 48, 32)
        gradient = dm.LinearGradientBrush(40, 0, 555, 0)
        gradient.add_stop(0, dm.RGBColor(250, 250, 250)).add_stop(1, dm.RGBColor(200, 200, 200))
        page.fill = gradient
        page.draw_rectangle(40, 110, 515, 20)
        page.stroke = dm.Stroke(dm.CMYKColor(0, 0, 0, 1), width=0.5)
        page.stroke.dashes = [4, 2]
        page.draw_line(40, 140, 555, 140)
        page.font = dm.Font(FONT, 18, bold=True)
        page.fill = dm.SolidColorBrush(dm.RGBColor(255, 255, 255))
        page.draw_text("INVOICE", 110, 78)
    with page.dynamic_layer():
        page.stroke = None
        page.font = dm.Font(FONT, 10)
        page.fill = dm.SolidColorBrush(dm.GrayColor(0))
        page.draw_text(f"Invoice {number:05d}", 40, 160)
        amount = f"{number * 12.5:,.2f}"
        width = dm.shape(amount, page.font).width
        page.draw_text(amount, 555 - width, 160)
        with page.scope():
            page.add_clip(dm.Path.rectangle(40, 170, 200, 100))
            curve = dm.Path().move_to(40, 270).curve_to(90, 170, 140, 370, 240, 170).close()
            page.fill = dm.RadialGradientBrush(140, 220, 100, 50).add_stop(
                0, dm.RGBColor(255, 200, 0)).add_stop(1, dm.RGBColor(0, 120, 0))
            page.draw_path(curve)
        with page.opacity(0.5):
            page.fill = dm.SolidColorBrush(dm.RGBColor(0, 0, 255))
            page.draw_ellipse(300, 170, 400, 230)


def pattern_brush(page):
    """A PatternBrush whose cell is drawn on a fragment of the page's device."""
    cell = page.create_fragment(10, 10)
    cell_page = dm.RenderContext(cell)
    cell_page.fill = dm.SolidColorBrush(dm.CMYKColor(0, 0, 0, 1))
    cell_page.draw_rectangle(0, 0, 5, 5)
    return dm.PatternBrush(cell, 10, 10)
