#include "codecs/JpegImage.h"

#include "core/Exception.h"

#include "codecs/internal/CodecSupport.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <memory>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;

namespace {

const char* const kSource = "JpegImage";
// Every scan of a progressive file passes over all of the image's coefficients; ordinary
// files have about ten. Files built with thousands decode for minutes.
const int kMaxScans = 100;

// libjpeg's error_exit must not return. Ours keeps the message and longjmps back into
// runHeader or runDecode, whose frames hold no C++ objects, so no destructor is skipped; the
// caller then throws.
struct JpegSession {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    const uint8_t* data;
    std::size_t size;
    bool truncated = false;
    bool started = false;
    char message[JMSG_LENGTH_MAX] = {};
    std::jmp_buf jump;

    JpegSession(const ByteArray& bytes) : data(bytes.ptr()), size(bytes.size()) {
        std::memset(&cinfo, 0, sizeof cinfo);
    }
    ~JpegSession() {
        if (started) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
};

struct JpegHeader {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool adobe = false;
    bool jfif = false;
    int densityUnit = 0;
    unsigned densityX = 0;
    unsigned densityY = 0;
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    const uint8_t* exif = nullptr;
    unsigned int exifLength = 0;
};

JpegSession* sessionOf(j_common_ptr cinfo) {
    return static_cast<JpegSession*>(cinfo->client_data);
}

void onErrorExit(j_common_ptr cinfo) {
    JpegSession* s = sessionOf(cinfo);
    (*cinfo->err->format_message)(cinfo, s->message);
    std::longjmp(s->jump, 1);
}

void onMessage(j_common_ptr, int) {}

void onProgress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) {
        JpegSession* s = sessionOf(cinfo);
        std::snprintf(s->message, sizeof s->message, "more than %d scans", kMaxScans);
        std::longjmp(s->jump, 1);
    }
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    // Every byte was handed over at the start: asking for more means the file stops early.
    JpegSession* s = sessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    s->truncated = true;
    std::longjmp(s->jump, 1);
}

void skipInput(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) {
        return;
    }
    if (static_cast<std::size_t>(count) > src->bytes_in_buffer) {
        fillInput(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr) {}

// Starts libjpeg on the session's bytes; false (with the message set) on an error.
bool start(JpegSession& s) {
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = onErrorExit;
    s.errors.emit_message = onMessage;
    s.cinfo.client_data = &s;
    if (setjmp(s.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.started = true;
    s.source.next_input_byte = s.data;
    s.source.bytes_in_buffer = s.size;
    s.source.init_source = initSource;
    s.source.fill_input_buffer = fillInput;
    s.source.skip_input_data = skipInput;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = termSource;
    s.cinfo.src = &s.source;
    s.progress.progress_monitor = onProgress;
    s.cinfo.progress = &s.progress;
    return true;
}

bool runHeader(JpegSession& s, JpegHeader& h) {
    if (setjmp(s.jump) != 0) {
        return false;
    }
    jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&s.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&s.cinfo, TRUE);
    h.width = s.cinfo.image_width;
    h.height = s.cinfo.image_height;
    h.components = s.cinfo.num_components;
    h.space = s.cinfo.jpeg_color_space;
    h.adobe = s.cinfo.saw_Adobe_marker != 0;
    h.jfif = s.cinfo.saw_JFIF_marker != 0;
    h.densityUnit = s.cinfo.density_unit;
    h.densityX = s.cinfo.X_density;
    h.densityY = s.cinfo.Y_density;
    for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0 && h.exif == nullptr) {
            h.exif = m->data + 6;
            h.exifLength = m->data_length - 6;
        }
    }
    jpeg_read_icc_profile(&s.cinfo, &h.icc, &h.iccLength);
    return true;
}

bool runDecode(JpegSession& s, J_COLOR_SPACE out, uint8_t* pixels, std::size_t rowBytes) {
    if (setjmp(s.jump) != 0) {
        return false;
    }
    s.cinfo.out_color_space = out;
    jpeg_start_decompress(&s.cinfo);
    if (static_cast<std::size_t>(s.cinfo.output_width) * s.cinfo.output_components != rowBytes) {
        std::strncpy(s.message, "rows do not have the expected size", sizeof s.message - 1);
        return false;
    }
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(s.cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

[[noreturn]] void failSession(const JpegSession& s, const Core::String& name) {
    if (s.truncated) {
        Internal::fail("truncated JPEG file after " + Internal::grouped(s.size) + " bytes", name,
                       kSource);
    }
    Internal::fail(std::string("corrupt JPEG file: ") + s.message, name, kSource);
}

// The value of a rational or short EXIF tag, bounded by the segment.
struct ExifReader {
    const uint8_t* data;
    std::size_t size;
    bool little;

    bool has(std::size_t at, std::size_t count) const { return at <= size && size - at >= count; }
    uint32_t u16(std::size_t at) const {
        return little ? (data[at] | (data[at + 1] << 8)) : ((data[at] << 8) | data[at + 1]);
    }
    uint32_t u32(std::size_t at) const {
        return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    }
};

// EXIF XResolution, YResolution and ResolutionUnit of IFD0; false when absent or unusable.
bool exifResolution(const uint8_t* data, std::size_t size, float& x, float& y) {
    if (data == nullptr || size < 8 ||
        (std::memcmp(data, "II", 2) != 0 && std::memcmp(data, "MM", 2) != 0)) {
        return false;
    }
    const ExifReader r{data, size, data[0] == 'I'};
    const std::size_t ifd = r.u32(4);
    if (!r.has(ifd, 2)) {
        return false;
    }
    const uint32_t entries = r.u16(ifd);
    double values[2] = {0, 0};
    uint32_t unit = 2;  // inches unless the file says otherwise
    for (uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = ifd + 2 + static_cast<std::size_t>(i) * 12;
        if (!r.has(at, 12)) {
            return false;
        }
        const uint32_t tag = r.u16(at);
        if (tag == 0x011A || tag == 0x011B) {
            const std::size_t offset = r.u32(at + 8);
            if (r.u16(at + 2) != 5 || !r.has(offset, 8) || r.u32(offset + 4) == 0) {
                return false;
            }
            values[tag - 0x011A] = static_cast<double>(r.u32(offset)) / r.u32(offset + 4);
        } else if (tag == 0x0128) {
            unit = r.u16(at + 8);
        }
    }
    const double perInch = unit == 3 ? 2.54 : (unit == 2 ? 1.0 : 0.0);
    if (!(values[0] > 0) || !(values[1] > 0) || perInch == 0) {
        return false;
    }
    x = static_cast<float>(values[0] * perInch);
    y = static_cast<float>(values[1] * perInch);
    return true;
}

// The pixel layout of a header: the space the bitmap is in and libjpeg's output space for it.
struct Layout {
    Drawing::ColorSpaceType type;
    J_COLOR_SPACE out;
    int channels;
};

Layout layoutOf(const JpegHeader& h, const Core::String& name) {
    switch (h.space) {
        case JCS_GRAYSCALE: return {Drawing::ColorSpaceTypeGrayScale, JCS_GRAYSCALE, 1};
        case JCS_YCbCr:
        case JCS_RGB: return {Drawing::ColorSpaceTypeRGB, JCS_RGB, 3};
        case JCS_CMYK:
        case JCS_YCCK: return {Drawing::ColorSpaceTypeCMYK, JCS_CMYK, 4};
        default:
            Internal::fail("JPEG file of " + std::to_string(h.components) +
                               " components in an unknown colour space",
                           name, kSource);
    }
}

void readHeader(JpegSession& s, JpegHeader& h, const Core::String& name) {
    if (s.size < 3 || s.data[0] != 0xFF || s.data[1] != 0xD8 || s.data[2] != 0xFF) {
        Internal::fail("not a JPEG file: bad start of image", name, kSource);
    }
    if (!start(s) || !runHeader(s, h)) {
        std::free(h.icc);
        failSession(s, name);
    }
}

}  // namespace

JpegImage::JpegImage(const ByteArray& bytes,
                     const Drawing::ImageSourceData& source,
                     const Core::String& name,
                     bool useProfile)
    : DecodedImage(Drawing::ImageFormatJPEG, source, bytes, name, useProfile) {
    JpegSession s(getSourceBytes());
    JpegHeader h;
    readHeader(s, h, name);
    // The profile buffer is libjpeg's malloc'd copy.
    std::unique_ptr<JOCTET, void (*)(void*)> icc(h.icc, std::free);
    const Layout layout = layoutOf(h, name);
    Internal::checkedFrameBytes(h.width, h.height, layout.channels, "JPEG", name);

    FrameInfo info;
    info.size = Drawing::Size(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height));
    info.space = Drawing::ColorSpace::getShared(layout.type);
    info.profile = Internal::fittingProfile(h.icc, h.iccLength, layout.channels);
    float x = 0;
    float y = 0;
    if (h.jfif && (h.densityUnit == 1 || h.densityUnit == 2) && h.densityX > 0 && h.densityY > 0) {
        const float perInch = h.densityUnit == 2 ? 2.54f : 1.0f;
        info.horizontalResolution = static_cast<float>(h.densityX) * perInch;
        info.verticalResolution = static_cast<float>(h.densityY) * perInch;
    } else if (exifResolution(h.exif, h.exifLength, x, y)) {
        info.horizontalResolution = x;
        info.verticalResolution = y;
    }
    addFrame(info);
}

SmartPtr<Bitmap> JpegImage::decodeFrame(int) {
    const FrameInfo& info = getFrameInfo();
    JpegSession s(getSourceBytes());
    JpegHeader h;
    readHeader(s, h, getName());
    std::free(h.icc);
    const Layout layout = layoutOf(h, getName());
    const int width = info.size.width;
    const int height = info.size.height;
    ByteArray pixels(
        Internal::checkedFrameBytes(width, height, layout.channels, "JPEG", getName()));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * layout.channels;
    if (!runDecode(s, layout.out, pixels.ptr(), rowBytes)) {
        failSession(s, getName());
    }
    if (layout.type == Drawing::ColorSpaceTypeCMYK && h.adobe) {
        // Adobe's CMYK JPEGs store 255 for no ink.
        uint8_t* p = pixels.ptr();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            p[i] = static_cast<uint8_t>(255 - p[i]);
        }
    }
    return new Bitmap(width, height, layout.channels, info.space, std::move(pixels));
}

}  // namespace Codecs
