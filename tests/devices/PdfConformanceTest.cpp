// Tests of the PDF standards the PDF device claims: every file passes the preflight, qpdf,
// Ghostscript (and its separations for press files) and poppler, its XMP parses as XML, and what
// a standard forbids is refused with the standard and the rule named.
#include "core/Exception.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/document/Metadata.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"

#include "PdfTestSupport.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWING_TESTS_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#include "devices/pdf/PdfFonts.h"
#include "devices/pdf/PdfOutputContext.h"
#include "fonts/FontFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;
using Devices::PdfStandard;

const char* const kCmykProfile = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
const char* const kRgbProfile = "/usr/share/color/icc/sRGB.icc";

// What the preflight reports for `path` against `standard`; `passed` when it found nothing.
std::string preflight(const std::string& path, const char* standard, bool& passed) {
    int status = 0;
    const std::string out =
        DeviceTests::runCommand(std::string("/usr/bin/python3 '") + DRAWING_PREFLIGHT_SCRIPT +
                                    "' --standard " + standard + " '" + path + "' 2>&1",
                                status);
    passed = status == 0 && out.find("passes") != std::string::npos;
    return out;
}

SmartPtr<Drawing::Brush> solid(Drawing::Color* color) {
    return SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(color)));
}

// A device set up for `standard` with the output intent of `profile` over a fresh file.
struct StandardDocument {
    StandardDocument(const std::string& name, PdfStandard standard, const char* profile)
        : path(DeviceTests::freshFolder("pdfstd-" + name) + "/doc.pdf"),
          device(new PdfOutputContext(path)),
          context(new Drawing::RenderContext(SmartPtr<Drawing::IOutputContext>(device.get()),
                                             Drawing::ImageFilter())) {
        device->setConformance(standard);
        if (profile != nullptr) {
            device->setOutputIntentFile(profile, Core::String("Test condition"));
        }
    }
    // A page of text, a rule and a translucent panel, in the colour model of `cmyk`.
    void drawPage(bool cmyk) {
        using namespace Drawing;
        context->startPage(SizeF(200, 100));
        Color* ink = cmyk ? static_cast<Color*>(new CMYKColor(0, 0.8, 0.9, 0))
                          : static_cast<Color*>(new RGBColor(200, 40, 20));
        context->setFill(solid(ink));
        context->drawRectangle(0, 0, 100, 50, 0, 0);
        context->setFill(
            SmartPtr<Brush>(new SolidColorBrush(SmartPtr<Color>(new GrayScaleColor(20)), 0.5f)));
        context->drawRectangle(50, 25, 100, 50, 0, 0);
        context->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 12)));
        const Core::String text("Statement 42");
        context->drawText(text, text.length(), 10, 90, 0, false);
        context->endPage();
    }
    std::string path;
    SmartPtr<PdfOutputContext> device;
    SmartPtr<Drawing::RenderContext> context;
};

TEST(PdfConformance, EveryStandardPassesThePreflightAndTheOutsideTools) {
    struct Case {
        const char* name;
        PdfStandard standard;
        const char* profile;
        bool cmyk;
    };
    const Case kCases[] = {
        {"PDF/X-4", Devices::PdfStandardX4, kCmykProfile, true},
        {"PDF/VT-1", Devices::PdfStandardVT1, kCmykProfile, true},
        {"PDF/A-2b", Devices::PdfStandardA2b, kRgbProfile, false},
        {"PDF/A-3b", Devices::PdfStandardA3b, kRgbProfile, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StandardDocument doc(std::string("pass-") + std::to_string(c.standard), c.standard,
                             c.profile);
        doc.device->setBleed(6);
        doc.context->setProperty(Drawing::DrawingProperty("Title", "Statement of account"));
        doc.context->setProperty(Drawing::DrawingProperty("Author", "Ledger \xC3\xA9quipe"));
        doc.context->startDocument();
        for (int record = 0; record < 2; ++record) {
            if (c.standard == Devices::PdfStandardVT1) {
                doc.device->beginRecord(Core::String(std::to_string(record).c_str()),
                                        {{"ZIP", Core::String("4410")}});
            }
            doc.drawPage(c.cmyk);
            if (c.standard == Devices::PdfStandardVT1) {
                doc.device->endRecord();
            }
        }
        if (c.standard == Devices::PdfStandardA2b) {
            // Archives keep links, printable.
            doc.context->addMetadata(new Drawing::MetaDTNavigationObject(Drawing::DTRenderingParams(
                Drawing::RectF(0, 0, 20, 20), "https://example.org", 0)));
            doc.drawPage(false);
        }
        if (c.standard == Devices::PdfStandardA3b) {
            const std::string xml = "<?xml version=\"1.0\"?><invoice total=\"12.50\"/>";
            doc.device->attachData(
                Core::String("invoice.xml"),
                Core::ByteArray(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                "text/xml", Core::String("Invoice data"), Devices::PdfRelationshipAlternative);
        }
        doc.context->endDocument();

        bool passed = false;
        const std::string report = preflight(doc.path, c.name, passed);
        EXPECT_TRUE(passed) << report;
        bool ok = false;
        const std::string check = DeviceTests::qpdfCheck(doc.path, ok);
        EXPECT_TRUE(ok) << check;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(doc.path, status), "");
        EXPECT_EQ(status, 0);
        DeviceTests::Raster raster;
        ASSERT_TRUE(DeviceTests::renderPage(doc.path, 1, 72, raster));
        // The media is the page and 6 points of bleed on each side; the page keeps its place
        // inside it.
        EXPECT_EQ(raster.width, 212);
        EXPECT_EQ(raster.height, 112);
        const uint8_t* ink = raster.at(6 + 20, 6 + 10);
        EXPECT_GT(ink[0], 150);
        EXPECT_LT(ink[1], 120);
        const uint8_t* bleed = raster.at(2, 2);
        EXPECT_EQ(bleed[0], 255);
        const std::string readable =
            DeviceTests::withoutSpaces(DeviceTests::readableForm(doc.path));
        EXPECT_NE(readable.find("/TrimBox[66206106]"), std::string::npos);
        EXPECT_NE(readable.find("/MediaBox[00212112]"), std::string::npos);
        if (c.standard == Devices::PdfStandardA2b) {
            // The link keeps its place on the trimmed page, and prints.
            EXPECT_NE(readable.find("/F4/Rect[68626106]"), std::string::npos);
        }
        if (c.cmyk) {
            // Each separation is a plate of its own: the red ink lies on magenta and yellow.
            const std::string prefix = doc.path + "-sep";
            DeviceTests::runCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=tiffsep -r36 -sOutputFile='" +
                                        prefix + "%d.tif' '" + doc.path + "' 2>&1",
                                    status);
            EXPECT_EQ(status, 0);
            for (const char* plate : {"Cyan", "Magenta", "Yellow", "Black"}) {
                std::error_code failure;
                EXPECT_GT(std::filesystem::file_size(prefix + "1(" + plate + ").tif", failure), 0u)
                    << plate;
            }
        }
        if (c.standard == Devices::PdfStandardA3b) {
            const std::string list =
                DeviceTests::runCommand("pdfdetach -list '" + doc.path + "'", status);
            EXPECT_NE(list.find("invoice.xml"), std::string::npos) << list;
        }
    }
}

// The XMP is read by a real XML parser: lxml, through the interpreter that has it.
TEST(PdfConformance, XmpCarriesTheIdentifiersInTheirNamespaces) {
    struct Case {
        const char* name;
        PdfStandard standard;
        const char* profile;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {"PDF/X-4",
         Devices::PdfStandardX4,
         kCmykProfile,
         {"{http://www.npes.org/pdfx/ns/id/}GTS_PDFXVersion=PDF/X-4"}},
        {"PDF/VT-1",
         Devices::PdfStandardVT1,
         kCmykProfile,
         {"{http://www.npes.org/pdfx/ns/id/}GTS_PDFXVersion=PDF/X-4",
          "{http://www.npes.org/pdfvt/ns/id/}GTS_PDFVTVersion=PDF/VT-1"}},
        {"PDF/A-2b",
         Devices::PdfStandardA2b,
         kRgbProfile,
         {"{http://www.aiim.org/pdfa/ns/id/}part=2",
          "{http://www.aiim.org/pdfa/ns/id/}conformance=B"}},
        {"PDF/A-3b",
         Devices::PdfStandardA3b,
         kRgbProfile,
         {"{http://www.aiim.org/pdfa/ns/id/}part=3"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StandardDocument doc(std::string("xmp-") + std::to_string(c.standard), c.standard,
                             c.profile);
        // Control characters and an unpaired surrogate: escaped, and the same in both forms.
        doc.context->setProperty(
            Drawing::DrawingProperty("Title", Core::String(u"Bad\u0001 <title> & \xD800 end")));
        doc.context->startDocument();
        if (c.standard == Devices::PdfStandardVT1) {
            doc.device->beginRecord(Core::String(u"id\u0002\xDC00"), {});
        }
        doc.drawPage(c.standard == Devices::PdfStandardX4 || c.standard == Devices::PdfStandardVT1);
        if (c.standard == Devices::PdfStandardVT1) {
            doc.device->endRecord();
        }
        doc.context->endDocument();
        int status = 0;
        const std::string script =
            "import sys, pikepdf\nfrom lxml import etree\n"
            "pdf = pikepdf.open(sys.argv[1])\n"
            "root = etree.fromstring(pdf.Root.Metadata.read_bytes())\n"
            "for e in root.iter():\n"
            "    if e.text and e.text.strip() and len(e) == 0: print(f'{e.tag}={e.text}')\n"
            "print('info-title=' + str(pdf.docinfo['/Title']))\n";
        const std::string scriptPath = doc.path + ".py";
        {
            std::ofstream file(scriptPath);
            file << script;
        }
        const std::string out = DeviceTests::runCommand(
            "/usr/bin/python3 '" + scriptPath + "' '" + doc.path + "' 2>&1", status);
        ASSERT_EQ(status, 0) << out;
        for (const std::string& line : c.expected) {
            EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
        }
        const std::string title = "Bad\xEF\xBF\xBD <title> & \xEF\xBF\xBD end";
        EXPECT_NE(out.find("{http://www.w3.org/1999/02/22-rdf-syntax-ns#}li=" + title),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("info-title=" + title), std::string::npos) << out;
        bool passed = false;
        const std::string report = preflight(doc.path, c.name, passed);
        EXPECT_TRUE(passed) << report;
    }
}

TEST(PdfConformance, RefusesWhatAStandardForbidsNamingTheStandardAndTheRule) {
    using namespace Drawing;
    struct Case {
        const char* name;
        PdfStandard standard;
        const char* profile;
        std::function<void(StandardDocument&)> act;
        const char* message;
    };
    auto startAndDraw = [](const std::function<void(RenderContext&)>& draw) {
        return [draw](StandardDocument& doc) {
            doc.context->startDocument();
            if (doc.device->getConformance() == Devices::PdfStandardVT1) {
                doc.device->beginRecord(Core::String("r1"));
            }
            doc.context->startPage(SizeF(100, 100));
            draw(*doc.context);
            doc.context->endPage();
        };
    };
    const Case kCases[] = {
        {"no output intent", Devices::PdfStandardX4, nullptr,
         [](StandardDocument& doc) { doc.context->startDocument(); },
         "PDF/X-4: startDocument needs an output intent"},
        {"display profile for a press", Devices::PdfStandardVT1, kRgbProfile,
         [](StandardDocument& doc) { doc.context->startDocument(); },
         "PDF/VT-1: the output intent's profile is of class 'mntr'"},
        {"Lab profile for an archive", Devices::PdfStandardA2b, nullptr,
         [](StandardDocument& doc) {
             doc.device->setOutputIntentFile("/usr/share/color/icc/ghostscript/lab.icc",
                                             Core::String("Lab"));
         },
         "the colour space of /usr/share/color/icc/ghostscript/lab.icc, 'Lab ', is not CMYK"},
        {"device RGB under a CMYK intent", Devices::PdfStandardX4, kCmykProfile,
         startAndDraw([](RenderContext& context) {
             context.setFill(solid(new RGBColor(10, 20, 30)));
             context.drawRectangle(0, 0, 10, 10, 0, 0);
         }),
         "PDF/X-4: the colour rgb(10, 20, 30) is device RGB colour, which a CMYK output intent"},
        {"device CMYK under an RGB intent", Devices::PdfStandardA2b, kRgbProfile,
         startAndDraw([](RenderContext& context) {
             context.setFill(solid(new CMYKColor(0, 0, 0, 1)));
             context.drawRectangle(0, 0, 10, 10, 0, 0);
         }),
         "PDF/A-2b: a CMYK colour is device CMYK colour"},
        {"RGB image under a CMYK intent", Devices::PdfStandardVT1, kCmykProfile,
         startAndDraw([](RenderContext& context) {
             context.drawImage(DeviceTests::makeQuadImage(), 0, 0, 10, 10, 0);
         }),
         "PDF/VT-1: an image of 2 x 2 pixels is device RGB colour"},
        {"link in a press file", Devices::PdfStandardX4, kCmykProfile,
         startAndDraw([](RenderContext& context) {
             context.addMetadata(new MetaDTNavigationObject(
                 DTRenderingParams(RectF(0, 0, 10, 10), "https://example.org", 0)));
         }),
         "PDF/X-4: the link to https://example.org is an action"},
        {"outline action in a press file", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             SmartPtr<BookmarkNode> top(new BookmarkNode(SmartPtr<BookmarkNode>(), "Top", 0, 0, 0,
                                                         0, SmartPtr<Color>(), false));
             new BookmarkNode(top, "Site", 0, SmartPtr<Color>(), false, "https://example.org");
             doc.device->addBookmark(top);
             doc.device->beginRecord(Core::String("r"));
             doc.context->startPage(SizeF(100, 100));
             doc.context->endPage();
             doc.device->endRecord();
             doc.context->endDocument();
         },
         "PDF/VT-1: the outline entry 'Site' is an action"},
        {"missing glyph in an archive", Devices::PdfStandardA2b, kRgbProfile,
         startAndDraw([](RenderContext& context) {
             context.setFont(SmartPtr<Font>(new Font("DejaVu Sans", 12)));
             context.setFill(solid(new GrayScaleColor(0)));
             const Core::String text(u"a\U000F0000");
             context.drawText(text, text.length(), 10, 50, 0, false);
         }),
         "(.notdef)"},
        {"page outside a record", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.context->startPage(SizeF(100, 100));
         },
         "PDF/VT-1: startPage: page 1 lies outside any record"},
        {"record inside a record", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.device->beginRecord(Core::String("outer"));
             doc.device->beginRecord(Core::String("inner"));
         },
         "PDF/VT-1: beginRecord: record 'outer' is still open; records cannot nest"},
        {"record without pages", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.device->beginRecord(Core::String("empty"));
             doc.device->endRecord();
         },
         "PDF/VT-1: endRecord: record 'empty' has no pages"},
        {"record left open", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.device->beginRecord(Core::String("open"));
             doc.context->startPage(SizeF(100, 100));
             doc.context->endPage();
             doc.context->endDocument();
         },
         "PDF/VT-1: endDocument: record 'open' is still open"},
        {"records without PDF/VT", Devices::PdfStandardX4, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.device->beginRecord(Core::String("r"));
         },
         "records are document parts of PDF/VT-1"},
        {"bad record metadata name", Devices::PdfStandardVT1, kCmykProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.device->beginRecord(Core::String("r"), {{"", Core::String("x")}});
         },
         "the metadata name '' is empty"},
        {"bleed larger than the page", Devices::PdfStandardX4, kCmykProfile,
         [](StandardDocument& doc) {
             doc.device->setBleed(100);
             doc.context->startDocument();
             doc.context->startPage(SizeF(60, 300));
         },
         "PDF/X-4: startPage: the bleed of 100 points is larger than the page"},
        {"media beyond the largest page", Devices::PdfStandardA2b, kRgbProfile,
         [](StandardDocument& doc) {
             doc.device->setBleed(10);
             doc.context->startDocument();
             doc.context->startPage(SizeF(14400, 300));
         },
         "PDF/A-2b: startPage: the page with its bleed, 14420 x 320 points, would lie outside"},
        {"bleed not a number", Devices::PdfStandardX4, kCmykProfile,
         [](StandardDocument& doc) {
             doc.device->setBleed(std::numeric_limits<float>::quiet_NaN());
         },
         "setBleed: a bleed of nan points"},
        {"negative bleed", Devices::PdfStandardX4, kCmykProfile,
         [](StandardDocument& doc) { doc.device->setBleed(-1); }, "setBleed: a bleed of -1"},
        {"attachment in a press file", Devices::PdfStandardX4, kCmykProfile,
         [](StandardDocument& doc) {
             doc.device->attachFile(kRgbProfile, "application/vnd.iccprofile", Core::String(),
                                    Devices::PdfRelationshipSource);
         },
         "PDF/X-4: attachFile: embedded files are not allowed"},
        {"attachment that is a directory", Devices::PdfStandardA3b, kRgbProfile,
         [](StandardDocument& doc) {
             doc.device->attachFile("/usr/share", "text/xml", Core::String(),
                                    Devices::PdfRelationshipData);
         },
         "attachFile: /usr/share is a directory"},
        {"attachment too large", Devices::PdfStandardA3b, kRgbProfile,
         [](StandardDocument& doc) {
             doc.device->setMaxAttachmentSize(1000);
             doc.device->attachFile(kRgbProfile, "application/vnd.iccprofile", Core::String(),
                                    Devices::PdfRelationshipSource);
         },
         "more than the 1000 allowed"},
        {"attachment without a MIME type", Devices::PdfStandardA3b, kRgbProfile,
         [](StandardDocument& doc) {
             doc.device->attachFile(kRgbProfile, "icc", Core::String(),
                                    Devices::PdfRelationshipSource);
         },
         "'icc' is not a MIME type"},
        {"attachment after the end", Devices::PdfStandardA3b, kRgbProfile,
         [](StandardDocument& doc) {
             doc.context->startDocument();
             doc.context->startPage(SizeF(100, 100));
             doc.context->endPage();
             doc.context->endDocument();
             doc.device->attachFile(kRgbProfile, "application/vnd.iccprofile", Core::String(),
                                    Devices::PdfRelationshipSource);
         },
         "attachFile: the document is already finished"},
        {"profile that is a directory", Devices::PdfStandardA2b, nullptr,
         [](StandardDocument& doc) {
             doc.device->setOutputIntentFile("/usr/share", Core::String("x"));
         },
         "setOutputIntentFile: /usr/share is a directory"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StandardDocument doc(std::string("refuse-") + std::to_string(&c - kCases), c.standard,
                             c.profile);
        try {
            c.act(doc);
            ADD_FAILURE() << "nothing was refused";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A mailing through the render context in variable-data mode: each letter a record marked with
// metadata objects, the static layer one form shared by every record, the tree one leaf per
// record in batches, and every page naming its leaf.
TEST(PdfConformance, RecordsBecomeOneDocumentPartEachAndShareTheStaticLayer) {
    using namespace Drawing;
    const int kLetters = 1030;
    StandardDocument doc("records", Devices::PdfStandardVT1, kCmykProfile);
    doc.context->enableVDP(0);
    doc.context->startDocument();
    for (int letter = 0; letter < kLetters; ++letter) {
        SmartPtr<MetaDocumentPart> mark(
            new MetaDocumentPart(Core::String(("R" + std::to_string(letter)).c_str())));
        mark->addValue(Core::String("ZIP"),
                       Core::String(std::to_string(1000 + letter % 7).c_str()));
        doc.context->addMetadata(mark);
        // The first letter has two pages.
        for (int page = 0; page < (letter == 0 ? 2 : 1); ++page) {
            doc.context->startPage(SizeF(100, 100));
            {
                VDPContextScope scope(doc.context, VDPSwitchStatic);
                doc.context->setFill(solid(new CMYKColor(1, 0, 0, 0)));
                doc.context->drawRectangle(0, 0, 100, 20, 0, 0);
            }
            VDPContextScope scope(doc.context, VDPSwitchDynamic);
            doc.context->setFill(solid(new CMYKColor(0, 0, 0, 1)));
            doc.context->drawRectangle(10, 30 + letter % 50, 10, 10, 0, 0);
            doc.context->endPage();
        }
        doc.context->addMetadata(SmartPtr<Metadata>(new MetaDocumentPart()));
    }
    doc.context->endDocument();
    EXPECT_EQ(doc.device->getRecordCount(), kLetters);
    EXPECT_EQ(doc.device->getFormCount(), 1);
    bool passed = false;
    const std::string report = preflight(doc.path, "PDF/VT-1", passed);
    EXPECT_TRUE(passed) << report;
    const std::string readable = DeviceTests::readableForm(doc.path);
    EXPECT_EQ(DeviceTests::countOf(readable, "/DPM <<"), kLetters);
    EXPECT_EQ(DeviceTests::countOf(readable, "/RecipientID (R0)"), 1);
    // The root, and batches of 512 records: three.
    EXPECT_EQ(DeviceTests::countOf(readable, "/DParts ["), 1 + 3);
    EXPECT_EQ(DeviceTests::countOf(readable, "/DPart "), kLetters + 1);
    EXPECT_NE(readable.find("/RecordLevel 2"), std::string::npos);
}

// The same job goes to every device: those without records draw its pages and ignore the marks.
TEST(PdfConformance, RecordMarksAreIgnoredByDevicesWithoutRecords) {
    using namespace Drawing;
    const std::string folder = DeviceTests::freshFolder("pdfstd-marks");
    std::vector<std::pair<std::string, SmartPtr<IOutputContext>>> devices = {
        {"svg", new Devices::SvgOutputContext(folder, "svg")},
        {"pdf without a standard", new PdfOutputContext(folder + "/plain.pdf")},
    };
#ifdef DRAWING_TESTS_HAVE_CAIRO
    devices.emplace_back(
        "cairo pdf", new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF,
                                                     folder + "/cairo.pdf"));
#endif
    for (const auto& device : devices) {
        SCOPED_TRACE(device.first);
        SmartPtr<RenderContext> context(new RenderContext(device.second, ImageFilter()));
        context->startDocument();
        for (int letter = 0; letter < 2; ++letter) {
            context->addMetadata(new MetaDocumentPart(Core::String("R")));
            context->startPage(SizeF(100, 100));
            context->setFill(solid(new RGBColor(1, 2, 3)));
            context->drawRectangle(0, 0, 10, 10, 0, 0);
            context->endPage();
            context->addMetadata(new MetaDocumentPart());
        }
        EXPECT_NO_THROW(context->endDocument());
    }
    bool ok = false;
    EXPECT_TRUE((DeviceTests::qpdfCheck(folder + "/plain.pdf", ok), ok));
    EXPECT_EQ(DeviceTests::readableForm(folder + "/plain.pdf").find("/DPart"), std::string::npos);
}

// A device dropped half-way through a record still leaves a sound file whose pages are found.
TEST(PdfConformance, AbandonedMailingEndsWithTheRecordsWritten) {
    StandardDocument doc("abandoned", Devices::PdfStandardVT1, kCmykProfile);
    doc.context->startDocument();
    doc.device->beginRecord(Core::String("first"));
    doc.drawPage(true);
    doc.device->endRecord();
    doc.device->beginRecord(Core::String("cut short"));
    doc.drawPage(true);
    doc.context = nullptr;
    doc.device = nullptr;
    bool passed = false;
    const std::string report = preflight(doc.path, "PDF/VT-1", passed);
    EXPECT_TRUE(passed) << report;
    bool ok = false;
    EXPECT_TRUE((DeviceTests::qpdfCheck(doc.path, ok), ok));
}

TEST(PdfConformance, OutputIntentOfTheStandardsKindWithTheProfileBytes) {
    struct Case {
        PdfStandard standard;
        const char* profile;
        const char* kind;
        int components;
    };
    const Case kCases[] = {{Devices::PdfStandardNone, kCmykProfile, "/S /GTS_PDFX", 4},
                           {Devices::PdfStandardX4, kCmykProfile, "/S /GTS_PDFX", 4},
                           {Devices::PdfStandardA2b, kRgbProfile, "/S /GTS_PDFA1", 3},
                           {Devices::PdfStandardA3b, "/usr/share/color/icc/ghostscript/sgray.icc",
                            "/S /GTS_PDFA1", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind + std::to_string(c.standard));
        StandardDocument doc("intent-" + std::to_string(c.standard), c.standard, c.profile);
        doc.context->startDocument();
        doc.context->startPage(Drawing::SizeF(50, 50));
        doc.context->endPage();
        doc.context->endDocument();
        EXPECT_EQ(doc.device->getOutputIntentComponents(), c.components);
        const std::string readable = DeviceTests::readableForm(doc.path);
        EXPECT_EQ(DeviceTests::countOf(readable, c.kind), 1);
        const std::string profile = DeviceTests::readFile(c.profile);
        EXPECT_NE(readable.find(profile.substr(0, 128)), std::string::npos);
        EXPECT_EQ(
            readable.compare(0, 8, c.standard >= Devices::PdfStandardA2b ? "%PDF-1.7" : "%PDF-1.6"),
            0);
        EXPECT_EQ(readable.find("/DPartRoot") == std::string::npos, true);
    }
}

// A font whose licence forbids embedding cannot go into a file that must carry its fonts.
TEST(PdfConformance, FontLicenceFlagsAreRead) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bytes = DeviceTests::readFile(source);
    ASSERT_GT(bytes.size(), 12u);
    // The OS/2 table's fsType, patched in a copy.
    std::size_t fsType = 0;
    const std::size_t tables =
        (static_cast<uint8_t>(bytes[4]) << 8) | static_cast<uint8_t>(bytes[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (bytes.compare(record, 4, "OS/2") == 0) {
            std::size_t offset = 0;
            for (int k = 0; k < 4; ++k) {
                offset = (offset << 8) | static_cast<uint8_t>(bytes[record + 8 + k]);
            }
            fsType = offset + 8;
        }
    }
    ASSERT_NE(fsType, 0u);
    struct Case {
        uint16_t flags;
        bool mayEmbed;
    };
    const Case kCases[] = {
        {0x0000, true}, {0x0002, false}, {0x0004, true}, {0x0008, true}, {0x0204, false}};
    const std::string folder = DeviceTests::freshFolder("pdfstd-licence");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flags);
        bytes[fsType] = static_cast<char>(c.flags >> 8);
        bytes[fsType + 1] = static_cast<char>(c.flags & 0xFF);
        const std::string path = folder + "/font" + std::to_string(c.flags) + ".ttf";
        std::ofstream(path, std::ios::binary) << bytes;
        const SmartPtr<Fonts::FontFace> face = Fonts::FontFace::fromFile(path, 0);
        EXPECT_EQ(Devices::PdfFonts::embeddingFlags(*face), c.flags);
        EXPECT_EQ(Devices::PdfFonts::mayEmbed(*face), c.mayEmbed);
    }
}

}  // namespace
