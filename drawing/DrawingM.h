// DrawingM: one include for every public header of the library.
#ifndef DRAWING_DRAWINGM_H
#define DRAWING_DRAWINGM_H

#include "drawing/Version.h"

// geometry
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/RectF.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/geometry/XPointF.h"

// color
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/color/SpotColorMap.h"
#include "drawing/color/SpotColorMapper.h"

// paint
#include "drawing/paint/Brush.h"
#include "drawing/paint/BrushType.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/StopPoint.h"
#include "drawing/paint/Stroke.h"

// path
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/path/PathCommandType.h"
#include "drawing/path/PathService.h"
#include "drawing/path/PathServices.h"
#include "drawing/path/Util.h"

// raster
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapBuffer.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ConvertedImage.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageCache.h"
#include "drawing/raster/ImageFormat.h"
#include "drawing/raster/ImageFrameScope.h"
#include "drawing/raster/ImageResamplingMethod.h"
#include "drawing/raster/ImageSourceData.h"
#include "drawing/raster/PremultipliedAlphaImage.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/raster/Size.h"

// text
#include "drawing/text/Font.h"
#include "drawing/text/FontBytesInfo.h"

// document
#include "drawing/document/BookmarkNode.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/document/Resource.h"
#include "drawing/document/ResourceManager.h"

// render
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/FilterRenderContextScope.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageConversionCache.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/InstructionPool.h"
#include "drawing/render/ManualRenderContextScope.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"
#include "drawing/render/StaticContentDigest.h"
#include "drawing/render/StaticDigest.h"
#include "drawing/render/StaticLayerCache.h"
#include "drawing/render/TraceOutputContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/render/VDPFlag.h"

#endif  // DRAWING_DRAWINGM_H
