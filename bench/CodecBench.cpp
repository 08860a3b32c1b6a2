// Image files: decoding a 3000 x 2000 PNG and JPEG through the codecs into a Bitmap against
// libpng and libjpeg decoding straight into a buffer of their own, and writing a page as PNG
// with the Cairo device's page settings against Cairo's own PNG writer, in one run.
#include "core/ByteArray.h"
#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"

#include "bench/BenchSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"
#include "codecs/PngEncoder.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it
#include <cstring>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;

const int kWidth = 3000;
const int kHeight = 2000;

// A photograph stand-in: smooth gradients under fine noise, which neither format flattens.
SmartPtr<Drawing::Bitmap> photo() {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &bytes[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            const int grain = static_cast<int>(seed >> 29) - 4;
            p[0] = static_cast<uint8_t>(std::min(255, std::max(0, x * 255 / kWidth + grain)));
            p[1] = static_cast<uint8_t>(std::min(255, std::max(0, y * 255 / kHeight + grain)));
            p[2] = static_cast<uint8_t>(std::min(255, std::max(0, 128 + grain * 3)));
        }
    }
    return new Drawing::Bitmap(kWidth, kHeight, 3, Drawing::RGBColor().getColorSpace(),
                               Core::ByteArray(bytes.data(), bytes.size()));
}

// The photograph as a file of `format` in the temporary folder, written once. Both forms read
// the file: an image read from bytes in memory is also keyed on their digest, which a file
// read by name is not.
const std::string& photoFile(Drawing::ImageFormat format) {
    static const std::string png = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "codecbench.png").string();
        const Core::ByteArray bytes = Codecs::PngEncoder::encode(*photo());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.ptr()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }();
    static const std::string jpeg = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "codecbench.jpg").string();
        const Core::ByteArray bytes = Codecs::JpegEncoder::encode(*photo());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.ptr()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }();
    return format == Drawing::ImageFormatPNG ? png : jpeg;
}

// The whole file in memory, as the codecs read it too.
std::vector<uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// libpng on its own: the simplified API decoding into one buffer.
void pngDirect(const std::string& path, std::vector<uint8_t>& out) {
    const std::vector<uint8_t> file = readWhole(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_RGB;
    out.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    png_image_free(&image);
}

// libjpeg on its own, scanlines into one buffer.
void jpegDirect(const std::string& path, std::vector<uint8_t>& out) {
    const std::vector<uint8_t> file = readWhole(path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t rowBytes =
        static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components;
    out.resize(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void registerDecoding(const char* group, Drawing::ImageFormat format) {
    const Bench::Work work{kWidth * kHeight / 1e6, int64_t(kWidth) * kHeight * 3};
    benchmark::RegisterBenchmark((std::string(group) + "/direct").c_str(),
                                 [=](benchmark::State& s) {
                                     const std::string& file = photoFile(format);
                                     std::vector<uint8_t> out;
                                     Bench::measure(s, group, "direct", work, [&] {
                                         if (format == Drawing::ImageFormatPNG) {
                                             pngDirect(file, out);
                                         } else {
                                             jpegDirect(file, out);
                                         }
                                         benchmark::DoNotOptimize(out.data());
                                     });
                                 })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(group) + "/fast").c_str(), [=](benchmark::State& s) {
        const Core::String file(photoFile(format));
        Bench::measure(s, group, "fast", work, [&] {
            SmartPtr<Drawing::Bitmap> bitmap = Codecs::ImageReader::open(file)->getFrameBitmap();
            benchmark::DoNotOptimize(bitmap->getBuffer().getPtr(0));
        });
    })->Unit(benchmark::kMillisecond);
    Bench::setGoal(group, "direct", 0.9);
}

// A letter page at 96 dpi as the Cairo device draws it: white, a band, a photograph, lines of
// "text" and a personal block that differs from page to page.
struct Page {
    cairo_surface_t* surface;
    SmartPtr<Drawing::Bitmap> rgb;
};

Page page(int number) {
    const int width = 794;
    const int height = 1123;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, width, 0);
    cairo_pattern_add_color_stop_rgb(band, 0, 0.1, 0.2, 0.5);
    cairo_pattern_add_color_stop_rgb(band, 1, 0.4, 0.8, 0.6);
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, 0, width, 24);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    uint32_t seed = 3;
    for (int y = 190; y < 380; ++y) {
        for (int x = 430; x < 720; x += 2) {
            seed = seed * 1664525u + 1013904223u;
            cairo_set_source_rgb(cr, 0.3, 0.5 + (seed >> 28) / 64.0, 0.8);
            cairo_rectangle(cr, x, y, 2, 1);
            cairo_fill(cr);
        }
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, 14);
    for (int line = 0; line < 8; ++line) {
        cairo_move_to(cr, 67, 475 + line * 21);
        cairo_show_text(cr, "Thank you for reading with us this year. The spring edition brings");
    }
    cairo_move_to(cr, 75, 230);
    cairo_show_text(cr, ("Reader number " + std::to_string(number)).c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The device's conversion to RGB is left out: it is one pass, the same for both forms.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(row[x] >> 16);
            p[1] = static_cast<uint8_t>(row[x] >> 8);
            p[2] = static_cast<uint8_t>(row[x]);
        }
    }
    return {surface, new Drawing::Bitmap(width, height, 3, Drawing::RGBColor().getColorSpace(),
                                         Core::ByteArray(bytes.data(), bytes.size()))};
}

cairo_status_t discard(void* closure, const unsigned char*, unsigned int length) {
    *static_cast<std::size_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

// The Cairo device's settings for pages.
Codecs::EncodeOptions pageOptions() {
    Codecs::EncodeOptions options;
    options.filter = Codecs::PngFilterUp;
    options.compressionLevel = 1;
    options.resolution = 96;
    return options;
}

void registerPages() {
    const Bench::Work work{794 * 1123 / 1e6, int64_t(794) * 1123 * 4};
    for (const char* group : {"page-png/one page", "page-png/series of pages"}) {
        const bool series = std::strstr(group, "series") != nullptr;
        benchmark::RegisterBenchmark(
            (std::string(group) + "/reference").c_str(),
            [=](benchmark::State& s) {
                Page p = page(1);
                std::size_t bytes = 0;
                Bench::measure(s, group, "reference", work, [&] {
                    cairo_surface_write_to_png_stream(p.surface, discard, &bytes);
                });
                s.counters["KB"] = static_cast<double>(bytes) / s.iterations() / 1024;
                cairo_surface_destroy(p.surface);
            })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(group) + "/fast").c_str(), [=](benchmark::State&
                                                                                     s) {
            // A series alternates two readers' pages, as a variable-data job does.
            Page pages[2] = {page(1), page(2)};
            Codecs::PngEncoder encoder;
            std::size_t bytes = 0;
            int next = 0;
            Bench::measure(s, group, "fast", work, [&] {
                const Drawing::Bitmap& bitmap = *pages[next++ & 1].rgb;
                bytes += series ? encoder.encodeNext(bitmap, pageOptions()).size()
                                : Codecs::PngEncoder::encode(bitmap, pageOptions()).size();
            });
            s.counters["KB"] = static_cast<double>(bytes) / s.iterations() / 1024;
            cairo_surface_destroy(pages[0].surface);
            cairo_surface_destroy(pages[1].surface);
        })->Unit(benchmark::kMillisecond);
        Bench::setGoal(group, "reference", 5);
    }
}

void registerAll() {
    registerDecoding("decode 3000x2000/png", Drawing::ImageFormatPNG);
    registerDecoding("decode 3000x2000/jpeg", Drawing::ImageFormatJPEG);
    registerPages();
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
