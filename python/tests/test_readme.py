"""The README's Python example runs as shown, on made-up invoices, and writes a valid PDF."""

import logging
import pathlib
import re

import pikepdf
from PIL import Image

from conftest import qpdf_check

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


class Invoice:
    def __init__(self, number):
        self.customer = f"Customer {number}"
        self.lines = [(f"Item {i}", i * 3.5) for i in range(10)]


def test_the_readme_invoice_example_runs(tmp_path, monkeypatch, caplog):
    [example] = re.findall(r"```python\n(.*?)```", README.read_text(), re.S)
    monkeypatch.chdir(tmp_path)
    namespace = {"pillow_logo": Image.new("RGB", (96, 64), (200, 30, 30)),
                 "invoices": [Invoice(n) for n in range(4)]}
    with caplog.at_level(logging.WARNING, logger="drawingm"):
        exec(compile(example, str(README), "exec"), namespace)
    # The library warns of text or shapes drawn with neither fill nor stroke: never in an example.
    assert not [r.getMessage() for r in caplog.records if r.name == "drawingm"]
    qpdf_check(tmp_path / "invoices.pdf")
    with pikepdf.open(tmp_path / "invoices.pdf") as pdf:
        assert len(pdf.pages) == 4
    assert namespace["page"].static_layer_counters.layers_built == 1
