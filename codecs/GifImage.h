// GifImage: a GIF file as an image of one frame per picture, decoded with giflib and composed
// on the logical screen as a viewer shows them.
#ifndef CODECS_GIFIMAGE_H
#define CODECS_GIFIMAGE_H

#include "codecs/DecodedImage.h"

#include <memory>

namespace Codecs {

/// Every frame is an RGB bitmap with alpha of the logical screen's size: the pictures before it
/// drawn and disposed of as their control extensions say (none or leave, back to transparent,
/// back to the previous screen), then its own picture, with its transparent index as alpha 0.
/// The frames are counted from the file's blocks at once; their pixels are decoded together,
/// once, when the first frame is asked for.
class GifImage : public DecodedImage {
public:
    /// Reads the screen and every block header of `bytes`; throws `Core::Exception` for a bad
    /// signature, a truncated or corrupt block structure, a file without pictures, or pictures
    /// outside the pixel budget.
    GifImage(const Core::ByteArray& bytes,
             const Drawing::ImageSourceData& source,
             const Core::String& name);
    ~GifImage() override;

protected:
    Core::SmartPtr<Drawing::Bitmap> decodeFrame(int frame) override;

private:
    struct Decoded;
    std::unique_ptr<Decoded> pictures;
};

}  // namespace Codecs

#endif  // CODECS_GIFIMAGE_H
