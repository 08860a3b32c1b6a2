// PngEncoder: writes 8-bit RGBA pixels as a PNG file in memory, with no library beyond the
// standard one. The image data is zlib-wrapped in stored (uncompressed) deflate blocks.
#ifndef DEVICES_PNGENCODER_H
#define DEVICES_PNGENCODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Devices {

/// Stateless PNG writing and the two checksums the format needs.
class PngEncoder {
public:
    /// A PNG of colour type 6 (RGBA, 8 bits per channel) from `bgra`, `width` x `height` pixels
    /// of 4 bytes blue, green, red, alpha (straight alpha), rows top to bottom, as images give
    /// them. Throws `Core::Exception` when the size is negative or `bgra` holds fewer bytes.
    static std::vector<uint8_t> encodeBGRA(const uint8_t* bgra,
                                           std::size_t byteCount,
                                           int width,
                                           int height);
    /// The CRC-32 of PNG chunks (polynomial 0xEDB88320), continuing from `crc` (0 to start).
    static uint32_t crc32(const uint8_t* bytes, std::size_t count, uint32_t crc = 0);
    /// The Adler-32 checksum of zlib streams, continuing from `adler` (1 to start).
    static uint32_t adler32(const uint8_t* bytes, std::size_t count, uint32_t adler = 1);
};

}  // namespace Devices

#endif  // DEVICES_PNGENCODER_H
