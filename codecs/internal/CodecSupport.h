// CodecSupport: what the decoders and encoders share: error reporting, the pixel budget check,
// the shared colour spaces and small byte helpers. Not installed.
#ifndef CODECS_CODECSUPPORT_H
#define CODECS_CODECSUPPORT_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Codecs {
namespace Internal {

/// Throws `Core::Exception` with "<what>" followed by " (<name>)" when a name is known.
[[noreturn]] void fail(const std::string& what, const Core::String& name, const char* source);

/// `count` with thousands separators, as error messages show byte counts: 1,204.
std::string grouped(std::uint64_t count);

/// The byte count of a frame of `width` x `height` pixels of `channels` bytes (or one bit per
/// pixel when `channels` is 0), once the size is positive, within the pixel budget and
/// addressable; otherwise throws naming the format and the image. Called before any pixel
/// buffer is allocated.
std::size_t checkedFrameBytes(std::int64_t width,
                              std::int64_t height,
                              int channels,
                              const char* format,
                              const Core::String& name);

/// An ICC space over `bytes` when they look like a profile (a full header) whose data colour
/// space has `channels` components (1 gray, 3 RGB, 4 CMYK); null otherwise, so that a profile
/// that does not describe the pixels is never reported as their colour space.
Core::SmartPtr<Drawing::ICCColorSpace> fittingProfile(const std::uint8_t* bytes,
                                                      std::size_t count,
                                                      int channels);

/// For a bitmap in an ICC space: the device model its profile describes (GrayScale, RGB or
/// CMYK), with the profile's bytes in `profile`; `ColorSpaceTypeNone` for a profile of another
/// model or without a header. Any other space is its own model, and `profile` stays empty.
Drawing::ColorSpaceType pixelModel(const Drawing::Bitmap& bitmap, Core::ByteArray& profile);

/// The bytes of one row of `bitmap` (one bit per pixel for Monochrome) once it has a colour
/// space, pixels, and bytes for all its rows; otherwise throws "cannot write <format>: ...".
std::size_t encodableRowBytes(const Drawing::Bitmap& bitmap,
                              const char* format,
                              const char* source);

/// Reads the 32-bit big-endian word at `p`.
inline std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

/// Bytes of one monochrome row, as the library packs them.
inline std::size_t monochromeRowBytes(int width) {
    return (static_cast<std::size_t>(width) + 7) / 8;
}

}  // namespace Internal
}  // namespace Codecs

#endif  // CODECS_CODECSUPPORT_H
