// Shared pieces of the PDF device tests: the outside tools that judge a file (qpdf, Ghostscript,
// poppler), rasterised pages read back as pixels, and a stream that fails part-way.
#ifndef DRAWING_TESTS_PDFTESTSUPPORT_H
#define DRAWING_TESTS_PDFTESTSUPPORT_H

#include "drawing/render/ImageFilter.h"

#include "DeviceTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

namespace DeviceTests {

/// Raster pixels, RGB or one channel, rows top to bottom.
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

/// Reads a binary PPM (P6) or PGM (P5) file of 8-bit samples; false for anything else.
inline bool readNetpbm(const std::string& path, Raster& out) {
    const std::string data = readFile(path);
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size() &&
               (std::isspace(static_cast<unsigned char>(data[pos])) || data[pos] == '#')) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') {
                    ++pos;
                }
            } else {
                ++pos;
            }
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) {
            ++pos;
        }
        return data.substr(start, pos - start);
    };
    const std::string magic = token();
    if (magic != "P6" && magic != "P5") {
        return false;
    }
    out.channels = magic == "P6" ? 3 : 1;
    out.width = std::atoi(token().c_str());
    out.height = std::atoi(token().c_str());
    const int maximum = std::atoi(token().c_str());
    ++pos;
    const std::size_t size = static_cast<std::size_t>(out.width) * out.height * out.channels;
    if (maximum != 255 || out.width <= 0 || out.height <= 0 || data.size() < pos + size) {
        return false;
    }
    out.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                      data.begin() + static_cast<std::ptrdiff_t>(pos + size));
    return true;
}

/// The output of `qpdf --check` on `path`; `ok` tells whether it passed without warnings.
inline std::string qpdfCheck(const std::string& path, bool& ok) {
    int status = 0;
    const std::string out = runCommand("qpdf --check '" + path + "' 2>&1", status);
    ok = status == 0 && out.find("No syntax or stream encoding errors") != std::string::npos &&
         out.find("WARNING") == std::string::npos;
    return out;
}

/// Page `page` (from 1) of `path` rasterised by poppler at `dpi`.
inline bool renderPage(const std::string& path, int page, int dpi, Raster& out) {
    const std::string prefix = path + "-p" + std::to_string(page);
    int status = 0;
    const std::string log =
        runCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " -singlefile '" + path + "' '" + prefix + "' 2>&1",
                   status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log, "") << "poppler complained";
    return status == 0 && readNetpbm(prefix + ".ppm", out);
}

/// The document with every stream decoded and uncompressed, as qpdf writes it for reading.
inline std::string readableForm(const std::string& path) {
    int status = 0;
    runCommand("qpdf --qdf --object-streams=disable '" + path + "' '" + path + ".qdf' 2>&1",
               status);
    return readFile(path + ".qdf");
}

/// What Ghostscript prints while it interprets every page without output; empty is clean.
inline std::string ghostscriptLog(const std::string& path, int& status) {
    return runCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage '" + path + "' 2>&1", status);
}

/// `text` without its white space, so that values qpdf spreads over lines read as one.
inline std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out += c;
        }
    }
    return out;
}

/// Counts the occurrences of `needle` in `text`.
inline int countOf(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

/// A one-page document through a render context over a PDF file device, for one test.
struct OpenPage {
    explicit OpenPage(const std::string& name, Drawing::SizeF size = Drawing::SizeF(200, 100))
        : path(DeviceTests::freshFolder("pdf-" + name) + "/page.pdf"),
          device(new Devices::PdfOutputContext(path)),
          context(new Drawing::RenderContext(Core::SmartPtr<Drawing::IOutputContext>(device.get()),
                                             Drawing::ImageFilter())) {
        context->startDocument();
        context->startPage(size);
    }
    /// Ends the page and the document; true when qpdf finds the file sound.
    bool finish() {
        context->endPage();
        context->endDocument();
        bool ok = false;
        report = DeviceTests::qpdfCheck(path, ok);
        return ok;
    }
    std::string path;
    std::string report;
    Core::SmartPtr<Devices::PdfOutputContext> device;
    Core::SmartPtr<Drawing::RenderContext> context;
};

/// A stream buffer that takes `limit` bytes and then fails, as a full disk does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::size_t newLimit) : limit(newLimit) {}
    std::size_t written = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        (void)s;
        if (written + static_cast<std::size_t>(n) > limit) {
            return 0;
        }
        written += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        if (written + 1 > limit) {
            return traits_type::eof();
        }
        ++written;
        return c;
    }

private:
    std::size_t limit;
};

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_PDFTESTSUPPORT_H
