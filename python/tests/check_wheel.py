"""Packs the drawingm wheel from a build's package folder, installs it with pip into an empty
folder and draws a page with the package imported from there: what a user of the wheel gets.

    python3 check_wheel.py <build>/python
"""

import glob
import os
import subprocess
import sys
import tempfile

DRAW = """
import drawingm, sys
assert drawingm.__file__.startswith(sys.argv[1]), drawingm.__file__
device = drawingm.PdfDevice()
page = drawingm.RenderContext(device)
with page.document(), page.page(100, 100):
    page.fill = drawingm.SolidColorBrush(drawingm.CMYKColor(0, 0, 0, 1))
    page.draw_rectangle(10, 10, 50, 50)
assert device.data.startswith(b"%PDF-") and device.page_count == 1
"""


def main():
    package = sys.argv[1]
    quiet = dict(check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir",
                        os.path.join(work, "dist"), package], **quiet)
        wheels = glob.glob(os.path.join(work, "dist", "drawingm-*.whl"))
        assert len(wheels) == 1, wheels
        # A wheel with an extension is tagged for this interpreter, not as pure Python.
        assert "-none-any" not in wheels[0], wheels[0]
        site = os.path.join(work, "site")
        subprocess.run([sys.executable, "-m", "pip", "install", "--no-deps", "--no-index",
                        "--target", site, wheels[0]], **quiet)
        environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        environment["PYTHONPATH"] = site
        subprocess.run([sys.executable, "-c", DRAW, site], env=environment, check=True,
                       cwd=work)
        print("installed and drew a page:", os.path.basename(wheels[0]))


if __name__ == "__main__":
    main()
