// Issue 23: the README's right-align example drew a blank page on a real device (no fill). Every
// C++ example of the README is held, exactly as shown, in ReadmeExamples.cpp; these tests check
// that the two agree and run each example on the PDF device, where pdftotext must find its text.
#include "core/ByteArray.h"
#include "core/Log.h"
#include "drawing/color/Color.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "ReadmeExamples.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"
#include "devices/pdf/PdfOutputContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Core::SmartPtr;

std::string readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A README block: its include and using lines, and the code that follows them.
struct Block {
    std::vector<std::string> preamble;
    std::string code;
};

std::vector<Block> readmeBlocks() {
    std::vector<Block> blocks;
    const std::vector<std::string> lines = linesOf(readFile(DRAWING_README));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```cpp") {
            continue;
        }
        Block block;
        bool inPreamble = true;
        for (++i; i < lines.size() && lines[i] != "```"; ++i) {
            const std::string& line = lines[i];
            if (inPreamble &&
                (line.empty() || line.rfind("#include", 0) == 0 || line.rfind("using ", 0) == 0)) {
                if (!line.empty()) {
                    block.preamble.push_back(line);
                }
                continue;
            }
            inPreamble = false;
            block.code += line + "\n";
        }
        blocks.push_back(block);
    }
    return blocks;
}

// The code between each pair of README markers of the examples file, without its indent.
std::vector<std::string> heldExamples(const std::vector<std::string>& lines) {
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "    // README begin") {
            continue;
        }
        std::string code;
        for (++i; i < lines.size() && lines[i] != "    // README end"; ++i) {
            code += (lines[i].size() >= 4 ? lines[i].substr(4) : lines[i]) + "\n";
        }
        examples.push_back(code);
    }
    return examples;
}

std::string pdfText(const std::string& path) {
    std::string text;
    FILE* pipe = popen(("pdftotext -q '" + path + "' - 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, count);
    }
    pclose(pipe);
    return text;
}

// Runs in a fresh folder of its own, the current folder while it lives, as the examples write
// their files beside them.
class ExampleFolder {
public:
    explicit ExampleFolder(const std::string& name)
        : previous(std::filesystem::current_path()),
          path(std::filesystem::path(testing::TempDir()) /
               ("drawing-readme-" + std::to_string(getpid()) + "-" + name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~ExampleFolder() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
    ExampleFolder(const ExampleFolder&) = delete;
    ExampleFolder& operator=(const ExampleFolder&) = delete;

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};

// A 60 x 40 JPEG file at 150 dpi, the photo the image examples read.
void writePhoto(const char* path) {
    SmartPtr<Drawing::Bitmap> pixels(new Drawing::Bitmap(60, 40, 3, new Drawing::RGBColorSpace()));
    Codecs::EncodeOptions options;
    options.resolution = 150;
    const Core::ByteArray jpeg = Codecs::JpegEncoder::encode(*pixels, options);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.ptr()),
               static_cast<std::streamsize>(jpeg.size()));
}

// A page of the PDF device for the examples that draw on a page made before them.
struct PdfPage {
    explicit PdfPage(const std::string& file)
        : device(new Devices::PdfOutputContext(file)),
          page(new Drawing::RenderContext(device, Drawing::ImageFilter())) {}
    SmartPtr<Devices::PdfOutputContext> device;
    SmartPtr<Drawing::RenderContext> page;
};

}  // namespace

TEST(Readme, EveryCppExampleIsHeldExactlyAsShown) {
    const std::vector<Block> blocks = readmeBlocks();
    // Every file of examples (Readme*Example*.cpp), whichever modules this build has.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DRAWING_README_EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Readme", 0) == 0 && name.find("Example") != std::string::npos &&
            entry.path().extension() == ".cpp") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> held;
    std::vector<std::vector<std::string>> sources;
    for (const std::string& file : files) {
        sources.push_back(linesOf(readFile(file.c_str())));
        for (const std::string& example : heldExamples(sources.back())) {
            held.push_back(example);
        }
    }
    EXPECT_EQ(blocks.size(), held.size()) << "README blocks and held examples differ in number";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("README block " + std::to_string(i + 1) + ":\n" + blocks[i].code);
        const auto found = std::find(held.begin(), held.end(), blocks[i].code);
        ASSERT_NE(found, held.end()) << "not held as shown";
        // Its include and using lines are those of the file that holds it.
        const std::size_t index = static_cast<std::size_t>(found - held.begin());
        std::size_t file = 0;
        for (std::size_t before = 0; file < sources.size(); ++file) {
            before += heldExamples(sources[file]).size();
            if (index < before) {
                break;
            }
        }
        for (const std::string& line : blocks[i].preamble) {
            EXPECT_NE(std::find(sources[file].begin(), sources[file].end(), line),
                      sources[file].end())
                << line;
        }
    }
}

TEST(Readme, ExamplesDrawTheirTextOnThePdfDevice) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    }
    // None of them draws anything without a fill, which a warning would report.
    LogCapture log;
    {
        SCOPED_TRACE("Using it");
        ExampleFolder folder("using-it");
        ReadmeExamples::usingIt();
        EXPECT_NE(pdfText("hello.pdf").find("Hello"), std::string::npos);
    }
    {
        SCOPED_TRACE("Text");
        ExampleFolder folder("text");
        PdfPage pdf("text.pdf");
        pdf.page->startDocument();
        pdf.page->startPage(Drawing::SizeF(595, 842));
        ReadmeExamples::rightAlign(pdf.page);
        pdf.page->endPage();
        pdf.page->endDocument();
        const std::string text = pdfText("text.pdf");
        EXPECT_NE(text.find("1,234.56"), std::string::npos) << text;
    }
#ifdef DRAWING_README_HAVE_LAYOUT
    {
        SCOPED_TRACE("Paragraphs");
        ExampleFolder folder("paragraph");
        PdfPage pdf("paragraph.pdf");
        pdf.page->startDocument();
        pdf.page->startPage(Drawing::SizeF(595, 842));
        ReadmeExamples::justifiedParagraph(
            pdf.page, Drawing::Font("DejaVu Sans", 10),
            Drawing::Font("DejaVu Sans", true, false, 10),
            new Drawing::SolidColorBrush(new Drawing::RGBColor(0, 0, 0)));
        pdf.page->endPage();
        pdf.page->endDocument();
        const std::string text = pdfText("paragraph.pdf");
        EXPECT_NE(text.find("Buchhaltung"), std::string::npos) << text;
    }
#endif
#ifdef DRAWING_README_HAVE_CMS
    {
        SCOPED_TRACE("Colour management");
        ExampleFolder folder("color-management");
        writePhoto("photo.jpg");
        ReadmeExamples::colorManagedJob();
        EXPECT_NE(pdfText("letters.pdf").find("Printed for the press"), std::string::npos);
        // The photo is in the press's CMYK, and the press is the document's output intent.
        EXPECT_EQ(std::system("pdfimages -list letters.pdf | grep -q cmyk"), 0);
        EXPECT_EQ(std::system("/usr/bin/python3 -c \"import pikepdf, sys; sys.exit("
                              "pikepdf.open('letters.pdf').Root.OutputIntents[0].S != "
                              "'/GTS_PDFX')\""),
                  0);
    }
#endif
#ifdef DRAWING_README_HAVE_BARCODES
    if (std::system("command -v dmtxread >/dev/null 2>&1") == 0) {
        // No text: the Data Matrix must read back from the rendered page.
        SCOPED_TRACE("Barcodes");
        ExampleFolder folder("barcodes");
        PdfPage pdf("codes.pdf");
        pdf.page->startDocument();
        pdf.page->startPage(Drawing::SizeF(595, 842));
        ReadmeExamples::barcodes(
            pdf.page, Drawing::SpotColorFunction::parseColorFunctionString("cmyk(100, 40, 0, 0)"));
        pdf.page->endPage();
        pdf.page->endDocument();
        std::string read;
        FILE* pipe = popen(
            // The symbol's corner is at (480, 700) pt; three printer dots a module at 600 dpi
            // are 2.5 pixels at 1,200.
            "pdftoppm -r 1200 -gray -x 7900 -y 11580 -W 900 -H 900 -singlefile codes.pdf codes && "
            "dmtxread codes.pgm 2>&1",
            "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        for (std::size_t count = 0; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            read.append(buffer, count);
        }
        pclose(pipe);
        EXPECT_EQ(read, "000042");
    }
#endif
    {
        SCOPED_TRACE("Variable-data mode");
        ExampleFolder folder("variable-data");
        PdfPage pdf("letters.pdf");
        pdf.page->startDocument();
        ReadmeExamples::variableData(pdf.page, {{"Ada Lindqvist"}, {"Bruno Okafor"}});
        pdf.page->endDocument();
        const std::string text = pdfText("letters.pdf");
        EXPECT_EQ(pdf.device->getPageCount(), 2);
        EXPECT_NE(text.find("Ada Lindqvist"), std::string::npos) << text;
        EXPECT_NE(text.find("Bruno Okafor"), std::string::npos) << text;
        EXPECT_NE(text.find("Northwind Letters"), std::string::npos) << text;
    }
    {
        SCOPED_TRACE("PDF output");
        ExampleFolder folder("pdf-output");
        const std::string profile = readFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
        ASSERT_FALSE(profile.empty()) << "no CMYK profile of Ghostscript's";
        SmartPtr<Drawing::BookmarkNode> chapter =
            new Drawing::BookmarkNode(SmartPtr<Drawing::BookmarkNode>(), "Spring", 0, 0, 0, 0,
                                      SmartPtr<Drawing::Color>(), false);
        ReadmeExamples::pdfOutput(
            Core::ByteArray(reinterpret_cast<const uint8_t*>(profile.data()), profile.size()),
            chapter, Drawing::ImageFilter(Drawing::ImageFilter::ConvertToCMYK));
        EXPECT_NE(pdfText("letters.pdf").find("Dear reader,"), std::string::npos);
    }
    {
        // No drawing: it writes two TIFF files, which must read back.
        SCOPED_TRACE("Image files");
        ExampleFolder folder("image-files");
        writePhoto("photo.jpg");
        ReadmeExamples::imageFiles();
        EXPECT_EQ(Codecs::ImageReader::open("photo-cmyk.tif")->getSize().width, 120);
        EXPECT_EQ(Codecs::ImageReader::open("photo-1bit.tif")->getSize().height, 80);
    }
    EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
}

// The standards' examples write files the preflight passes.
TEST(Readme, StandardExamplesPassThePreflight) {
    const std::string cmyk = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
    ASSERT_FALSE(readFile(cmyk.c_str()).empty()) << "no CMYK profile of Ghostscript's";
    ExampleFolder folder("standards");
    std::ofstream("invoice.xml") << "<?xml version=\"1.0\"?><invoice total=\"12.50\"/>";
    ReadmeExamples::pdfX4();
    SmartPtr<Devices::PdfOutputContext> mailing = new Devices::PdfOutputContext("mailing.pdf");
    ReadmeExamples::pdfVt1(mailing, cmyk, {{"R1", "4410"}, {"R2", "2281"}});
    EXPECT_EQ(mailing->getRecordCount(), 2);
    ReadmeExamples::pdfA2b(new Devices::PdfOutputContext("statement.pdf"));
    ReadmeExamples::pdfA3b(new Devices::PdfOutputContext("invoice.pdf"));
    const std::pair<const char*, const char*> kFiles[] = {{"press.pdf", "PDF/X-4"},
                                                          {"mailing.pdf", "PDF/VT-1"},
                                                          {"statement.pdf", "PDF/A-2b"},
                                                          {"invoice.pdf", "PDF/A-3b"}};
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.first);
        const int status = std::system((std::string("/usr/bin/python3 '") +
                                        DRAWING_PREFLIGHT_SCRIPT + "' --standard " + file.second +
                                        " " + file.first + " >/dev/null")
                                           .c_str());
        EXPECT_EQ(status, 0);
    }
}

TEST(Readme, TheLogSinkExampleReceivesInformationalLines) {
    const Core::Log::Level level = Core::Log::getMinimumLevel();
    ReadmeExamples::logSink();
    EXPECT_EQ(Core::Log::getMinimumLevel(), Core::Log::LevelInfo);
    // The example's sink writes to stderr, which gtest can capture.
    testing::internal::CaptureStderr();
    Core::Log::info("a reused layer");
    const std::string written = testing::internal::GetCapturedStderr();
    Core::Log::setSink(Core::Log::Sink());
    Core::Log::setMinimumLevel(level);
    EXPECT_EQ(written, "[letters] info: a reused layer\n");
}
