// Shared pieces of the device tests: a known page drawn through a render context, a small
// image with known pixels, temporary folders and a runner for the command-line tools the tests
// use where they are installed (pdfinfo, rsvg-convert, xmllint).
#ifndef DRAWING_TESTS_DEVICETESTSUPPORT_H
#define DRAWING_TESTS_DEVICETESTSUPPORT_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/VDPContextScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace DeviceTests {

using Core::SmartPtr;

/// The folders `freshFolder` made, removed when the test program ends unless
/// DRAWING_KEEP_TEST_FILES is set (to look at what a failing test wrote).
class TestFolders {
public:
    ~TestFolders() {
        if (std::getenv("DRAWING_KEEP_TEST_FILES") != nullptr) {
            return;
        }
        for (const std::filesystem::path& path : made) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    void add(const std::filesystem::path& path) { made.push_back(path); }

private:
    std::vector<std::filesystem::path> made;
};

inline TestFolders testFolders;

/// A fresh, empty folder under the test temporary folder, named after this process too, so that
/// test runs of several builds at once never share one.
inline std::string freshFolder(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                                       ("drawing-devices-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    testFolders.add(path);
    return path.string();
}

/// While it lives, no file of this process grows beyond `bytes`: writes past it fail with
/// EFBIG ("File too large"), as writes to a full disk fail with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

/// The names in `folder`, sorted.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// True when `tool` is found on the PATH.
inline bool haveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// Runs `command` and returns what it printed on stdout; `status` receives its exit status.
inline std::string runCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, count);
    }
    status = pclose(pipe);
    return out;
}

inline SmartPtr<Drawing::Brush> solid(Drawing::Color* color, float opacity = 1) {
    return SmartPtr<Drawing::Brush>(
        new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(color), opacity));
}

/// 2 x 2 RGBA pixels: red, green on the top row; blue, and a fully transparent white below.
inline SmartPtr<Drawing::Image> makeQuadImage() {
    SmartPtr<Drawing::ColorSpace> space(new Drawing::RGBColorSpace());
    SmartPtr<Drawing::Bitmap> bitmap(new Drawing::Bitmap(2, 2, 4, space));
    bitmap->setPixel(0, 0, Drawing::PixelRGBA{255, 0, 0, 255});
    bitmap->setPixel(1, 0, Drawing::PixelRGBA{0, 255, 0, 255});
    bitmap->setPixel(0, 1, Drawing::PixelRGBA{0, 0, 255, 255});
    bitmap->setPixel(1, 1, Drawing::PixelRGBA{255, 255, 255, 0});
    return SmartPtr<Drawing::Image>(new Drawing::RAWImage(bitmap, false, false, 72, 72));
}

/// The known page: 200 x 100 points.
inline Drawing::SizeF knownPageSize() {
    return Drawing::SizeF(200, 100);
}

/// Draws the known page's content, each part at a fixed place (points, y downwards):
/// red (10, 10, 40, 30); CMYK cyan (60, 10, 40, 30); gray 128 (110, 10, 40, 30); blue at
/// opacity 0.5 (160, 10, 30, 30); a red-to-blue gradient along x over (10, 50, 80, 40); the
/// quad image over (100, 50, 40, 40); a black ellipse in (150, 50)-(190, 90) clipped to
/// x < 170; a dark line from (10, 95) to (190, 95).
inline void drawKnownContent(const SmartPtr<Drawing::RenderContext>& context) {
    using namespace Drawing;
    context->setStroke(SmartPtr<Stroke>());
    context->setFill(solid(new RGBColor(255, 0, 0)));
    context->drawRectangle(10, 10, 40, 30, 0, 0);
    context->setFill(solid(new CMYKColor(1, 0, 0, 0)));
    context->drawRectangle(60, 10, 40, 30, 0, 0);
    context->setFill(solid(new GrayScaleColor(128)));
    context->drawRectangle(110, 10, 40, 30, 0, 0);
    context->setFill(solid(new RGBColor(0, 0, 255), 0.5f));
    context->drawRectangle(160, 10, 30, 30, 0, 0);

    SmartPtr<LinearGradientBrush> gradient(new LinearGradientBrush(
        10, 0, 90, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
    gradient->addStop(0, SmartPtr<Color>(new RGBColor(255, 0, 0)), 1);
    gradient->addStop(1, SmartPtr<Color>(new RGBColor(0, 0, 255)), 1);
    context->setFill(SmartPtr<Brush>(gradient.get()));
    context->drawRectangle(10, 50, 80, 40, 0, 0);

    context->drawImage(makeQuadImage(), 100, 50, 40, 40, 0);

    {
        RenderContextScope scope(context);
        context->setClip(PathCommand::rectangle(150, 50, 20, 40, 0, 0));
        context->setFill(solid(new RGBColor(0, 0, 0)));
        context->drawEllipse(150, 50, 190, 90);
    }
    context->setFill(SmartPtr<Brush>());
    context->setStroke(SmartPtr<Stroke>(new Stroke(SmartPtr<Color>(new RGBColor(20, 20, 20)), 2)));
    context->drawLine(10, 95, 190, 95);
}

/// Draws `pages` copies of the known page on `device` as one document, the content as a static
/// layer in variable-data mode when `vdp`.
inline void drawKnownPages(const SmartPtr<Drawing::IOutputContext>& device, int pages, bool vdp) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    if (vdp) {
        context->enableVDP(0);
    }
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(knownPageSize());
        Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
        drawKnownContent(context);
        context->endPage();
    }
    context->endDocument();
}

struct Probe {
    const char* name;
    int x;
    int y;
    int r;
    int g;
    int b;
};

/// Points of the known page at 72 pixels per inch and the colours expected there; the CMYK
/// cyan is filled in from the library's own conversion.
inline std::vector<Probe> knownProbes() {
    Drawing::CMYKColor cyan(1, 0, 0, 0);
    SmartPtr<Drawing::Color> rgb = cyan.toRGB();
    const auto& c = static_cast<const Drawing::RGBColor&>(*rgb);
    return {
        {"red rectangle", 30, 25, 255, 0, 0},
        {"cmyk rectangle", 80, 25, c.getR(), c.getG(), c.getB()},
        {"gray rectangle", 130, 25, 128, 128, 128},
        {"half blue over white", 175, 25, 128, 128, 255},
        {"background", 5, 5, 255, 255, 255},
        {"gradient start", 11, 70, 252, 0, 3},
        {"gradient middle", 50, 70, 128, 0, 128},
        {"gradient end", 89, 70, 3, 0, 252},
        {"image red", 105, 55, 255, 0, 0},
        {"image green", 135, 55, 0, 255, 0},
        {"image blue", 105, 85, 0, 0, 255},
        {"image transparent", 135, 85, 255, 255, 255},
        {"ellipse inside clip", 165, 70, 0, 0, 0},
        {"ellipse clipped away", 180, 70, 255, 255, 255},
        {"line", 100, 95, 20, 20, 20},
    };
}

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_DEVICETESTSUPPORT_H
