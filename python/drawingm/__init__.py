"""DrawingM: device-independent 2D drawing.

Describe each page to a RenderContext over a device; the context keeps the graphics state,
converts colours and images by its ImageFilter (to gray, RGB or CMYK, resampled), reuses static
page layers in variable-data mode and forwards every call to the device::

    import drawingm as dm

    pdf = dm.PdfDevice("letter.pdf")
    page = dm.RenderContext(pdf, filter=dm.ImageFilter.parse("convert-to-cmyk()"))
    with page.document(), page.page(595, 842):
        page.fill = dm.SolidColorBrush(dm.RGBColor(200, 30, 30))   # becomes CMYK
        page.draw_rectangle(50, 50, 200, 100, rx=10, ry=10)

Failures raise drawingm.Error (a RuntimeError) or one of its kinds, NullPointerError
(also a ValueError), IndexOutOfBoundsError (also an IndexError) and UnsupportedValueError
(also a ValueError), carrying the library's message. Calls that draw or convert release the
interpreter lock: threads can render pages at once, each with its own context and device.
"""

from ._drawingm import *  # noqa: F401,F403
from ._drawingm import __version__, version_info  # noqa: F401

import contextlib as _contextlib

if "pdf" in DEVICES:  # noqa: F405

    @_contextlib.contextmanager
    def _record(self, recipient, metadata=None):
        """with pdf.record("Customer 00042", {"Name": "..."}): ... the pages of one
        recipient's record (PDF/VT-1), begun and ended around the block."""
        self.begin_record(recipient, metadata or {})
        try:
            yield self
        except BaseException:
            # The block's own error says what went wrong first.
            with _contextlib.suppress(Error):  # noqa: F405
                self.end_record()
            raise
        self.end_record()

    PdfDevice.record = _record  # noqa: F405

__all__ = [name for name in dir() if not name.startswith("_")]
