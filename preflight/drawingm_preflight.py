#!/usr/bin/python3
"""Preflight of PDF/X-4, PDF/VT-1, PDF/A-2b and PDF/A-3b files.

Reads any PDF through pikepdf (qpdf's library) and lists every rule of the chosen standard that
the file breaks, one finding per rule and place. It checks what a writer controls: structure,
identifiers, metadata, output intent, page boxes, fonts, colour spaces against the output intent,
actions, external content, annotations, attachments and document parts. It does not check what
needs a renderer or a font parser (see NOT_CHECKED); a clean report is not a certificate.

    drawingm_preflight.py --standard PDF/X-4 file.pdf [more.pdf ...]

Exit status: 0 when every file passes, 1 when a rule is broken, 2 when a file cannot be read.
"""

import argparse
import re
import sys
from dataclasses import dataclass

import pikepdf
from lxml import etree

STANDARDS = ("PDF/X-4", "PDF/VT-1", "PDF/A-2b", "PDF/A-3b")

NS = {
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
    "xmpMM": "http://ns.adobe.com/xap/1.0/mm/",
    "pdfxid": "http://www.npes.org/pdfx/ns/id/",
    "pdfvtid": "http://www.npes.org/pdfvt/ns/id/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
}

# Every rule this preflight checks, by id, with what it asks.
RULES = {
    "header": "the header claims a PDF version the standard allows (PDF/X: at most 1.6; PDF/A: at "
    "most 1.7) and is followed by a binary comment",
    "encryption": "the file is not encrypted",
    "file-id": "the trailer has an ID of two strings",
    "xmp": "the catalog has an XMP metadata stream that is well-formed XML (unfiltered for PDF/A)",
    "identifier": "the XMP carries the standard's identifier in its namespace (pdfxid, pdfvtid, "
    "pdfaid)",
    "xmp-required": "the XMP carries what the standard requires besides (PDF/X: dc:title, "
    "xmpMM:DocumentID, xmpMM:VersionID, xmpMM:RenditionClass, xmp:CreateDate, xmp:ModifyDate)",
    "info-xmp": "the document information entries equal their XMP counterparts",
    "trapped": "the trapping state is True or False, in the document information and in the XMP",
    "output-intent": "one output intent of the standard's kind (GTS_PDFX, GTS_PDFA1) with an "
    "embedded ICC profile of an accepted class, gray, RGB or CMYK, whose /N matches it",
    "page-boxes": "every page has a MediaBox; PDF/X pages a TrimBox or ArtBox; BleedBox inside "
    "MediaBox and TrimBox inside BleedBox",
    "fonts": "every font used is embedded",
    "device-colour": "device RGB and device CMYK are used only when the output intent is of that "
    "model (device gray always), in content, images, shadings, groups and the bases of "
    "Indexed and Separation spaces",
    "actions": "PDF/X: no actions at all; PDF/A: none of the forbidden kinds (JavaScript, Launch, "
    "Sound, Movie, ResetForm, ImportData, Hide, SetOCGState, Rendition, Trans, GoTo3DView) and "
    "no additional actions",
    "javascript": "no JavaScript name tree and no JS entries",
    "external": "no external content: no stream data in other files, no OPI, no reference or "
    "PostScript XObjects",
    "annotations": "PDF/A: every annotation is printable and not hidden; PDF/X: no annotation "
    "other than printer marks and trap networks inside the BleedBox",
    "transfer": "no transfer functions or halftones in graphics states (PDF/A), no PostScript",
    "images": "PDF/A: no image asks for interpolation; no LZW-compressed stream",
    "attachments": "PDF/X and PDF/A-2b: no embedded files; PDF/A-3b: every embedded file has a MIME "
    "type, a modification date, F and UF names, an AFRelationship and is listed in an AF array",
    "content": "every content stream can be read",
    "document-parts": "PDF/VT: a DPartRoot whose tree's leaves name their pages, every page "
    "belongs to exactly one leaf and names it back",
}

NOT_CHECKED = (
    "font programs themselves (their validity, widths against the font's own, glyphs used, .notdef)",
    "the ICC profiles' contents beyond their headers",
    "XMP extension schemas for properties outside the predefined ones",
    "content stream syntax and implementation limits (qpdf --check reads the syntax)",
    "rendering-dependent rules: overprint results, transparency group blending colour spaces",
    "PDF/VT encapsulation of XObjects and their scope hints",
)

# What reading an object can raise: a syntax error, or stream data its filters cannot decode.
READ_ERRORS = (pikepdf.PdfError, getattr(pikepdf, "DataDecodingError", pikepdf.PdfError))

FORBIDDEN_A_ACTIONS = {
    "/JavaScript", "/Launch", "/Sound", "/Movie", "/ResetForm", "/ImportData", "/Hide",
    "/SetOCGState", "/Rendition", "/Trans", "/GoTo3DView",
}


@dataclass
class Finding:
    rule: str
    where: str
    message: str

    def __str__(self):
        return f"{self.rule}: {self.where}: {self.message}"


class Check:
    """One file against one standard; `run` returns the findings."""

    def __init__(self, pdf, standard, header):
        self.pdf = pdf
        self.standard = standard
        self.header = header
        self.is_x = standard in ("PDF/X-4", "PDF/VT-1")
        self.is_a = standard in ("PDF/A-2b", "PDF/A-3b")
        self.findings = []
        self.intent_components = 0
        self.xmp = None
        self.seen = set()
        self.reported = set()

    def add(self, rule, where, message):
        # A rule broken the same way in the same place is one finding, however often.
        finding = Finding(rule, where, message)
        if (rule, where, message) not in self.reported:
            self.reported.add((rule, where, message))
            self.findings.append(finding)

    def run(self):
        self.check_header()
        self.check_trailer()
        self.check_xmp()
        self.check_info()
        self.check_output_intent()
        self.check_catalog()
        for number, page in enumerate(self.pdf.pages, 1):
            self.check_page(number, page)
        self.check_objects()
        self.check_attachments()
        if self.standard == "PDF/VT-1":
            self.check_document_parts()
        return self.findings

    # File level
    # ==========

    def check_header(self):
        match = re.match(rb"%PDF-(\d)\.(\d)", self.header)
        if not match:
            self.add("header", "file", "no %PDF-n.m header")
            return
        version = (int(match.group(1)), int(match.group(2)))
        most = (1, 6) if self.is_x else (1, 7)
        if version > most:
            self.add("header", "file",
                     f"version {version[0]}.{version[1]} is above {most[0]}.{most[1]}")
        second = self.header.split(b"\n")[1] if b"\n" in self.header else b""
        if not (second.startswith(b"%") and len(second) >= 5
                and all(c >= 128 for c in second[1:5])):
            self.add("header", "file", "the header is not followed by a binary comment")

    def check_trailer(self):
        if "/Encrypt" in self.pdf.trailer or self.pdf.is_encrypted:
            self.add("encryption", "trailer", "the file is encrypted")
        ids = self.pdf.trailer.get("/ID")
        if not isinstance(ids, pikepdf.Array) or len(ids) != 2:
            self.add("file-id", "trailer", "no ID of two strings")

    # Metadata
    # ========

    def check_xmp(self):
        stream = self.pdf.Root.get("/Metadata")
        if not isinstance(stream, pikepdf.Stream):
            self.add("xmp", "catalog", "no /Metadata stream")
            return
        if self.is_a and "/Filter" in stream:
            self.add("xmp", "catalog", "the metadata stream is filtered")
        try:
            root = etree.fromstring(stream.read_bytes())
        except (etree.XMLSyntaxError, *READ_ERRORS) as error:
            self.add("xmp", "catalog", f"the XMP is not well-formed XML: {error}")
            return
        self.xmp = root
        wanted = []
        if self.is_x:
            wanted.append(("pdfxid", "GTS_PDFXVersion", "PDF/X-4"))
        if self.standard == "PDF/VT-1":
            wanted.append(("pdfvtid", "GTS_PDFVTVersion", "PDF/VT-1"))
        if self.is_a:
            wanted.append(("pdfaid", "part", self.standard[6]))
            wanted.append(("pdfaid", "conformance", "B"))
        for prefix, name, value in wanted:
            found = self.xmp_value(prefix, name)
            if found is None:
                self.add("identifier", "XMP", f"no {prefix}:{name} in {NS[prefix]}")
            elif found != value:
                self.add("identifier", "XMP", f"{prefix}:{name} is '{found}', not '{value}'")
        if self.is_x:
            for prefix, name in (("dc", "title"), ("xmpMM", "DocumentID"),
                                 ("xmpMM", "VersionID"), ("xmpMM", "RenditionClass"),
                                 ("xmp", "CreateDate"), ("xmp", "ModifyDate")):
                if self.xmp_value(prefix, name) is None:
                    self.add("xmp-required", "XMP", f"no {prefix}:{name}")

    def xmp_value(self, prefix, name):
        """The text of a simple property, of the first item of an array one, or of an
        attribute; None when absent."""
        if self.xmp is None:
            return None
        tag = f"{{{NS[prefix]}}}{name}"
        for description in self.xmp.iter(f"{{{NS['rdf']}}}Description"):
            if tag in description.attrib:
                return description.attrib[tag]
        for element in self.xmp.iter(tag):
            items = element.findall(".//rdf:li", NS)
            if items:
                return items[0].text or ""
            return element.text or ""
        return None

    def check_info(self):
        info = self.pdf.trailer.get("/Info")
        info = info if isinstance(info, pikepdf.Dictionary) else pikepdf.Dictionary()
        pairs = (("/Title", "dc", "title"), ("/Author", "dc", "creator"),
                 ("/Subject", "dc", "description"), ("/Keywords", "pdf", "Keywords"),
                 ("/Creator", "xmp", "CreatorTool"), ("/Producer", "pdf", "Producer"),
                 ("/CreationDate", "xmp", "CreateDate"), ("/ModDate", "xmp", "ModifyDate"))
        for key, prefix, name in pairs:
            # Without an XMP the xmp rule has said it; comparing with nothing says no more.
            if key not in info or self.xmp is None:
                continue
            value = str(info[key])
            xmp = self.xmp_value(prefix, name)
            if key in ("/CreationDate", "/ModDate"):
                same = xmp is not None and pdf_date(value) == xmp_date(xmp)
            else:
                same = xmp == value
            if not same:
                self.add("info-xmp", "document information",
                         f"{key} is '{value}' but {prefix}:{name} is '{xmp}'")
        if self.is_x:
            trapped = info.get("/Trapped")
            if str(trapped) not in ("/True", "/False"):
                self.add("trapped", "document information",
                         f"/Trapped is {trapped}, not /True or /False")
            xmp = self.xmp_value("pdf", "Trapped")
            if self.xmp is None:
                pass
            elif xmp not in ("True", "False"):
                self.add("trapped", "XMP", f"pdf:Trapped is {xmp}, not True or False")
            elif trapped is not None and str(trapped)[1:] != xmp:
                self.add("info-xmp", "document information",
                         f"/Trapped is {trapped} but pdf:Trapped is {xmp}")

    def check_output_intent(self):
        kind = "/GTS_PDFA1" if self.is_a else "/GTS_PDFX"
        intents = self.pdf.Root.get("/OutputIntents", pikepdf.Array())
        mine = [i for i in intents if i.get("/S") == pikepdf.Name(kind)]
        if len(mine) != 1:
            self.add("output-intent", "catalog",
                     f"{len(mine)} output intents of kind {kind}; one is needed")
            return
        intent = mine[0]
        if self.is_x and "/OutputConditionIdentifier" not in intent:
            self.add("output-intent", "output intent", "no OutputConditionIdentifier")
        profile = intent.get("/DestOutputProfile")
        if not isinstance(profile, pikepdf.Stream):
            self.add("output-intent", "output intent", "no embedded DestOutputProfile")
            return
        try:
            data = profile.read_bytes()
        except READ_ERRORS as error:
            self.add("output-intent", "output intent", f"the profile cannot be read: {error}")
            return
        if len(data) < 128 or data[36:40] != b"acsp":
            self.add("output-intent", "output intent", "the profile is not an ICC profile")
            return
        space = data[16:20]
        components = {b"GRAY": 1, b"RGB ": 3, b"CMYK": 4}.get(space, 0)
        profile_class = data[12:16]
        accepted = (b"prtr",) if self.is_x else (b"prtr", b"mntr")
        if components == 0:
            self.add("output-intent", "output intent",
                     f"the profile's colour space {space!r} is not gray, RGB or CMYK")
        if profile_class not in accepted:
            self.add("output-intent", "output intent",
                     f"the profile's class {profile_class!r} is not one of {accepted}")
        if profile.get("/N") != components:
            self.add("output-intent", "output intent",
                     f"/N is {profile.get('/N')} for a profile of {components} components")
        self.intent_components = components

    def check_catalog(self):
        root = self.pdf.Root
        if "/AA" in root:
            self.add("actions", "catalog", "additional actions (/AA)")
        if "/OpenAction" in root:
            self.check_action(root.OpenAction, "catalog /OpenAction")
        names = root.get("/Names", pikepdf.Dictionary())
        if "/JavaScript" in names:
            self.add("javascript", "catalog", "a JavaScript name tree")
        outlines = root.get("/Outlines")
        if isinstance(outlines, pikepdf.Dictionary):
            self.check_outline(outlines.get("/First"), 0)

    def check_outline(self, item, depth):
        count = 0
        while isinstance(item, pikepdf.Dictionary) and count < 100000 and depth < 256:
            if item.objgen in self.seen:
                return
            self.seen.add(item.objgen)
            title = str(item.get("/Title", ""))
            if "/A" in item:
                self.check_action(item.A, f"outline entry '{title}'")
            self.check_outline(item.get("/First"), depth + 1)
            item = item.get("/Next")
            count += 1

    def check_action(self, action, where):
        if isinstance(action, pikepdf.Array):
            return  # a destination, not an action
        kind = action.get("/S") if isinstance(action, pikepdf.Dictionary) else None
        if self.is_x:
            self.add("actions", where, f"an action ({kind}); a press file holds none")
        elif str(kind) in FORBIDDEN_A_ACTIONS:
            self.add("actions", where, f"a {kind} action")
        if kind == pikepdf.Name("/JavaScript") or (
                isinstance(action, pikepdf.Dictionary) and "/JS" in action):
            self.add("javascript", where, "JavaScript")

    # Pages
    # =====

    def check_page(self, number, page):
        where = f"page {number}"
        obj = page.obj
        media = inherited(obj, "/MediaBox")
        if media is None:
            self.add("page-boxes", where, "no MediaBox")
            return
        media = box(media)
        if media is None:
            self.add("page-boxes", where, "the MediaBox is not a rectangle of four numbers")
            return
        bleed = box(obj.BleedBox) if "/BleedBox" in obj else media
        if bleed is None:
            self.add("page-boxes", where, "the BleedBox is not a rectangle of four numbers")
            bleed = media
        elif "/BleedBox" in obj and not inside(bleed, media):
            self.add("page-boxes", where, f"the BleedBox {bleed} is not inside the MediaBox {media}")
        for key in ("/TrimBox", "/ArtBox"):
            inner = box(obj[key]) if key in obj else bleed
            if inner is None:
                self.add("page-boxes", where, f"the {key[1:]} is not a rectangle of four numbers")
            elif not inside(inner, bleed):
                self.add("page-boxes", where, f"the {key[1:]} {inner} is not inside the "
                         f"BleedBox {bleed}")
        if self.is_x and "/TrimBox" not in obj and "/ArtBox" not in obj:
            self.add("page-boxes", where, "no TrimBox or ArtBox")
        if "/AA" in obj:
            self.add("actions", where, "additional actions (/AA)")
        annotations = obj.get("/Annots", pikepdf.Array())
        for annotation in annotations if isinstance(annotations, pikepdf.Array) else []:
            if is_dict(annotation):
                self.check_annotation(annotation, where, bleed)
        self.check_resources(inherited(obj, "/Resources"), where)
        self.check_content(page, where)
        group = obj.get("/Group")
        if isinstance(group, pikepdf.Dictionary) and "/CS" in group:
            self.check_space(group.CS, where + " transparency group", None)

    def check_annotation(self, annotation, where, bleed):
        subtype = annotation.get("/Subtype")
        if "/A" in annotation:
            self.check_action(annotation.A, f"{where} {subtype} annotation")
        if "/AA" in annotation:
            self.add("actions", where, f"additional actions on a {subtype} annotation")
        if self.is_a:
            flags = annotation.get("/F", 0)
            flags = flags if isinstance(flags, int) else 0
            if not flags & 4 or flags & (1 | 2 | 32):
                self.add("annotations", where,
                         f"a {subtype} annotation with flags {flags}: it must print and not hide")
        if self.is_x and subtype not in (pikepdf.Name("/PrinterMark"), pikepdf.Name("/TrapNet")):
            rect = box(annotation.get("/Rect", pikepdf.Array([0, 0, 0, 0])))
            if rect is not None and overlaps(rect, bleed):
                self.add("annotations", where,
                         f"a {subtype} annotation at {rect} inside the BleedBox")

    def check_content(self, holder, where):
        try:
            instructions = pikepdf.parse_content_stream(holder)
        except READ_ERRORS as error:
            self.add("content", where, f"unreadable content: {error}")
            return
        for instruction in instructions:
            if isinstance(instruction, pikepdf.ContentStreamInlineImage):
                image = instruction.iimage
                self.check_image_space(image.obj, where + " inline image")
                continue
            operator = str(instruction.operator)
            if operator in ("rg", "RG"):
                self.device_space(3, where, f"the {operator} operator")
            elif operator in ("k", "K"):
                self.device_space(4, where, f"the {operator} operator")
            elif operator in ("cs", "CS") and instruction.operands:
                name = instruction.operands[0]
                if name in (pikepdf.Name.DeviceRGB, pikepdf.Name.DeviceCMYK):
                    self.check_space(name, where, None)

    def device_space(self, components, where, what):
        if components == 1 or components == self.intent_components:
            return
        model = {3: "RGB", 4: "CMYK"}[components]
        intent = {0: "no", 1: "a gray", 3: "an RGB", 4: "a CMYK"}[self.intent_components]
        self.add("device-colour", where, f"device {model} ({what}) with {intent} output intent")

    def check_space(self, space, where, resources):
        """A colour space: device spaces against the output intent, and the bases and
        alternates of the spaces built on others."""
        if isinstance(space, pikepdf.Name):
            if space == pikepdf.Name.DeviceRGB:
                self.device_space(3, where, "/DeviceRGB")
            elif space == pikepdf.Name.DeviceCMYK:
                self.device_space(4, where, "/DeviceCMYK")
            return
        if not isinstance(space, pikepdf.Array) or len(space) == 0:
            return
        family = space[0]
        if family == pikepdf.Name.Indexed and len(space) > 1:
            self.check_space(space[1], where + " indexed base", resources)
        elif family in (pikepdf.Name.Separation, pikepdf.Name.DeviceN) and len(space) > 2:
            self.check_space(space[2], where + " alternate space", resources)
        elif family == pikepdf.Name.Pattern and len(space) > 1:
            self.check_space(space[1], where + " pattern base", resources)

    def check_image_space(self, image, where):
        if image.get("/ImageMask") is True:
            return
        if "/ColorSpace" in image:
            self.check_space(image.ColorSpace, where, None)
        if self.is_a and image.get("/Interpolate") is True:
            self.add("images", where, "an image asks for interpolation")

    def check_resources(self, resources, where):
        if not is_dict(resources):
            return
        for space in values(resources, "/ColorSpace"):
            self.check_space(space, where + " colour space", resources)
        for shading in values(resources, "/Shading"):
            if "/ColorSpace" in shading:
                self.check_space(shading.ColorSpace, where + " shading", resources)
        for state in values(resources, "/ExtGState"):
            self.check_graphics_state(state, where)
        for font in values(resources, "/Font"):
            self.check_font(font, where)
        for pattern in values(resources, "/Pattern"):
            self.check_xobject(pattern, where + " pattern")
        for xobject in values(resources, "/XObject"):
            self.check_xobject(xobject, where)

    def check_xobject(self, xobject, where):
        if not is_dict(xobject) or xobject.objgen in self.seen:
            return
        if xobject.objgen != (0, 0):
            self.seen.add(xobject.objgen)
        subtype = xobject.get("/Subtype")
        if "/OPI" in xobject:
            self.add("external", where, "an OPI reference")
        if subtype == pikepdf.Name.Image:
            self.check_image_space(xobject, where + " image")
            if "/SMask" in xobject and is_dict(xobject.SMask):
                self.check_image_space(xobject.SMask, where + " soft mask")
        elif subtype == pikepdf.Name("/PS") or "/Subtype2" in xobject:
            self.add("external", where, "a PostScript XObject")
        elif "/Ref" in xobject:
            self.add("external", where, "a reference XObject (content in another file)")
        if isinstance(xobject, pikepdf.Stream) and (
                subtype == pikepdf.Name.Form or xobject.get("/PatternType") == 1):
            self.check_resources(xobject.get("/Resources"), where + " form")
            self.check_content(xobject, where + " form")
            group = xobject.get("/Group")
            if isinstance(group, pikepdf.Dictionary) and "/CS" in group:
                self.check_space(group.CS, where + " transparency group", None)
        if xobject.get("/PatternType") == 2 and "/Shading" in xobject:
            shading = xobject.Shading
            if "/ColorSpace" in shading:
                self.check_space(shading.ColorSpace, where + " shading", None)

    def check_graphics_state(self, state, where):
        if self.is_a and "/TR" in state:
            self.add("transfer", where, "a transfer function (/TR)")
        if "/TR2" in state and state.TR2 != pikepdf.Name.Default:
            self.add("transfer", where, "a transfer function (/TR2)")
        if self.is_a and "/HTP" in state:
            self.add("transfer", where, "a halftone phase (/HTP)")
        mask = state.get("/SMask")
        if isinstance(mask, pikepdf.Dictionary) and "/G" in mask:
            self.check_xobject(mask.G, where + " soft mask")

    def check_font(self, font, where):
        if not isinstance(font, pikepdf.Dictionary) or font.objgen in self.seen:
            return
        self.seen.add(font.objgen)
        name = str(font.get("/BaseFont", "?"))
        subtype = font.get("/Subtype")
        if subtype == pikepdf.Name.Type3:
            self.check_resources(font.get("/Resources"), where + " Type 3 font")
            return
        if subtype == pikepdf.Name.Type0:
            descendants = font.get("/DescendantFonts", pikepdf.Array())
            font = descendants[0] if len(descendants) > 0 else pikepdf.Dictionary()
        descriptor = font.get("/FontDescriptor", pikepdf.Dictionary())
        if not any(k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3")):
            self.add("fonts", where, f"the font {name} is not embedded")

    # Document
    # ========

    def check_objects(self):
        """What can sit in any object: external stream data, LZW, JavaScript entries."""
        for obj in self.pdf.objects:
            if not is_dict(obj):
                continue
            if isinstance(obj, pikepdf.Stream):
                if "/F" in obj and obj.get("/Type") != pikepdf.Name.Filespec:
                    self.add("external", f"object {obj.objgen[0]}",
                             "stream data in an external file (/F)")
                filters = obj.get("/Filter")
                filters = filters if isinstance(filters, pikepdf.Array) else [filters]
                if self.is_a and pikepdf.Name.LZWDecode in filters:
                    self.add("images", f"object {obj.objgen[0]}", "an LZW-compressed stream")
            if "/JS" in obj:
                self.add("javascript", f"object {obj.objgen[0]}", "a JS entry")

    def check_attachments(self):
        names = self.pdf.Root.get("/Names", pikepdf.Dictionary())
        tree = names.get("/EmbeddedFiles")
        specs = []
        if isinstance(tree, pikepdf.Dictionary):
            specs = list(name_tree_values(tree))
        listed = {spec.objgen for spec in self.pdf.Root.get("/AF", pikepdf.Array())
                  if isinstance(spec, pikepdf.Dictionary)}
        if specs and self.standard != "PDF/A-3b":
            self.add("attachments", "catalog",
                     f"{len(specs)} embedded files; {self.standard} allows none from this writer")
            return
        for spec in specs:
            name = str(spec.get("/UF", spec.get("/F", "?")))
            where = f"attachment '{name}'"
            for key in ("/F", "/UF", "/AFRelationship"):
                if key not in spec:
                    self.add("attachments", where, f"the file specification lacks {key}")
            if spec.objgen not in listed:
                self.add("attachments", where, "not listed in the catalog's AF array")
            stream = spec.get("/EF", pikepdf.Dictionary()).get("/F")
            if not isinstance(stream, pikepdf.Stream):
                self.add("attachments", where, "no embedded file stream")
                continue
            if "/Subtype" not in stream:
                self.add("attachments", where, "no MIME type (/Subtype)")
            if "/ModDate" not in stream.get("/Params", pikepdf.Dictionary()):
                self.add("attachments", where, "no modification date (/Params /ModDate)")

    def check_document_parts(self):
        root = self.pdf.Root.get("/DPartRoot")
        if not isinstance(root, pikepdf.Dictionary) or "/DPartRootNode" not in root:
            self.add("document-parts", "catalog", "no DPartRoot with a DPartRootNode")
            return
        owner = {}
        stack = [(root.DPartRootNode, 0)]
        visited = set()
        page_numbers = {page.obj.objgen: n for n, page in enumerate(self.pdf.pages, 1)}
        leaves = 0
        while stack:
            node, depth = stack.pop()
            if not isinstance(node, pikepdf.Dictionary) or node.objgen in visited or depth > 64:
                self.add("document-parts", "DPart tree", "a node that is not a dictionary, "
                         "or one reached twice")
                continue
            visited.add(node.objgen)
            if "/DParts" in node:
                for row in node.DParts:
                    for child in row:
                        stack.append((child, depth + 1))
                continue
            leaves += 1
            if "/Start" not in node:
                self.add("document-parts", "DPart tree", "a leaf without /Start")
                continue
            first = page_numbers.get(node.Start.objgen)
            last = page_numbers.get(node.End.objgen) if "/End" in node else first
            if first is None or last is None or last < first:
                self.add("document-parts", "DPart tree", "a leaf whose pages are not pages "
                         "of the document")
                continue
            for number in range(first, last + 1):
                if number in owner:
                    self.add("document-parts", f"page {number}", "belongs to two records")
                owner[number] = node.objgen
        for number, page in enumerate(self.pdf.pages, 1):
            if number not in owner:
                self.add("document-parts", f"page {number}", "belongs to no record")
            elif page.obj.get("/DPart") is None or page.obj.DPart.objgen != owner[number]:
                self.add("document-parts", f"page {number}", "does not name its record's "
                         "DPart")


def is_dict(obj):
    """True for a dictionary or a stream (whose dictionary pikepdf does not count as one)."""
    return isinstance(obj, (pikepdf.Dictionary, pikepdf.Stream))


def values(dictionary, key):
    """The values of the dictionary under `key` of `dictionary`, none when it is missing."""
    inner = dictionary.get(key)
    if not is_dict(inner):
        return []
    return [inner[k] for k in inner.keys()]


def inherited(page, key):
    node = page
    for _ in range(64):
        if key in node:
            return node[key]
        node = node.get("/Parent")
        if not isinstance(node, pikepdf.Dictionary):
            return None
    return None


def box(array):
    """The rectangle (x0, y0, x1, y1) of a PDF array of four numbers; None for anything else."""
    try:
        values = [float(v) for v in array]
    except (TypeError, ValueError):
        return None
    if len(values) != 4:
        return None
    return (min(values[0], values[2]), min(values[1], values[3]),
            max(values[0], values[2]), max(values[1], values[3]))


def inside(inner, outer, tolerance=0.01):
    return (inner[0] >= outer[0] - tolerance and inner[1] >= outer[1] - tolerance
            and inner[2] <= outer[2] + tolerance and inner[3] <= outer[3] + tolerance)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def name_tree_values(node, depth=0):
    if depth > 32:
        return
    names = node.get("/Names", pikepdf.Array())
    for i in range(1, len(names), 2):
        yield names[i]
    for kid in node.get("/Kids", pikepdf.Array()):
        yield from name_tree_values(kid, depth + 1)


def pdf_date(text):
    """A PDF date as (digits, zone) in a form comparable with `xmp_date`."""
    match = re.match(r"D:(\d{4})(\d\d)?(\d\d)?(\d\d)?(\d\d)?(\d\d)?(Z|[+-]\d\d'?\d\d'?)?", text)
    if not match:
        return None
    parts = [p or "00" for p in match.groups()[:6]]
    zone = (match.group(7) or "Z").replace("'", "")
    return "".join(parts), "Z" if zone in ("Z", "+0000", "-0000") else zone


def xmp_date(text):
    match = re.match(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d)(?::(\d\d))?(?:\.\d+)?(Z|[+-]\d\d:\d\d)?",
                     text)
    if not match:
        return None
    parts = [p or "00" for p in match.groups()[:6]]
    zone = (match.group(7) or "Z").replace(":", "")
    return "".join(parts), "Z" if zone in ("Z", "+0000", "-0000") else zone


def preflight(path, standard):
    """The findings of the file at `path` against `standard` (one of STANDARDS); an empty list
    when it breaks none of the rules checked. Raises pikepdf.PdfError for a file that cannot be
    read and ValueError for an unknown standard."""
    if standard not in STANDARDS:
        raise ValueError(f"unknown standard {standard!r}; one of {', '.join(STANDARDS)}")
    with open(path, "rb") as f:
        header = f.read(64)
    with pikepdf.open(path) as pdf:
        return Check(pdf, standard, header).run()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--standard", required=True, choices=STANDARDS)
    parser.add_argument("--rules", action="store_true", help="list the rules checked and not")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args(argv)
    if options.rules:
        for rule, text in RULES.items():
            print(f"checked  {rule}: {text}")
        for text in NOT_CHECKED:
            print(f"not checked: {text}")
        return 0
    status = 0
    for path in options.files:
        try:
            findings = preflight(path, options.standard)
        except (OSError, *READ_ERRORS) as error:
            print(f"{path}: cannot be read: {error}", file=sys.stderr)
            status = 2
            continue
        if findings:
            status = max(status, 1)
            for finding in findings:
                print(f"{path}: {finding}")
        else:
            print(f"{path}: passes the {len(RULES)} rules checked for {options.standard}")
    return status


if __name__ == "__main__":
    sys.exit(main())
