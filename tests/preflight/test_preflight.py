"""The preflight against files the PDF device wrote: each passes its standard, and a copy broken
through pikepdf in one way is reported for that rule, rule by rule.

Run with the distribution's interpreter: DRAWINGM_DEMO=path/to/drawingm-demo python3 -m pytest
"""

import os
import subprocess
import sys

import pikepdf
import pytest
from lxml import etree

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "preflight"))
import drawingm_preflight as preflight  # noqa: E402

CMYK = "/usr/share/color/icc/ghostscript/ps_cmyk.icc"
RGB = "/usr/share/color/icc/sRGB.icc"


def demo(folder, *arguments):
    program = os.environ.get("DRAWINGM_DEMO")
    if not program:
        pytest.skip("DRAWINGM_DEMO names no demo program")
    subprocess.run([program, "--out", str(folder), *arguments], check=True,
                   stdout=subprocess.DEVNULL)
    return str(folder / "letters.pdf")


@pytest.fixture(scope="session")
def files(tmp_path_factory):
    root = tmp_path_factory.mktemp("standards")
    invoice = root / "invoice.xml"
    invoice.write_text('<?xml version="1.0"?><invoice><total>12.50</total></invoice>')
    return {
        "PDF/X-4": demo(root / "x4", "--conformance", "PDF/X-4", "--profile", CMYK, "--pages",
                        "2", "--bleed", "9"),
        "PDF/VT-1": demo(root / "vt", "--conformance", "PDF/VT-1", "--profile", CMYK,
                         "--pages", "3"),
        "PDF/A-2b": demo(root / "a2", "--conformance", "PDF/A-2b", "--profile", RGB, "--pages",
                         "2"),
        "PDF/A-3b": demo(root / "a3", "--conformance", "PDF/A-3b", "--profile", RGB, "--pages",
                         "1", "--attach", str(invoice)),
    }


@pytest.mark.parametrize("standard", preflight.STANDARDS)
def test_written_files_pass(files, standard):
    assert preflight.preflight(files[standard], standard) == []


def test_xmp_identifiers_are_in_their_namespaces(files):
    expected = {
        "PDF/X-4": [("pdfxid", "GTS_PDFXVersion", "PDF/X-4")],
        "PDF/VT-1": [("pdfxid", "GTS_PDFXVersion", "PDF/X-4"),
                     ("pdfvtid", "GTS_PDFVTVersion", "PDF/VT-1")],
        "PDF/A-2b": [("pdfaid", "part", "2"), ("pdfaid", "conformance", "B")],
        "PDF/A-3b": [("pdfaid", "part", "3"), ("pdfaid", "conformance", "B")],
    }
    for standard, properties in expected.items():
        with pikepdf.open(files[standard]) as pdf:
            root = etree.fromstring(pdf.Root.Metadata.read_bytes())
        for prefix, name, value in properties:
            found = root.findall(f".//{{{preflight.NS[prefix]}}}{name}")
            assert [e.text for e in found] == [value], (standard, name)


# Mutations
# =========


def patch_bytes(path, old, new):
    data = open(path, "rb").read()
    assert len(old) == len(new) and old in data
    open(path, "wb").write(data.replace(old, new))


def set_xmp(pdf, old, new):
    xmp = pdf.Root.Metadata.read_bytes()
    assert old in xmp
    pdf.Root.Metadata.write(xmp.replace(old, new))


def add_content(pdf, operators):
    page = pdf.pages[0]
    page.obj.Contents = pikepdf.Array([page.obj.Contents, pdf.make_stream(operators)])


def first_font_descriptor(pdf):
    for page in pdf.pages:
        for name in page.obj.Resources.get("/Font", {}).keys():
            font = page.obj.Resources.Font[name]
            return font.DescendantFonts[0].FontDescriptor
        for name in page.obj.Resources.get("/XObject", {}).keys():
            form = page.obj.Resources.XObject[name]
            for font_name in form.Resources.get("/Font", {}).keys():
                return form.Resources.Font[font_name].DescendantFonts[0].FontDescriptor
    raise AssertionError("no font")


def first_form(pdf):
    resources = pdf.pages[0].obj.Resources
    return resources.XObject[list(resources.XObject.keys())[0]]


def first_image(pdf):
    form = first_form(pdf)
    for name in form.Resources.XObject.keys():
        xobject = form.Resources.XObject[name]
        if xobject.Subtype == pikepdf.Name.Image:
            return xobject
    raise AssertionError("no image")


def set_profile_class(pdf, new_class):
    profile = pdf.Root.OutputIntents[0].DestOutputProfile
    data = bytearray(profile.read_bytes())
    data[12:16] = new_class
    profile.write(bytes(data))


def add_annotation(pdf, flags):
    annotation = pikepdf.Dictionary(Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Text,
                                    Rect=[20, 20, 40, 40], Contents=pikepdf.String("note"))
    if flags is not None:
        annotation.F = flags
    pdf.pages[0].obj.Annots = pdf.make_indirect(pikepdf.Array([annotation]))


def undecodable_content(pdf):
    stream = pdf.make_stream(b"")
    stream.write(b"these bytes are not deflated", filter=pikepdf.Name.FlateDecode)
    pdf.pages[0].obj.Contents = stream


def add_attachment(pdf, relationship):
    spec = pikepdf.AttachedFileSpec(pdf, b"<data/>", mime_type="text/xml")
    pdf.attachments["extra.xml"] = spec
    if relationship:
        pdf.attachments["extra.xml"].obj.AFRelationship = pikepdf.Name.Data


def remove_relationship(pdf):
    for spec in pdf.Root.AF:
        del spec.AFRelationship


# (standard, what is broken, the mutation through pikepdf, the rule that must be reported, and
# the rules that follow from it: a file without output intent has no model for device colour)
MUTATIONS = [
    ("PDF/X-4", "a PDF 1.7 header", None, "header"),
    ("PDF/X-4", "no file ID", "file-id", "file-id"),
    ("PDF/A-2b", "encrypted", "encrypt", "encryption"),
    ("PDF/X-4", "no XMP", lambda pdf: pdf.Root.__delitem__("/Metadata"), "xmp",
     {"info-xmp", "trapped"}),
    ("PDF/A-2b", "XMP that is not XML",
     lambda pdf: pdf.Root.Metadata.write(b"<x:xmpmeta><rdf:RDF></x:xmpmeta>"), "xmp",
     {"info-xmp"}),
    ("PDF/X-4", "another PDF/X version",
     lambda pdf: set_xmp(pdf, b">PDF/X-4<", b">PDF/X-3<"), "identifier"),
    ("PDF/VT-1", "no PDF/VT identifier",
     lambda pdf: set_xmp(pdf, b"pdfvtid:GTS_PDFVTVersion>", b"pdfvtid:GTS_PDFVTVersiox>"),
     "identifier"),
    ("PDF/A-3b", "the identifier of part 2",
     lambda pdf: set_xmp(pdf, b"<pdfaid:part>3<", b"<pdfaid:part>2<"), "identifier"),
    ("PDF/X-4", "no version id",
     lambda pdf: set_xmp(pdf, b"<xmpMM:VersionID>1</xmpMM:VersionID>", b""), "xmp-required"),
    ("PDF/A-2b", "a title that differs",
     lambda pdf: pdf.docinfo.__setitem__("/Title", "Another title"), "info-xmp"),
    ("PDF/X-4", "trapping unknown",
     lambda pdf: pdf.docinfo.__setitem__("/Trapped", pikepdf.Name.Unknown), "trapped",
     {"info-xmp"}),
    ("PDF/X-4", "no output intent", lambda pdf: pdf.Root.__delitem__("/OutputIntents"),
     "output-intent", {"device-colour"}),
    ("PDF/VT-1", "a display profile as output intent",
     lambda pdf: set_profile_class(pdf, b"mntr"), "output-intent"),
    ("PDF/A-2b", "an output intent of PDF/X kind",
     lambda pdf: pdf.Root.OutputIntents[0].__setitem__("/S", pikepdf.Name.GTS_PDFX),
     "output-intent", {"device-colour"}),
    ("PDF/X-4", "no TrimBox", lambda pdf: pdf.pages[0].obj.__delitem__("/TrimBox"),
     "page-boxes"),
    ("PDF/A-2b", "a TrimBox beyond the MediaBox",
     lambda pdf: pdf.pages[0].obj.__setitem__("/TrimBox", [0, 0, 900, 900]), "page-boxes"),
    ("PDF/X-4", "a font not embedded",
     lambda pdf: first_font_descriptor(pdf).__delitem__("/FontFile2"), "fonts"),
    ("PDF/X-4", "device RGB under a CMYK intent",
     lambda pdf: add_content(pdf, b"1 0 0 rg 0 0 10 10 re f"), "device-colour"),
    ("PDF/A-2b", "device CMYK under an RGB intent",
     lambda pdf: add_content(pdf, b"0 0 0 1 k 0 0 10 10 re f"), "device-colour"),
    ("PDF/VT-1", "an RGB image under a CMYK intent",
     lambda pdf: first_image(pdf).__setitem__("/ColorSpace", pikepdf.Name.DeviceRGB),
     "device-colour"),
    ("PDF/X-4", "an action in a press file",
     lambda pdf: pdf.Root.__setitem__("/OpenAction", pikepdf.Dictionary(
         S=pikepdf.Name.URI, URI=pikepdf.String("https://example.org"))), "actions"),
    ("PDF/A-3b", "a Launch action",
     lambda pdf: pdf.Root.__setitem__("/OpenAction", pikepdf.Dictionary(
         S=pikepdf.Name.Launch, F=pikepdf.String("x.exe"))), "actions"),
    ("PDF/A-2b", "a JavaScript name tree",
     lambda pdf: pdf.Root.__setitem__("/Names", pikepdf.Dictionary(
         JavaScript=pikepdf.Dictionary(Names=pikepdf.Array()))), "javascript"),
    ("PDF/X-4", "an OPI reference",
     lambda pdf: first_form(pdf).__setitem__("/OPI", pikepdf.Dictionary()), "external"),
    ("PDF/A-2b", "stream data in another file",
     lambda pdf: first_image(pdf).__setitem__("/F", pikepdf.String("photo.raw")), "external"),
    ("PDF/A-2b", "an annotation that does not print",
     lambda pdf: add_annotation(pdf, None), "annotations"),
    ("PDF/X-4", "an annotation inside the bleed",
     lambda pdf: add_annotation(pdf, 4), "annotations"),
    ("PDF/A-2b", "a transfer function",
     lambda pdf: pdf.pages[0].obj.Resources.__setitem__("/ExtGState", pikepdf.Dictionary(
         GX=pikepdf.Dictionary(TR=pikepdf.Name.Identity))), "transfer"),
    ("PDF/A-3b", "an image asking for interpolation",
     lambda pdf: first_image(pdf).__setitem__("/Interpolate", True), "images"),
    ("PDF/A-2b", "an embedded file in PDF/A-2",
     lambda pdf: add_attachment(pdf, True), "attachments"),
    ("PDF/A-3b", "an attachment without relationship", remove_relationship, "attachments"),
    ("PDF/A-2b", "content that cannot be decoded", undecodable_content, "content"),
    ("PDF/VT-1", "a page that does not name its record",
     lambda pdf: pdf.pages[1].obj.__delitem__("/DPart"), "document-parts"),
    ("PDF/VT-1", "no document-part root", lambda pdf: pdf.Root.__delitem__("/DPartRoot"),
     "document-parts"),
]


@pytest.mark.parametrize("standard,what,mutation,rule,following",
                         [m if len(m) == 5 else (*m, set()) for m in MUTATIONS],
                         ids=[m[1] for m in MUTATIONS])
def test_each_broken_rule_is_reported(files, tmp_path, standard, what, mutation, rule,
                                      following):
    broken = str(tmp_path / "broken.pdf")
    with pikepdf.open(files[standard]) as pdf:
        if callable(mutation):
            mutation(pdf)
        # pikepdf would otherwise rewrite the XMP it saves.
        options = {"fix_metadata_version": False}
        if what == "a PDF 1.7 header":
            options["force_version"] = "1.7"
        if mutation == "encrypt":
            options["encryption"] = pikepdf.Encryption(owner="owner", user="")
        if mutation == "file-id":
            options["object_stream_mode"] = pikepdf.ObjectStreamMode.disable
        if mutation is undecodable_content:
            # Saved as it is: decoding it again is what must fail.
            options["stream_decode_level"] = pikepdf.StreamDecodeLevel.none
            options["compress_streams"] = False
        pdf.save(broken, **options)
    if mutation == "file-id":
        patch_bytes(broken, b"/ID [", b"/XX [")
    findings = preflight.preflight(broken, standard)
    rules = {finding.rule for finding in findings}
    assert rule in rules, [str(f) for f in findings]
    # The break is reported for what it breaks, not as a cascade over unrelated rules; an
    # encrypted file's metadata stream is encrypted too.
    allowed = {rule, "javascript", "actions"} | following
    allowed |= {"xmp"} if mutation == "encrypt" else set()
    assert rules <= allowed, [str(f) for f in findings]


def test_every_rule_has_a_negative_control():
    assert set(preflight.RULES) == {m[3] for m in MUTATIONS}


def test_command_line_reports_and_exits_by_result(files, tmp_path):
    script = preflight.__file__
    good = subprocess.run([sys.executable, script, "--standard", "PDF/A-3b", files["PDF/A-3b"]],
                          capture_output=True, text=True)
    assert good.returncode == 0 and "passes" in good.stdout
    bad = subprocess.run([sys.executable, script, "--standard", "PDF/X-4", files["PDF/A-2b"]],
                         capture_output=True, text=True)
    assert bad.returncode == 1 and "output-intent" in bad.stdout
    missing = subprocess.run([sys.executable, script, "--standard", "PDF/X-4",
                              str(tmp_path / "none.pdf")], capture_output=True, text=True)
    assert missing.returncode == 2
