// CmsTestSupport: the distribution's profiles the colour tests use, running the colour engine's
// own command-line tools, and scratch files.
#ifndef DRAWING_TESTS_CMSTESTSUPPORT_H
#define DRAWING_TESTS_CMSTESTSUPPORT_H

#include "core/ByteArray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace CmsTests {

const char* const kPressCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const kPsCMYK = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
const char* const kSRGBFile = "/usr/share/color/icc/ghostscript/srgb.icc";
const char* const kAdobeRGB = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const char* const kGrayFile = "/usr/share/color/icc/ghostscript/sgray.icc";

inline bool exists(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

/// Skips the test when a profile or tool of the distribution is missing.
#define CMS_REQUIRE_FILE(path)                           \
    do {                                                 \
        if (!::CmsTests::exists(path)) {                 \
            GTEST_SKIP() << "not installed: " << (path); \
        }                                                \
    } while (0)

/// A folder of this test process for its files.
inline std::string scratchFolder() {
    // Removed again when the process ends.
    struct Folder {
        std::string path;
        Folder() {
            const std::string base = exists("/dev/shm") ? "/dev/shm" : "/tmp";
            path = base + "/drawing-cms-tests-" + std::to_string(getpid());
            if (std::system(("mkdir -p " + path).c_str()) != 0) {
                path = base;
            }
        }
        ~Folder() {
            if (path.find("drawing-cms-tests-") != std::string::npos) {
                (void)std::system(("rm -rf " + path).c_str());
            }
        }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string scratch(const std::string& name) {
    return scratchFolder() + "/" + name;
}

/// Standard output of `command`, with `input` on its standard input.
inline std::string run(const std::string& command, const std::string& input = std::string()) {
    const std::string inputFile = scratch("stdin.txt");
    { std::ofstream(inputFile) << input; }
    FILE* pipe = popen((command + " < " + inputFile + " 2>/dev/null").c_str(), "r");
    std::string output;
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    pclose(pipe);
    return output;
}

inline Core::ByteArray fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return Core::ByteArray(bytes.data(), bytes.size());
}

inline void writeFile(const std::string& path, const Core::ByteArray& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.ptr()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace CmsTests

#endif  // DRAWING_TESTS_CMSTESTSUPPORT_H
