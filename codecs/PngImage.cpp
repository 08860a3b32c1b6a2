#include "codecs/PngImage.h"

#ifdef CODECS_HAVE_CMS
#include "cms/Profile.h"
#endif

#include "core/Exception.h"
#include "drawing/color/Color.h"

#include "codecs/internal/CodecSupport.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;

namespace {

const char* const kSource = "PngImage";
// Deflate packs at most about a thousand bytes into one; twice that leaves room for the
// best encoders. A file that could not hold its declared pixels is refused before its pixel
// buffer is allocated: it is cut short, or built to make the decoder allocate.
const std::uint64_t kMaxInflateRatio = 2048;

// libpng reports errors by calling a handler that must not return. Ours copies the message and
// longjmps back into runHeader or runDecode, whose frames hold no C++ objects, so the jump never
// skips a destructor; the caller then throws.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Points into the caller's bytes without owning them, so those bytes must outlive the session.
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    bool truncated = false;
    char message[256] = {};
    std::jmp_buf jump;

    PngSession(const ByteArray& bytes) : data(bytes.ptr()), size(bytes.size()) {}
    // Runs even when openSession throws halfway: libpng accepts a null png here, and info is
    // passed only once it has been created.
    ~PngSession() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    // libpng keeps this object's address for its error and read callbacks, so a copy would leave
    // the callbacks pointing at the wrong session.
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
};

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool hasPhys = false;
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int physUnit = 0;
    int paletteCount = 0;
    png_color palette[256] = {};
    bool hasTrans = false;
    int transCount = 0;
    uint8_t trans[256] = {};
    png_bytep icc = nullptr;
    png_uint_32 iccLength = 0;
    bool hasSRGB = false;
    bool hasGamma = false;
    double gamma = 0;
    bool hasChromaticities = false;
    double white[2] = {0, 0};
    double primaries[6] = {0, 0, 0, 0, 0, 0};
};

void onError(png_structp png, png_const_charp message) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    // At most 255 bytes are copied, so the last byte of the zero-initialised array stays as the
    // terminator however long the message is.
    std::strncpy(session->message, message != nullptr ? message : "", sizeof session->message - 1);
    std::longjmp(session->jump, 1);
}

// Warnings are dropped here; with no handler given, libpng would print them to stderr.
void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep target, png_size_t count) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    // The remaining bytes are compared, not offset + count, which could overflow. With size 100
    // and offset 90, a request for 20 exceeds the 10 left. offset never passes size, so the
    // subtraction cannot wrap.
    if (count > session->size - session->offset) {
        session->truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(target, session->data + session->offset, count);
    session->offset += count;
}

// The profile the sRGB chunk, or gAMA with cHRM, describes; an iCCP profile comes first, as PNG
// ranks them. gAMA without cHRM takes the sRGB primaries and D65. Without the colour module
// there is nothing to make a profile with.
SmartPtr<Drawing::ICCColorSpace> chunkProfile(const PngHeader& h,
                                              int channels,
                                              const Core::String& name) {
#ifdef CODECS_HAVE_CMS
    if (h.hasSRGB) {
        return (channels == 1 ? Cms::Profile::gray() : Cms::Profile::sRGB())->toColorSpace();
    }
    if (!h.hasGamma || !(h.gamma > 0)) {
        return SmartPtr<Drawing::ICCColorSpace>();
    }
    const double kD65[2] = {0.3127, 0.3290};
    const double kSRGBPrimaries[6] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const double* white = h.hasChromaticities ? h.white : kD65;
    const Core::String profileName = name + " (PNG gAMA/cHRM)";
    // A chunk no profile can be made of is ignored, as the file's other chunks would be.
    try {
        if (channels == 1) {
            return Cms::Profile::grayFromGamma(white, 1.0 / h.gamma, profileName)->toColorSpace();
        }
        return Cms::Profile::fromChromaticities(
                   white, h.hasChromaticities ? h.primaries : kSRGBPrimaries, 1.0 / h.gamma,
                   profileName)
            ->toColorSpace();
    } catch (const Core::Exception&) {
        return SmartPtr<Drawing::ICCColorSpace>();
    }
#else
    (void)h;
    (void)channels;
    (void)name;
    return SmartPtr<Drawing::ICCColorSpace>();
#endif
}

bool runHeader(PngSession& s, PngHeader& h) {
    if (setjmp(s.jump) != 0) {
        return false;
    }
    png_read_info(s.png, s.info);
    int interlace = 0;
    png_get_IHDR(s.png, s.info, &h.width, &h.height, &h.bitDepth, &h.colorType, &interlace, nullptr,
                 nullptr);
    h.hasPhys = png_get_pHYs(s.png, s.info, &h.xPerMetre, &h.yPerMetre, &h.physUnit) != 0;
    png_colorp palette = nullptr;
    if (png_get_PLTE(s.png, s.info, &palette, &h.paletteCount) != 0) {
        h.paletteCount = h.paletteCount > 256 ? 256 : h.paletteCount;
        std::memcpy(h.palette, palette,
                    sizeof(png_color) * static_cast<std::size_t>(h.paletteCount));
    }
    png_bytep trans = nullptr;
    if (png_get_tRNS(s.png, s.info, &trans, &h.transCount, nullptr) != 0) {
        h.hasTrans = true;
        if (trans != nullptr && h.colorType == PNG_COLOR_TYPE_PALETTE) {
            h.transCount = h.transCount > 256 ? 256 : h.transCount;
            std::memcpy(h.trans, trans, static_cast<std::size_t>(h.transCount));
        }
    }
    png_charp iccName = nullptr;
    int compression = 0;
    png_get_iCCP(s.png, s.info, &iccName, &compression, &h.icc, &h.iccLength);
    int srgbIntent = 0;
    h.hasSRGB = png_get_sRGB(s.png, s.info, &srgbIntent) != 0;
    h.hasGamma = png_get_gAMA(s.png, s.info, &h.gamma) != 0;
    h.hasChromaticities =
        png_get_cHRM(s.png, s.info, &h.white[0], &h.white[1], &h.primaries[0], &h.primaries[1],
                     &h.primaries[2], &h.primaries[3], &h.primaries[4], &h.primaries[5]) != 0;
    return true;
}

// Transforms that give the library's layouts; the header decides, read again by libpng.
bool runDecode(PngSession& s, uint8_t* out, std::size_t rowBytes, png_uint_32 height) {
    if (setjmp(s.jump) != 0) {
        return false;
    }
    png_read_info(s.png, s.info);
    const int bitDepth = png_get_bit_depth(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const bool trans = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) {
        png_set_strip_16(s.png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // One index per byte instead of 2, 4 or 8 packed ones. tRNS is deliberately not expanded
        // here, so the rows stay plain indices.
        png_set_packing(s.png);
    } else if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1 && !trans) {
        // PNG's 1-bit gray has 0 black; the library's monochrome bitmaps set the bit for dark.
        png_set_invert_mono(s.png);
    } else {
        // Samples are scaled as well as widened: a 2-bit 2 becomes 170. One-bit gray arrives here
        // only when it has tRNS.
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
            png_set_expand_gray_1_2_4_to_8(s.png);
        }
        if (trans) {
            png_set_tRNS_to_alpha(s.png);
        }
    }
    // An Adam7 file gives 7 passes, others 1. Later passes fill in pixels between earlier ones, so
    // each pass walks all the rows of the same buffer.
    const int passes = png_set_interlace_handling(s.png);
    // Has to follow the last transform: it recomputes the row size they lead to. A 16-bit RGB row
    // of 10 pixels goes from 60 bytes to 30.
    png_read_update_info(s.png, s.info);
    // png_read_row takes no buffer size, so a row longer than the caller planned would run past
    // the end of out.
    if (png_get_rowbytes(s.png, s.info) != rowBytes) {
        std::strncpy(s.message, "rows do not have the expected size", sizeof s.message - 1);
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(s.png, out + static_cast<std::size_t>(y) * rowBytes, nullptr);
        }
    }
    return true;
}

void openSession(PngSession& s, const Core::String& name) {
    // The signature is checked directly in memory and offset stays 0, so libpng still reads these
    // 8 bytes itself through onRead.
    if (s.size < 8 || png_sig_cmp(s.data, 0, 8) != 0) {
        Internal::fail("not a PNG file: bad signature", name, kSource);
    }
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png != nullptr) {
        s.info = png_create_info_struct(s.png);
    }
    if (s.png == nullptr || s.info == nullptr) {
        Internal::fail("PNG decoder could not start", name, kSource);
    }
    png_set_read_fn(s.png, &s, onRead);
    // The pixel budget is the limit; libpng's own default stops at a million pixels a side.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
}

[[noreturn]] void failSession(const PngSession& s, const Core::String& name) {
    if (s.truncated) {
        Internal::fail("truncated PNG file after " + Internal::grouped(s.size) + " bytes", name,
                       kSource);
    }
    Internal::fail(std::string("corrupt PNG file: ") + s.message, name, kSource);
}

// The decoded layout of a header: the space and the bytes per pixel (0 for one bit).
struct Layout {
    Drawing::ColorSpaceType type;
    int channels;
    bool alpha;
};

// Gives the shape of the decoded rows, not of the file: 16-bit samples count as one byte, and tRNS
// on gray or RGB adds a channel, so RGB with tRNS has 4. An indexed image keeps 1 channel even
// with alpha, which decodeFrame adds later.
Layout layoutOf(const PngHeader& h) {
    switch (h.colorType) {
        case PNG_COLOR_TYPE_PALETTE: return {Drawing::ColorSpaceTypeIndexed, 1, h.transCount > 0};
        case PNG_COLOR_TYPE_GRAY:
            if (h.bitDepth == 1 && !h.hasTrans) {
                return {Drawing::ColorSpaceTypeMonochrome, 0, false};
            }
            return {Drawing::ColorSpaceTypeGrayScale, h.hasTrans ? 2 : 1, h.hasTrans};
        case PNG_COLOR_TYPE_GRAY_ALPHA: return {Drawing::ColorSpaceTypeGrayScale, 2, true};
        case PNG_COLOR_TYPE_RGB:
            return {Drawing::ColorSpaceTypeRGB, h.hasTrans ? 4 : 3, h.hasTrans};
        case PNG_COLOR_TYPE_RGB_ALPHA: return {Drawing::ColorSpaceTypeRGB, 4, true};
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

// The filtered rows the header declares against what `fileSize` bytes of deflate can give.
void checkFileHoldsPixels(const PngHeader& h, std::size_t fileSize, const Core::String& name) {
    int samples = 1;
    switch (h.colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: samples = 2; break;
        case PNG_COLOR_TYPE_RGB: samples = 3; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: samples = 4; break;
        default: break;
    }
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(h.width) * samples * h.bitDepth + 7) / 8 + 1;
    const std::uint64_t rows = static_cast<std::uint64_t>(h.height) * rowBytes;
    if (rows / kMaxInflateRatio > fileSize) {
        Internal::fail("PNG file of " + Internal::grouped(fileSize) + " bytes cannot hold " +
                           std::to_string(h.width) + " x " + std::to_string(h.height) +
                           " pixels: they need " + Internal::grouped(rows / kMaxInflateRatio) +
                           " bytes or more",
                       name, kSource);
    }
}

}  // namespace

PngImage::PngImage(const ByteArray& bytes,
                   const Drawing::ImageSourceData& source,
                   const Core::String& name,
                   bool useProfile)
    : DecodedImage(Drawing::ImageFormatPNG, source, bytes, name, useProfile) {
    PngSession s(getSourceBytes());
    openSession(s, name);
    PngHeader h;
    if (!runHeader(s, h)) {
        failSession(s, name);
    }
    const Layout layout = layoutOf(h);
    Internal::checkedFrameBytes(h.width, h.height, layout.channels, "PNG", name);
    checkFileHoldsPixels(h, getSourceBytes().size(), name);

    FrameInfo info;
    info.size = Drawing::Size(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height));
    info.alpha = layout.alpha;
    info.sourceDepth = h.bitDepth;
    if (h.hasPhys && h.physUnit == PNG_RESOLUTION_METER && h.xPerMetre > 0 && h.yPerMetre > 0) {
        info.horizontalResolution = static_cast<float>(h.xPerMetre * 0.0254);
        info.verticalResolution = static_cast<float>(h.yPerMetre * 0.0254);
    }
    if (layout.type == Drawing::ColorSpaceTypeIndexed) {
        // Every index a pixel can hold resolves: entries past the PLTE are black.
        Core::Vector<SmartPtr<Drawing::Color>> palette;
        const int entries = 1 << h.bitDepth;
        for (int i = 0; i < entries; ++i) {
            const png_color c = i < h.paletteCount ? h.palette[i] : png_color{0, 0, 0};
            palette.push_back(new Drawing::RGBColor(c.red, c.green, c.blue));
        }
        info.space = new Drawing::IndexedColorSpace(palette);
    } else {
        info.space = Drawing::ColorSpace::getShared(layout.type);
        const int colourChannels = layout.type == Drawing::ColorSpaceTypeRGB ? 3 : 1;
        info.profile = Internal::fittingProfile(h.icc, h.iccLength, colourChannels);
        // One-bit files stay monochrome; a profile describes byte values.
        if (info.profile.isNull() && layout.type != Drawing::ColorSpaceTypeMonochrome) {
            info.profile = chunkProfile(h, colourChannels, name);
        }
    }
    addFrame(info);
}

SmartPtr<Bitmap> PngImage::decodeFrame(int) {
    const FrameInfo& info = getFrameInfo();
    PngSession s(getSourceBytes());
    openSession(s, getName());
    PngHeader h;
    // The header is needed again for the layout and the tRNS values, since the frame info does not
    // hold them.
    if (!runHeader(s, h)) {
        failSession(s, getName());
    }
    const Layout layout = layoutOf(h);
    const int width = info.size.width;
    const int height = info.size.height;
    // Palette alpha is added after decoding: libpng gives the index rows.
    const int rowChannels = layout.type == Drawing::ColorSpaceTypeIndexed ? 1 : layout.channels;
    const std::size_t bytes =
        Internal::checkedFrameBytes(width, height, rowChannels, "PNG", getName());
    // Must equal what libpng reports after its transforms. Width 10 gives 2 bytes for one bit, and
    // 40 for RGB with alpha.
    const std::size_t rowBytes = rowChannels == 0 ? Internal::monochromeRowBytes(width)
                                                  : static_cast<std::size_t>(width) * rowChannels;
    ByteArray pixels(bytes);
    // A fresh session: the header pass above consumed the first one's input.
    PngSession d(getSourceBytes());
    openSession(d, getName());
    if (!runDecode(d, pixels.ptr(), rowBytes, static_cast<png_uint_32>(height))) {
        failSession(d, getName());
    }
    if (layout.type == Drawing::ColorSpaceTypeMonochrome && (width & 7) != 0) {
        // Inverting whole bytes set the padding bits; the library's bitmaps keep them clear.
        const uint8_t keep = static_cast<uint8_t>(0xFF00u >> (width & 7));
        for (int y = 0; y < height; ++y) {
            pixels[static_cast<std::size_t>(y) * rowBytes + rowBytes - 1] &= keep;
        }
    }
    if (layout.type == Drawing::ColorSpaceTypeIndexed && layout.alpha) {
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        ByteArray withAlpha(Internal::checkedFrameBytes(width, height, 2, "PNG", getName()));
        const uint8_t* s2 = pixels.ptr();
        uint8_t* t = withAlpha.ptr();
        for (std::size_t i = 0; i < count; ++i, t += 2) {
            const uint8_t index = s2[i];
            // tRNS may be shorter than the palette, and the indices past its end are opaque: with
            // 3 values, index 5 gets 255.
            t[0] = index;
            t[1] = index < h.transCount ? h.trans[index] : 255;
        }
        return new Bitmap(width, height, 2, info.space, std::move(withAlpha));
    }
    // The 0 that marks one-bit rows inside this code becomes one channel for the bitmap.
    return new Bitmap(width, height, layout.channels == 0 ? 1 : layout.channels, info.space,
                      std::move(pixels));
}

}  // namespace Codecs
