// PngEncoder: signature, IHDR, one IDAT of stored deflate blocks, IEND.
#include "devices/svg/PngEncoder.h"

#include "devices/internal/DeviceSupport.h"

#include <array>
#include <string>

namespace Devices {

namespace {

// Builds a whole PNG in memory in three steps: encodeBGRA lays out the scanlines in raw, wraps
// them as a zlib stream in z, then frames the header and z as chunks. putChunk puts length, type
// and CRC around a payload, with putUint32 for the big-endian numbers. The two checksums cover
// different bytes: adler32 runs over the uncompressed scanlines, crc32 over a chunk's type and its
// data as stored. The CRC table is built on first use and only read afterwards.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // One step per bit, lowest bit first. For n = 128 seven plain shifts leave 1 and
                // the eighth gives 0xEDB88320, which is entry 128.
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void putUint32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
    putUint32(out, static_cast<uint32_t>(data.size()));
    // Kept as an index, not a pointer, because the insertions below may move the buffer.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    putUint32(out, PngEncoder::crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

// The inversions at entry and exit cancel out between calls, so data can be fed in pieces by
// passing the last result back in. A count of 0 returns crc unchanged.
uint32_t PngEncoder::crc32(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    const std::array<uint32_t, 256>& table = crcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// The low half sums the bytes and the high half sums those sums. The single byte 97 with the
// starting value 1 gives 98 in both halves, 0x00620062.
uint32_t PngEncoder::adler32(const uint8_t* bytes, std::size_t count, uint32_t adler) {
    const uint32_t kModulus = 65521;
    uint32_t a = adler & 0xFFFFu;
    uint32_t b = adler >> 16;
    std::size_t i = 0;
    while (i < count) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulus.
        const std::size_t run = count - i < 5552 ? count - i : 5552;
        for (std::size_t j = 0; j < run; ++j) {
            a += bytes[i + j];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
        i += run;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> PngEncoder::encodeBGRA(const uint8_t* bgra,
                                            std::size_t byteCount,
                                            int width,
                                            int height) {
    if (width < 0 || height < 0) {
        DEVICES_FAIL(
            "PNG size " + std::to_string(width) + " x " + std::to_string(height) + " is negative",
            "PngEncoder");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t needed = rowBytes * static_cast<std::size_t>(height);
    // A null pointer is accepted only when the image has no pixels.
    if (byteCount < needed || (needed > 0 && bgra == nullptr)) {
        DEVICES_FAIL("PNG pixels hold " + std::to_string(byteCount) + " bytes, " +
                           std::to_string(width) + " x " + std::to_string(height) + " needs " +
                           std::to_string(needed),
                       "PngEncoder");
    }

    // Scanlines: filter type 0, then RGBA.
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = bgra + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            raw.push_back(p[2]);
            raw.push_back(p[1]);
            raw.push_back(p[0]);
            raw.push_back(p[3]);
        }
    }

    // zlib: CMF 0x78 (deflate, 32K window), FLG 0x01 (no dictionary, check bits), then stored
    // blocks of at most 65535 bytes, then the Adler-32 of the uncompressed bytes.
    std::vector<uint8_t> z;
    // Each stored block costs 5 bytes of framing. The 16 covers the last block's framing, the 2
    // header bytes and the 4 checksum bytes.
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    z.push_back(0x78);
    z.push_back(0x01);
    std::size_t at = 0;
    // Runs at least once: an image of height 0 has no scanlines, but the deflate stream still
    // needs a final block, here of length 0.
    do {
        const std::size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + length == raw.size();
        // The lowest bit marks the final block and the two zero bits above it mean stored. 70000
        // bytes become a block of 65535 with 0 and one of 4465 with 1.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(length));
        z.push_back(static_cast<uint8_t>(length >> 8));
        // The length is repeated with its bits inverted, low byte first: 4465 is 0x1171 and gives
        // 71 11 8E EE.
        z.push_back(static_cast<uint8_t>(~length));
        z.push_back(static_cast<uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // zlib wants this checksum high byte first, unlike the block lengths above.
    putUint32(z, adler32(raw.data(), raw.size()));

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putUint32(header, static_cast<uint32_t>(width));
    putUint32(header, static_cast<uint32_t>(height));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // RGBA
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace Devices
