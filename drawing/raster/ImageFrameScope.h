// ImageFrameScope: selects one frame of a multi-frame image for as long as the scope lives.
#ifndef DRAWING_IMAGEFRAMESCOPE_H
#define DRAWING_IMAGEFRAMESCOPE_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/raster/Image.h"

namespace Drawing {

/// Held on the stack: the constructor selects the frame, the destructor undoes the selection,
/// also when an exception passes.
class DRAWING_API ImageFrameScope {
public:
    /// Keeps `frameImage` and selects `frame`; a null image throws `NullPointerException`.
    ImageFrameScope(const Core::SmartPtr<Image>& frameImage, int frame);
    /// Resets the image's current frame.
    ~ImageFrameScope();

    ImageFrameScope(const ImageFrameScope&) = delete;
    ImageFrameScope& operator=(const ImageFrameScope&) = delete;

private:
    Core::SmartPtr<Image> image;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGEFRAMESCOPE_H
