#include "codecs/JpegEncoder.h"

#include "core/Exception.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "codecs/internal/CodecSupport.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace Codecs {

using Core::ByteArray;
using Drawing::Bitmap;

namespace {

const char* const kSource = "JpegEncoder";

// As in reading: libjpeg's errors longjmp back into runEncode, whose frame holds no C++
// objects, and the caller throws.
struct JpegWriter {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    bool started = false;
    char message[JMSG_LENGTH_MAX] = {};
    std::jmp_buf jump;

    JpegWriter() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~JpegWriter() {
        if (started) {
            jpeg_destroy_compress(&cinfo);
        }
        std::free(output);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;
};

void onErrorExit(j_common_ptr cinfo) {
    auto* w = static_cast<JpegWriter*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, w->message);
    std::longjmp(w->jump, 1);
}

void onMessage(j_common_ptr, int) {}

struct Settings {
    int width;
    int height;
    int components;
    J_COLOR_SPACE space;
    int quality;
    unsigned density;  // dots per inch; 0 for none
    const uint8_t* profile;
    unsigned int profileLength;
    bool ycck;
};

// `rows` holds the rows as libjpeg takes them (CMYK already inverted).
bool runEncode(JpegWriter& w, const Settings& settings, const uint8_t* rows) {
    w.cinfo.err = jpeg_std_error(&w.errors);
    w.errors.error_exit = onErrorExit;
    w.errors.emit_message = onMessage;
    w.cinfo.client_data = &w;
    if (setjmp(w.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&w.cinfo);
    w.started = true;
    jpeg_mem_dest(&w.cinfo, &w.output, &w.outputSize);
    w.cinfo.image_width = static_cast<JDIMENSION>(settings.width);
    w.cinfo.image_height = static_cast<JDIMENSION>(settings.height);
    w.cinfo.input_components = settings.components;
    w.cinfo.in_color_space = settings.space;
    jpeg_set_defaults(&w.cinfo);
    if (settings.ycck) {
        // Luma and black at full resolution, the two chroma planes at half each way, as
        // libjpeg lays YCCK out by default.
        jpeg_set_colorspace(&w.cinfo, JCS_YCCK);
    }
    jpeg_set_quality(&w.cinfo, settings.quality, TRUE);
    if (settings.density > 0) {
        w.cinfo.write_JFIF_header = TRUE;
        w.cinfo.density_unit = 1;
        w.cinfo.X_density = static_cast<UINT16>(settings.density);
        w.cinfo.Y_density = static_cast<UINT16>(settings.density);
    }
    jpeg_start_compress(&w.cinfo, TRUE);
    if (settings.profileLength > 0) {
        jpeg_write_icc_profile(&w.cinfo, settings.profile, settings.profileLength);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(settings.width) * settings.components;
    while (w.cinfo.next_scanline < w.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + w.cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&w.cinfo, &row, 1);
    }
    jpeg_finish_compress(&w.cinfo);
    return true;
}

[[noreturn]] void refuse(const std::string& why) {
    Internal::fail("cannot write JPEG: " + why, Core::String(), kSource);
}

}  // namespace

ByteArray JpegEncoder::encode(const Bitmap& source, const EncodeOptions& options) {
    if (options.quality < 1 || options.quality > 100) {
        refuse("quality " + std::to_string(options.quality) + " is outside 1 to 100");
    }
    Internal::encodableRowBytes(source, "JPEG", kSource);
    Core::SmartPtr<Bitmap> indexed;
    const Bitmap* bitmap = &source;
    if (source.getColorSpaceType() == Drawing::ColorSpaceTypeIndexed &&
        source.getChannelCount() == 1) {
        indexed = Drawing::BitmapConversionAlgorithms::convertToRGB(new Bitmap(source), false);
        bitmap = indexed.get();
    }
    const int width = bitmap->getSize().width;
    const int height = bitmap->getSize().height;
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        refuse("a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels does not fit a JPEG file");
    }
    Core::ByteArray profile;
    const Drawing::ColorSpaceType type = Internal::pixelModel(*bitmap, profile);
    Settings settings{width,
                      height,
                      0,
                      JCS_UNKNOWN,
                      options.quality,
                      0,
                      profile.ptr(),
                      static_cast<unsigned int>(profile.size()),
                      false};
    const unsigned int channels = bitmap->getChannelCount();
    switch (type) {
        case Drawing::ColorSpaceTypeRGB:
            settings.space = JCS_RGB;
            settings.components = 3;
            break;
        case Drawing::ColorSpaceTypeGrayScale:
            settings.space = JCS_GRAYSCALE;
            settings.components = 1;
            break;
        case Drawing::ColorSpaceTypeCMYK:
            settings.space = JCS_CMYK;
            settings.components = 4;
            settings.ycck = options.subsampleCmyk;
            break;
        default: refuse("the bitmap's colour space has no JPEG form; convert it to RGB or gray");
    }
    if (channels != static_cast<unsigned int>(settings.components)) {
        refuse(std::to_string(channels) + " channels: JPEG holds no alpha");
    }
    const std::size_t needed =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
    if (options.resolution > 0 && options.resolution < 65535.5f) {
        settings.density = static_cast<unsigned>(options.resolution + 0.5f);
    }
    const uint8_t* rows = bitmap->getBuffer().getPtr(0);
    std::vector<uint8_t> inverted;
    if (settings.space == JCS_CMYK) {
        // libjpeg marks CMYK with Adobe's marker, whose readers take 255 as no ink.
        inverted.assign(rows, rows + needed);
        for (uint8_t& v : inverted) {
            v = static_cast<uint8_t>(255 - v);
        }
        rows = inverted.data();
    }
    JpegWriter writer;
    if (!runEncode(writer, settings, rows)) {
        refuse(writer.message);
    }
    return ByteArray(writer.output, writer.outputSize);
}

}  // namespace Codecs
