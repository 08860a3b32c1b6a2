#include "codecs/PngEncoder.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"

#include "codecs/PngRowFilter.h"
#include "codecs/internal/CodecSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace Codecs {

using Core::ByteArray;
using Drawing::Bitmap;

namespace {

const char* const kSource = "PngEncoder";

void putU32(ByteArray& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.append(bytes, 4);
}

void putChunk(ByteArray& out, const char* type, const uint8_t* data, std::size_t count) {
    putU32(out, static_cast<uint32_t>(count));
    const auto* typeBytes = reinterpret_cast<const uint8_t*>(type);
    out.append(typeBytes, 4);
    out.append(data, count);
    // The CRC covers the type and the data, not the length.
    uLong crc = crc32(crc32(0L, Z_NULL, 0), typeBytes, 4);
    if (count > 0) {
        // zlib reads a null buffer as a request for the initial value.
        crc = crc32_z(crc, data, count);
    }
    putU32(out, static_cast<uint32_t>(crc));
}

struct Layout {
    uint8_t colorType;
    uint8_t bitDepth;
    std::size_t bytesPerPixel;  // the filter's unit: at least 1
    std::size_t rowBytes;
};

// Deflate output: zlib for rows with content; rows whose filtered bytes are all zero (blank
// areas of a page, repeated rows under the Up filter) are written here as one literal and runs
// at distance 1, without the compressor. Most of a page is blank, and this is what makes page
// PNGs fast: zlib never scans those bytes.
class DeflateWriter {
public:
    explicit DeflateWriter(int level) {
        // Raw deflate: the zlib header and the Adler-32 of all bytes are written around it,
        // because zlib never sees the blank rows.
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            CORE_THROW(Core::Exception("PNG: the compressor could not start"), kSource);
        }
    }
    ~DeflateWriter() { deflateEnd(&z); }
    DeflateWriter(const DeflateWriter&) = delete;
    DeflateWriter& operator=(const DeflateWriter&) = delete;

    void compress(const uint8_t* bytes, std::size_t count) {
        run(bytes, count, Z_NO_FLUSH);
        zlibPending = true;
    }

    // `rows` rows of `stride` bytes: the filter type byte, then zeros.
    void blankRows(uint8_t filterType, std::size_t stride, std::size_t rows) {
        // A full flush ends zlib's block on a byte boundary and resets its history, so that its
        // later matches never reach back across the bytes written here.
        if (zlibPending) {
            run(nullptr, 0, Z_FULL_FLUSH);
            zlibPending = false;
        }
        putBits(0, 1);  // not the last block
        putBits(1, 2);  // fixed Huffman codes
        for (std::size_t r = 0; r < rows; ++r) {
            literal(filterType);
            literal(0);
            std::size_t left = stride - 2;
            while (left >= 3) {
                const std::size_t length = left > 258 ? 258 : left;
                match(length);
                left -= length;
            }
            while (left-- > 0) {
                literal(0);
            }
        }
        putSymbol(0, 7);  // end of block: symbol 256
        // An empty stored block brings the stream back to a byte boundary for zlib.
        putBits(0, 3);
        if (bitCount > 0) {
            putBits(0, 8 - bitCount);
        }
        const uint8_t stored[4] = {0x00, 0x00, 0xFF, 0xFF};
        out.insert(out.end(), stored, stored + 4);
    }

    // Ends the segment on a byte boundary with zlib's history reset, so that the bytes
    // returned decode the same wherever they stand in a stream, and hands them over.
    std::vector<uint8_t> takeSegment() {
        if (zlibPending) {
            run(nullptr, 0, Z_FULL_FLUSH);
        }
        zlibPending = false;
        std::vector<uint8_t> segment;
        segment.swap(out);
        return segment;
    }

private:
    void run(const uint8_t* bytes, std::size_t count, int flush) {
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(count);
        for (;;) {
            uint8_t buffer[65536];
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR) {
                CORE_THROW(Core::Exception("PNG: compression failed"), kSource);
            }
            out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
            if (z.avail_out != 0 && z.avail_in == 0) {
                return;
            }
        }
    }
    void putBits(uint32_t value, int count) {
        bits |= value << bitCount;
        bitCount += count;
        while (bitCount >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void putSymbol(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) {
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        }
        putBits(reversed, length);
    }
    void literal(uint8_t value) { putSymbol(0x30u + value, 8); }  // fixed codes of 0 to 143
    // A run of `length` (3 to 258) copies of the byte before, at distance 1 (code 0).
    void match(std::size_t length) {
        static const uint16_t kBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        int code = 28;
        while (kBase[code] > length) {
            --code;
        }
        const uint32_t symbol = 257u + static_cast<uint32_t>(code);
        if (symbol < 280) {
            putSymbol(symbol - 256, 7);
        } else {
            putSymbol(0xC0u + (symbol - 280), 8);
        }
        putBits(static_cast<uint32_t>(length - kBase[code]), kExtra[code]);
        putSymbol(0, 5);
    }

    z_stream z{};
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int bitCount = 0;
    bool zlibPending = false;
};

// The Adler-32 of the zlib stream, with blank rows added in constant time: a zero byte leaves
// the sum A alone and adds A to B.
class Adler32 {
public:
    void update(const uint8_t* bytes, std::size_t count) {
        const uLong both = adler32_z((static_cast<uLong>(b) << 16) | a, bytes, count);
        a = static_cast<uint32_t>(both & 0xFFFF);
        b = static_cast<uint32_t>(both >> 16);
    }
    // The filter type byte, then `zeros` zero bytes.
    void blankRow(uint8_t type, std::size_t zeros) {
        const uint32_t kModulus = 65521;
        a = (a + type) % kModulus;
        b = static_cast<uint32_t>((b + static_cast<uint64_t>(a) * ((zeros + 1) % kModulus)) %
                                  kModulus);
    }
    uint32_t value() const { return (b << 16) | a; }
    /// Appends the checksum `other` of `count` bytes that follow.
    void append(const Adler32& other, std::size_t count) {
        const uLong both = adler32_combine(value(), other.value(), static_cast<z_off_t>(count));
        a = static_cast<uint32_t>(both & 0xFFFF);
        b = static_cast<uint32_t>(both >> 16);
    }

private:
    uint32_t a = 1;
    uint32_t b = 0;
};

// One band of rows: its deflate bytes (non-final blocks ending on a byte boundary) and the
// Adler-32 of its filtered bytes.
struct Band {
    std::vector<uint8_t> deflate;
    Adler32 adler;
};

}  // namespace

// The previous image of a series: its filtered rows and its bands.
struct PngEncoder::Series {
    std::size_t stride = 0;
    int level = -1;
    std::vector<uint8_t> filtered;
    std::vector<Band> bands;
};

namespace {

// Filters every row that `fillRow(y, row)` produces and compresses them as one zlib stream.
template <class FillRow>
ByteArray compressRows(const Layout& layout,
                       int height,
                       const EncodeOptions& options,
                       PngEncoder::Series* cache,
                       FillRow fillRow) {
    // Shorter stretches of blank rows stay with zlib: each flush costs a few bytes and history.
    const int kBlankStretch = 4;
    const std::size_t stride = layout.rowBytes + 1;
    std::vector<uint8_t> filtered(stride * static_cast<std::size_t>(height));
    std::vector<uint8_t> rows[2] = {std::vector<uint8_t>(layout.rowBytes),
                                    std::vector<uint8_t>(layout.rowBytes)};
    std::vector<uint8_t> trial(options.filter == PngFilterAdaptive ? stride : 0);
    std::vector<bool> blank(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t>& row = rows[y & 1];
        const std::vector<uint8_t>& up = rows[(y + 1) & 1];
        fillRow(y, row.data());
        if (y == 0) {
            std::fill(rows[1].begin(), rows[1].end(), 0);
        }
        uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * stride;
        PngRowFilter::filterRow(options.filter, row.data(), up.data(), layout.rowBytes,
                                layout.bytesPerPixel, out, trial.data());
        // All zero when the first byte is and every byte equals the next (memcmp is fast).
        blank[static_cast<std::size_t>(y)] =
            out[1] == 0 && std::memcmp(out + 1, out + 2, layout.rowBytes - 1) == 0;
    }
    // Bands of rows are compressed independently, so that a band equal to the one at the same
    // place in the previous image of a series is taken over as it is.
    const int bandRows = cache != nullptr ? PngEncoder::kBandRows : height;
    const bool reusable = cache != nullptr && cache->stride == stride &&
                          cache->level == options.compressionLevel &&
                          cache->filtered.size() == filtered.size();
    std::vector<Band> bands;
    DeflateWriter deflater(options.compressionLevel);
    for (int first = 0; first < height; first += bandRows) {
        const int last = std::min(height, first + bandRows);
        const std::size_t offset = static_cast<std::size_t>(first) * stride;
        const std::size_t length = static_cast<std::size_t>(last - first) * stride;
        const std::size_t index = bands.size();
        if (reusable && index < cache->bands.size() &&
            std::memcmp(cache->filtered.data() + offset, filtered.data() + offset, length) == 0) {
            bands.push_back(cache->bands[index]);
            continue;
        }
        Band band;
        int y = first;
        while (y < last) {
            int end = y;
            while (end < last && blank[static_cast<std::size_t>(end)] &&
                   filtered[static_cast<std::size_t>(end) * stride] ==
                       filtered[static_cast<std::size_t>(y) * stride]) {
                ++end;
            }
            if (end - y >= kBlankStretch) {
                const uint8_t type = filtered[static_cast<std::size_t>(y) * stride];
                deflater.blankRows(type, stride, static_cast<std::size_t>(end - y));
                for (int r = y; r < end; ++r) {
                    band.adler.blankRow(type, layout.rowBytes);
                }
                y = end;
                continue;
            }
            deflater.compress(filtered.data() + static_cast<std::size_t>(y) * stride, stride);
            band.adler.update(filtered.data() + static_cast<std::size_t>(y) * stride, stride);
            ++y;
        }
        band.deflate = deflater.takeSegment();
        bands.push_back(std::move(band));
    }

    ByteArray stream;
    // zlib header: deflate with a 32 KiB window, no dictionary; the check bits make it a
    // multiple of 31.
    const uint8_t header[2] = {0x78, 0x01};
    stream.append(header, 2);
    Adler32 adler;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        stream.append(bands[i].deflate.data(), bands[i].deflate.size());
        const int rows = std::min(bandRows, height - static_cast<int>(i) * bandRows);
        adler.append(bands[i].adler, static_cast<std::size_t>(rows) * stride);
    }
    // The last block: fixed codes holding only the end-of-block symbol.
    const uint8_t last[2] = {0x03, 0x00};
    stream.append(last, 2);
    putU32(stream, adler.value());
    if (cache != nullptr) {
        cache->stride = stride;
        cache->level = options.compressionLevel;
        cache->filtered.swap(filtered);
        cache->bands.swap(bands);
    }
    return stream;
}

[[noreturn]] void refuse(const std::string& why) {
    Internal::fail("cannot write PNG: " + why, Core::String(), kSource);
}

// Every palette index used, and one alpha per index when the bitmap carries alpha; false when
// two pixels of one index differ in alpha (PNG keeps alpha per palette entry).
bool paletteAlpha(const Bitmap& bitmap, std::size_t pixels, uint8_t alpha[256], int& maxIndex) {
    const unsigned int channels = bitmap.getChannelCount();
    const uint8_t* p = bitmap.getBuffer().getPtr(0);
    bool seen[256] = {};
    maxIndex = -1;
    for (std::size_t i = 0; i < pixels; ++i, p += channels) {
        const uint8_t index = p[0];
        maxIndex = index > maxIndex ? index : maxIndex;
        if (channels == 2) {
            if (seen[index] && alpha[index] != p[1]) {
                return false;
            }
            seen[index] = true;
            alpha[index] = p[1];
        }
    }
    return true;
}

}  // namespace

PngEncoder::PngEncoder() : series(new Series()) {}

PngEncoder::~PngEncoder() = default;

ByteArray PngEncoder::encode(const Bitmap& bitmap, const EncodeOptions& options) {
    return encode(bitmap, options, nullptr);
}

ByteArray PngEncoder::encodeNext(const Bitmap& bitmap, const EncodeOptions& options) {
    return encode(bitmap, options, series.get());
}

ByteArray PngEncoder::encode(const Bitmap& bitmap, const EncodeOptions& options, Series* series) {
    if (options.compressionLevel < 0 || options.compressionLevel > 9) {
        refuse("compression level " + std::to_string(options.compressionLevel) +
               " is outside 0 to 9");
    }
    if (options.filter < PngFilterAdaptive || options.filter > PngFilterPaeth) {
        refuse("unknown filter " + std::to_string(options.filter));
    }
    const std::size_t sourceRow = Internal::encodableRowBytes(bitmap, "PNG", kSource);
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    const unsigned int channels = bitmap.getChannelCount();
    ByteArray profile;
    const Drawing::ColorSpaceType type = Internal::pixelModel(bitmap, profile);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const uint8_t* source = bitmap.getBuffer().getPtr(0);
    auto copyRow = [&](int y, uint8_t* row) {
        std::memcpy(row, source + static_cast<std::size_t>(y) * sourceRow, sourceRow);
    };

    ByteArray palette;
    ByteArray trns;
    ByteArray stream;
    Layout layout{};
    switch (type) {
        case Drawing::ColorSpaceTypeRGB:
        case Drawing::ColorSpaceTypeGrayScale: {
            const bool rgb = type == Drawing::ColorSpaceTypeRGB;
            if (channels != (rgb ? 3u : 1u) && channels != (rgb ? 4u : 2u)) {
                refuse(std::to_string(channels) + " channels of " + (rgb ? "RGB" : "gray"));
            }
            const bool alpha = channels == (rgb ? 4u : 2u);
            layout = {static_cast<uint8_t>(rgb ? (alpha ? 6 : 2) : (alpha ? 4 : 0)), 8, channels,
                      sourceRow};
            stream = compressRows(layout, height, options, series, copyRow);
            break;
        }
        case Drawing::ColorSpaceTypeMonochrome: {
            if (channels != 1) {
                refuse(std::to_string(channels) + " channels of monochrome");
            }
            layout = {0, 1, 1, sourceRow};
            // PNG's 1-bit gray has 1 white.
            const uint8_t flip = options.minIsWhite ? 0xFF : 0x00;
            const uint8_t keep = static_cast<uint8_t>(0xFF00u >> ((width - 1) % 8 + 1));
            stream = compressRows(layout, height, options, series, [&](int y, uint8_t* row) {
                const uint8_t* s = source + static_cast<std::size_t>(y) * sourceRow;
                for (std::size_t i = 0; i < sourceRow; ++i) {
                    row[i] = static_cast<uint8_t>(s[i] ^ flip);
                }
                row[sourceRow - 1] &= keep;
            });
            break;
        }
        case Drawing::ColorSpaceTypeIndexed: {
            if (channels != 1 && channels != 2) {
                refuse(std::to_string(channels) + " channels of indexed colour");
            }
            const auto& colours = bitmap.getPalette();
            uint8_t alpha[256];
            std::memset(alpha, 255, sizeof alpha);
            int maxIndex = -1;
            const bool perIndex = paletteAlpha(bitmap, pixels, alpha, maxIndex);
            if (maxIndex >= static_cast<int>(colours.size())) {
                refuse("pixel index " + std::to_string(maxIndex) + " is past a palette of " +
                       std::to_string(colours.size()) + " colours");
            }
            std::vector<uint8_t> rgb(colours.size() * 3);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const Core::SmartPtr<Drawing::Color> c = colours[i]->toRGB();
                const auto& entry = static_cast<const Drawing::RGBColor&>(*c);
                rgb[i * 3] = entry.getR();
                rgb[i * 3 + 1] = entry.getG();
                rgb[i * 3 + 2] = entry.getB();
            }
            if (perIndex && colours.size() <= 256) {
                layout = {3, 8, 1, static_cast<std::size_t>(width)};
                palette = ByteArray(rgb.data(), rgb.size());
                if (channels == 2) {
                    // tRNS may stop after the last entry that is not opaque.
                    std::size_t count = colours.size();
                    while (count > 0 && alpha[count - 1] == 255) {
                        --count;
                    }
                    trns = ByteArray(alpha, count);
                }
                stream = compressRows(layout, height, options, series, [&](int y, uint8_t* row) {
                    const uint8_t* s = source + static_cast<std::size_t>(y) * sourceRow;
                    for (int x = 0; x < width; ++x) {
                        row[x] = s[static_cast<std::size_t>(x) * channels];
                    }
                });
            } else {
                // Alpha that varies within one index, or a palette PNG cannot hold: RGB(A).
                const std::size_t out = channels == 2 ? 4 : 3;
                layout = {static_cast<uint8_t>(channels == 2 ? 6 : 2), 8, out, width * out};
                stream = compressRows(layout, height, options, series, [&](int y, uint8_t* row) {
                    const uint8_t* s = source + static_cast<std::size_t>(y) * sourceRow;
                    for (int x = 0; x < width; ++x, s += channels, row += out) {
                        std::memcpy(row, rgb.data() + static_cast<std::size_t>(s[0]) * 3, 3);
                        if (out == 4) {
                            row[3] = s[1];
                        }
                    }
                });
            }
            break;
        }
        case Drawing::ColorSpaceTypeCMYK:
            refuse("PNG has no CMYK; convert the bitmap to RGB first, or write TIFF or JPEG");
        default: refuse("the bitmap's colour space has no PNG form");
    }

    ByteArray png;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.append(kSignature, 8);
    ByteArray header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    const uint8_t rest[5] = {layout.bitDepth, layout.colorType, 0, 0, 0};
    header.append(rest, 5);
    putChunk(png, "IHDR", header.ptr(), header.size());
    if (options.resolution > 0 && std::isfinite(options.resolution)) {
        const double perMetre = std::floor(static_cast<double>(options.resolution) / 0.0254 + 0.5);
        const uint32_t ppm =
            perMetre > 2147483647.0 ? 2147483647u : static_cast<uint32_t>(perMetre);
        ByteArray phys;
        putU32(phys, ppm);
        putU32(phys, ppm);
        phys.append(uint8_t(1));  // unit: metre
        putChunk(png, "pHYs", phys.ptr(), phys.size());
    }
    if (!profile.empty()) {
        // iCCP: a name, compression method 0 and the zlib-compressed profile.
        ByteArray iccp;
        const char kName[] = "ICC profile";
        iccp.append(reinterpret_cast<const uint8_t*>(kName), sizeof kName);
        iccp.append(uint8_t(0));
        uLongf size = compressBound(static_cast<uLong>(profile.size()));
        std::vector<uint8_t> packed(size);
        if (compress2(packed.data(), &size, profile.ptr(), static_cast<uLong>(profile.size()), 9) !=
            Z_OK) {
            refuse("the ICC profile could not be compressed");
        }
        iccp.append(packed.data(), size);
        putChunk(png, "iCCP", iccp.ptr(), iccp.size());
    }
    if (!palette.empty()) {
        putChunk(png, "PLTE", palette.ptr(), palette.size());
    }
    if (!trns.empty()) {
        putChunk(png, "tRNS", trns.ptr(), trns.size());
    }
    // Chunk lengths stop at 2^31 - 1; large streams go in several IDATs.
    const std::size_t kMaxChunk = std::size_t(1) << 30;
    for (std::size_t at = 0; at < stream.size(); at += kMaxChunk) {
        const std::size_t count = std::min(kMaxChunk, stream.size() - at);
        putChunk(png, "IDAT", stream.ptr() + at, count);
    }
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace Codecs
