// Image: the abstract raster image that brushes, render contexts and devices pass around, with
// recognition of encoded formats by their leading bytes. Decoders in other libraries implement it.
#ifndef DRAWING_IMAGE_H
#define DRAWING_IMAGE_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/ImageFormat.h"
#include "drawing/raster/ImageSourceData.h"
#include "drawing/raster/Size.h"

namespace Drawing {

class Bitmap;
class ImageFrameScope;

/// An image: pixel size, colour space, optional alpha and its bytes in several layouts.
class DRAWING_API Image : public Core::Object {
public:
    ~Image() override;

    // Slot order is part of the interface that devices implement; do not reorder.

    /// The source's hash key.
    virtual Core::String getHashKey();
    virtual int getFrameCount() = 0;
    /// Not available on this class: throws `UnreacheableCodeException` ("Image").
    virtual Core::ByteArray getBGRAImage(bool flag);
    /// Width x height pixels of 4 bytes blue, green, red, alpha, rows top to bottom.
    virtual Core::ByteArray getBGRAImage() = 0;
    /// The colour bytes without alpha, laid out as a bitmap of the image's colour space.
    virtual Core::ByteArray getColorBitmap() = 0;
    /// One alpha byte per pixel, row after row.
    virtual Core::ByteArray getAlphaBitmap() = 0;
    /// `getSize()`.
    virtual Size getAlphaSize();
    /// 8.
    virtual int getAlphaDepth();
    virtual Size getSize() = 0;
    virtual float getHorizontalResolution() = 0;
    virtual float getVerticalResolution() = 0;
    /// Bits per colour channel.
    virtual int getColorDepth() = 0;
    virtual Core::SmartPtr<ColorSpace> getColorSpace() = 0;
    /// For one-channel images, whether the value 0 means white.
    virtual bool getMinIsWhite() = 0;
    virtual bool hasAlpha() = 0;
    /// Whether alpha 0 means transparent.
    virtual bool getAlphaMinIsTransparent() = 0;

protected:
    /// Selects a frame of a multi-frame image; does nothing here.
    virtual void setCurrentFrame(int frame);
    /// Undoes `setCurrentFrame`; does nothing here.
    virtual void resetCurrentFrame();

public:
    /// The format tag given at construction.
    ImageFormat getFormat() const { return format; }
    /// The source's bytes (`ImageSourceData::getBytes`, within the limit of `FileKindImage`).
    Core::ByteArray getBytes() const;
    /// A bitmap of the current frame (`frame` is not consulted): the colour bytes, each pixel
    /// followed by its alpha byte when `hasAlpha()`. Throws `NullPointerException` without a
    /// colour space and message 1001 when the colour bytes are too short.
    Core::SmartPtr<Bitmap> getBitmap(int frame);

    /// The format recognised from the first `length` bytes; `ImageFormatUnknown` when none
    /// matches. `bytes` may be null only with `length` 0.
    static ImageFormat getFormat(const unsigned char* bytes, unsigned int length);
    /// The format of the file at `path`, from its first 1028 bytes at most. A file that cannot
    /// be opened throws the core runtime's `Exception` naming the path.
    static ImageFormat getFileFormat(const Core::String& path);

protected:
    Image(ImageFormat imageFormat, const ImageSourceData& imageSource);
    Image(const Image& other);
    Image& operator=(const Image& other);

private:
    friend class ImageFrameScope;

    ImageFormat format;
    ImageSourceData source;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGE_H
