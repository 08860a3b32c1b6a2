// DecodedImage: the image of an encoded file (PNG, JPEG, TIFF, GIF), implementing every
// operation of Drawing::Image over pixels that are decoded lazily, once per frame.
#ifndef CODECS_DECODEDIMAGE_H
#define CODECS_DECODEDIMAGE_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/Size.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Codecs {

/// What a decoder learns about one frame from the file's headers, before any pixel is decoded.
struct FrameInfo {
    Drawing::Size size;
    /// Dots per inch; 72 where the file gives none.
    float horizontalResolution = 72;
    float verticalResolution = 72;
    /// The space of the decoded pixels: the shared RGB, CMYK, GrayScale or Monochrome space, or
    /// an `IndexedColorSpace` of the palette.
    Core::SmartPtr<Drawing::ColorSpace> space;
    /// The embedded ICC profile, when the file has one that fits the pixels; else null.
    Core::SmartPtr<Drawing::ICCColorSpace> profile;
    bool alpha = false;
    /// Bits per sample in the file (16-bit samples are decoded to 8).
    int sourceDepth = 8;
};

/// An image read from encoded bytes. Nothing is decoded until pixels are asked for; each frame
/// is decoded once and kept. Pixels follow the library's bitmap layouts: 8 bits per channel,
/// gray 255 is white, CMYK 255 is full ink, alpha 0 is transparent, and one-bit images are
/// Monochrome bitmaps whose set bits are dark (`getMinIsWhite()` is true), the form dithering
/// makes. Decoding errors throw `Core::Exception` naming the format, the reason and the image.
/// Threads may draw one image at once; selecting different frames from several threads is not
/// supported.
class DecodedImage : public Drawing::Image {
public:
    ~DecodedImage() override;

    /// The number of frames (pages of a TIFF, images of a GIF); 1 for PNG and JPEG.
    int getFrameCount() override;
    /// Blue, green, red, alpha per pixel of the current frame; colour multiplied by alpha when
    /// `premultiplied` (the form Cairo and most compositors keep).
    Core::ByteArray getBGRAImage(bool premultiplied) override;
    /// `getBGRAImage(false)`.
    Core::ByteArray getBGRAImage() override;
    /// The current frame's colour bytes without alpha, in the bitmap layout of its space.
    Core::ByteArray getColorBitmap() override;
    /// One alpha byte per pixel; all 255 when the frame has no alpha.
    Core::ByteArray getAlphaBitmap() override;
    Drawing::Size getSize() override;
    float getHorizontalResolution() override;
    float getVerticalResolution() override;
    /// Bits per channel of `getColorBitmap()`: 1 for Monochrome, 8 otherwise.
    int getColorDepth() override;
    /// The embedded ICC profile when it is used (see `ReadOptions`), else the space of
    /// the decoded pixels.
    Core::SmartPtr<Drawing::ColorSpace> getColorSpace() override;
    /// True for Monochrome frames (a clear bit is white), false otherwise (gray 0 is black).
    bool getMinIsWhite() override;
    bool hasAlpha() override;
    /// True: alpha 0 is transparent.
    bool getAlphaMinIsTransparent() override;

    /// The decoded pixels of the current frame, alpha interleaved, in the device space of
    /// `FrameInfo::space` (the profile aside, so that the library's conversions accept it).
    /// Decoded on first use and shared afterwards: do not change it.
    Core::SmartPtr<Drawing::Bitmap> getFrameBitmap();
    /// The embedded ICC profile of the current frame, used or not; null when there is none.
    Core::SmartPtr<Drawing::ICCColorSpace> getEmbeddedProfile();
    /// What the headers say about the current frame.
    const FrameInfo& getFrameInfo() const;
    /// The frame that pixel operations read, 0 unless an `ImageFrameScope` selected another.
    int getCurrentFrame() const { return currentFrame.load(); }
    /// The encoded file exactly as it was read, for devices that embed it unchanged (JPEG).
    const Core::ByteArray& getSourceBytes() const { return encoded; }
    /// The file name or the name given when reading; may be empty.
    const Core::String& getName() const { return name; }

protected:
    DecodedImage(Drawing::ImageFormat imageFormat,
                 const Drawing::ImageSourceData& imageSource,
                 const Core::ByteArray& encodedBytes,
                 const Core::String& imageName,
                 bool useProfile);

    /// Registers a frame; decoders call it from their constructors, in frame order.
    void addFrame(const FrameInfo& info);
    /// Decodes frame `frame` into a bitmap of `FrameInfo::space`, alpha interleaved.
    virtual Core::SmartPtr<Drawing::Bitmap> decodeFrame(int frame) = 0;

    /// Selects frame `frame`; one outside the frames throws `IndexOutOfBoundsException`.
    void setCurrentFrame(int frame) override;
    /// Back to frame 0.
    void resetCurrentFrame() override;

private:
    Core::ByteArray encoded;
    Core::String name;
    bool useEmbeddedProfile;
    std::vector<FrameInfo> frames;
    std::vector<Core::SmartPtr<Drawing::Bitmap>> decoded;
    // Images are drawn from several threads at once: the first to ask decodes, the others
    // wait for its bitmap.
    std::mutex decodeLock;
    std::atomic<int> currentFrame;
};

}  // namespace Codecs

#endif  // CODECS_DECODEDIMAGE_H
