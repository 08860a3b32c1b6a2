// ImageFrameScope: frame selection bracketed by a scope.
#include "drawing/raster/ImageFrameScope.h"

namespace Drawing {

ImageFrameScope::ImageFrameScope(const Core::SmartPtr<Image>& frameImage, int frame)
    : image(frameImage) {
    image->setCurrentFrame(frame);
}

ImageFrameScope::~ImageFrameScope() {
    image.get()->resetCurrentFrame();
}

}  // namespace Drawing
