// Bitmaps to and from NumPy arrays, images in memory and from files, the pixel conversions and
// the image filter. Conversions run without the interpreter lock, so threads convert at once.
#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageCache.h"
#include "drawing/raster/ImageFormat.h"
#include "drawing/raster/ImageFrameScope.h"
#include "drawing/raster/ImageResamplingMethod.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ColorManagement.h"
#include "drawing/render/ImageFilter.h"

#include "Bindings.h"

#ifdef DRAWINGM_PYTHON_HAVE_CODECS
#include "codecs/DecodedImage.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"
#endif

#include <cstring>
#include <limits>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

SmartPtr<ColorSpace> spaceFor(py::object space, int channels) {
    if (!space.is_none()) {
        if (py::isinstance<ColorSpace>(space)) {
            return space.cast<SmartPtr<ColorSpace>>();
        }
        if (!py::isinstance<ColorSpaceType>(space)) {
            throw py::type_error("space is a ColorSpace or a ColorSpaceType, not " +
                                 py::str(py::type::of(space).attr("__name__")).cast<std::string>());
        }
        return ColorSpace::getShared(space.cast<ColorSpaceType>());
    }
    // Without a space the channel count decides, as image files do: gray, gray with alpha, RGB,
    // RGB with alpha.
    switch (channels) {
        case 1:
        case 2: return ColorSpace::getShared(ColorSpaceTypeGrayScale);
        case 3:
        case 4: return ColorSpace::getShared(ColorSpaceTypeRGB);
        default:
            throw py::value_error("an array of " + std::to_string(channels) +
                                  " channels needs its colour space (5 channels: CMYK with alpha)");
    }
}

// One pass over the rows: the bitmap owns its bytes, so a NumPy array is copied once, row by
// row, which also takes arrays whose rows are padded or cut from a larger one.
SmartPtr<Bitmap> bitmapFromArray(const py::array& array, py::object space) {
    if (!py::isinstance<py::array_t<uint8_t>>(array) || array.dtype().kind() != 'u' ||
        array.itemsize() != 1) {
        throw py::type_error("pixels are a uint8 array, not " +
                             py::str(array.dtype()).cast<std::string>());
    }
    if (array.ndim() != 2 && array.ndim() != 3) {
        throw py::value_error(
            "pixels are an array of shape (height, width) or (height, width, "
            "channels), not " +
            std::to_string(array.ndim()) + " dimensions");
    }
    const py::ssize_t height = array.shape(0);
    const py::ssize_t width = array.shape(1);
    const py::ssize_t channels = array.ndim() == 3 ? array.shape(2) : 1;
    if (height < 1 || width < 1 || channels < 1 || channels > 5) {
        throw py::value_error("an image has at least one row, one column and 1 to 5 channels");
    }
    if (height > std::numeric_limits<int>::max() / width / channels) {
        throw py::value_error("the array holds more pixels than a bitmap addresses");
    }
    const py::ssize_t pixelStride = array.ndim() == 3 ? array.strides(1) : array.strides(1);
    const py::ssize_t channelStride = array.ndim() == 3 ? array.strides(2) : 1;
    if (channelStride != 1 || pixelStride != channels || array.strides(0) < width * channels) {
        throw py::value_error(
            "pixels must lie channel after channel and pixel after pixel in "
            "each row (pass numpy.ascontiguousarray(a))");
    }
    SmartPtr<ColorSpace> cs = spaceFor(std::move(space), static_cast<int>(channels));
    if (cs.isNull()) {
        throw py::value_error("no shared colour space of that type");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width * channels);
    Core::ByteArray bytes = Core::ByteArray::uninitialized(rowBytes * height);
    const auto* source = static_cast<const uint8_t*>(array.data());
    const py::ssize_t rowStride = array.strides(0);
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t y = 0; y < height; ++y) {
            std::memcpy(bytes.ptr() + rowBytes * y, source + rowStride * y, rowBytes);
        }
    }
    return SmartPtr<Bitmap>(new Bitmap(static_cast<int>(width), static_cast<int>(height),
                                       static_cast<int>(channels), cs, std::move(bytes)));
}

py::array bitmapView(const py::object& self) {
    const Bitmap& bitmap = self.cast<const Bitmap&>();
    const Size size = bitmap.getSize();
    const std::size_t bytes = bitmap.getBuffer().getByteCount();
    if (size.width == 0 || size.height == 0 || bytes == 0) {
        return py::array_t<uint8_t>(std::vector<py::ssize_t>{size.height, size.width, 0});
    }
    const py::ssize_t channels = bitmap.getChannelCount();
    const py::ssize_t rowBytes = static_cast<py::ssize_t>(bytes) / size.height;
    py::array view;
    const void* data = bitmap.getBuffer().getPtr(0);
    if (rowBytes == size.width * channels) {
        view = py::array(py::dtype::of<uint8_t>(),
                         {py::ssize_t(size.height), py::ssize_t(size.width), channels},
                         {rowBytes, channels, py::ssize_t(1)}, data, self);
    } else {
        // Packed rows (one bit a pixel): each row as its bytes.
        view = py::array(py::dtype::of<uint8_t>(), {py::ssize_t(size.height), rowBytes},
                         {rowBytes, py::ssize_t(1)}, data, self);
    }
    // Bitmaps are shared (a conversion may hand back its source), so the view is read-only.
    py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return view;
}

template <class F>
SmartPtr<Bitmap> convert(const SmartPtr<Bitmap>& source, F conversion) {
    if (source.isNull()) {
        throw py::type_error("a Bitmap is required, not None");
    }
    py::gil_scoped_release unlocked;
    return conversion(source);
}

void bindEnums(py::module_& m) {
    py::enum_<ImageFormat>(m, "ImageFormat")
        .value("UNKNOWN", ImageFormatUnknown)
        .value("TIFF", ImageFormatTIFF)
        .value("PNG", ImageFormatPNG)
        .value("JPEG", ImageFormatJPEG)
        .value("GIF", ImageFormatGIF)
        .value("BMP", ImageFormatBMP)
        .value("RAW", ImageFormatRAW)
        .value("PDF", ImageFormatPDF);
    py::enum_<DitheringAlgorithm>(m, "Dithering")
        .value("THRESHOLD", DitheringThreshold)
        .value("FLOYD_STEINBERG", DitheringFloydSteinberg);
    py::enum_<ImageResamplingMethod>(m, "Resampling")
        .value("NEAREST", ResamplingNearestNeighbor)
        .value("BSPLINE", ResamplingBSpline);
}

void bindBitmap(py::module_& m) {
    py::class_<Bitmap, SmartPtr<Bitmap>>(
        m, "Bitmap",
        "Pixels in a colour space: interleaved 8-bit channels, or packed bits for monochrome. "
        "numpy.asarray(bitmap) and memoryview(bitmap) are read-only views of them, without a "
        "copy.",
        py::buffer_protocol())
        .def_buffer([](const Bitmap& bitmap) {
            // The same shape as to_array(): (height, width, channels), or the packed rows.
            const Size size = bitmap.getSize();
            const std::size_t bytes = bitmap.getBuffer().getByteCount();
            const py::ssize_t rows = size.height;
            const py::ssize_t rowBytes = rows > 0 ? static_cast<py::ssize_t>(bytes) / rows : 0;
            const py::ssize_t channels = bitmap.getChannelCount();
            void* data = bytes > 0 ? const_cast<uint8_t*>(bitmap.getBuffer().getPtr(0)) : nullptr;
            const std::string format = py::format_descriptor<uint8_t>::format();
            if (size.width > 0 && rowBytes == size.width * channels) {
                return py::buffer_info(data, 1, format, 3,
                                       {rows, py::ssize_t(size.width), channels},
                                       {rowBytes, channels, py::ssize_t(1)}, true);
            }
            return py::buffer_info(data, 1, format, 2, {rows, rowBytes}, {rowBytes, py::ssize_t(1)},
                                   true);
        })
        .def(py::init(&bitmapFromArray), py::arg("pixels"), py::arg("space") = py::none(),
             "From a uint8 array (height, width[, channels]); the space defaults by channels: "
             "1 gray, 2 gray+alpha, 3 RGB, 4 RGB+alpha. The pixels are copied once.")
        .def_property_readonly("width", [](const Bitmap& b) { return b.getSize().width; })
        .def_property_readonly("height", [](const Bitmap& b) { return b.getSize().height; })
        .def_property_readonly("channels", &Bitmap::getChannelCount)
        .def_property_readonly("color_space", &Bitmap::getColorSpace)
        .def("to_array", &bitmapView, "A read-only NumPy view of the pixels; no copy.")
        .def(
            "__array__",
            [](const py::object& self, py::object dtype) {
                py::array view = bitmapView(self);
                return dtype.is_none() ? view : view.attr("astype")(dtype).cast<py::array>();
            },
            py::arg("dtype") = py::none())
        .def("to_rgb",
             [](const SmartPtr<Bitmap>& b) {
                 return convert(b, [](const SmartPtr<Bitmap>& s) {
                     return BitmapConversionAlgorithms::convertToRGB(s, false);
                 });
             })
        .def("to_cmyk",
             [](const SmartPtr<Bitmap>& b) {
                 return convert(b, &BitmapConversionAlgorithms::convertToCMYK);
             })
        .def("to_gray",
             [](const SmartPtr<Bitmap>& b) {
                 return convert(b, [](const SmartPtr<Bitmap>& s) {
                     return BitmapConversionAlgorithms::convertToGrayscale(s, BPPDepth8);
                 });
             })
        .def(
            "to_monochrome",
            [](const SmartPtr<Bitmap>& b, DitheringAlgorithm algorithm) {
                return convert(b, [algorithm](const SmartPtr<Bitmap>& s) {
                    return BitmapConversionAlgorithms::convertToMonochrome(s, algorithm);
                });
            },
            py::arg("dithering") = DitheringFloydSteinberg,
            "One bit a pixel, a set bit dark; rows packed most significant bit first.")
        .def(
            "resample",
            [](const SmartPtr<Bitmap>& b, int width, int height, ImageResamplingMethod method) {
                checkedRange(width, 1, 1 << 20, "width");
                checkedRange(height, 1, 1 << 20, "height");
                return convert(b, [=](const SmartPtr<Bitmap>& s) {
                    return BitmapConversionAlgorithms::resample(s, width, height, method);
                });
            },
            py::arg("width"), py::arg("height"), py::arg("method") = ResamplingBSpline);
}

void bindImage(py::module_& m) {
    py::class_<Image, SmartPtr<Image>>(
        m, "Image", "A picture to draw: pixels in memory, or a file read by the codecs.")
        .def_property_readonly("width", [](Image& i) { return i.getSize().width; })
        .def_property_readonly("height", [](Image& i) { return i.getSize().height; })
        .def_property_readonly("frame_count", &Image::getFrameCount)
        .def_property_readonly("color_space", &Image::getColorSpace)
        .def_property_readonly("has_alpha", &Image::hasAlpha)
        .def_property_readonly("format", [](const Image& i) { return i.getFormat(); })
        .def_property_readonly("hash_key", &Image::getHashKey)
        .def_property_readonly(
            "resolution",
            [](Image& i) {
                return py::make_tuple(i.getHorizontalResolution(), i.getVerticalResolution());
            },
            "Pixels per inch, horizontally and vertically.")
        .def(
            "bitmap",
            [](const SmartPtr<Image>& image, int frame) {
                checkedRange(frame, 0, image->getFrameCount() - 1, "frame");
                py::gil_scoped_release unlocked;
                ImageFrameScope selected(image, frame);
                return image->getBitmap(frame);
            },
            py::arg("frame") = 0, "The pixels of a frame, decoded if need be.");

    py::class_<RAWImage, Image, SmartPtr<RAWImage>>(m, "RawImage", "An image over a Bitmap.")
        .def(py::init([](const SmartPtr<Bitmap>& bitmap, float dpi, bool min_is_white) {
                 if (bitmap.isNull()) {
                     throw py::type_error("a RawImage needs a Bitmap, not None");
                 }
                 if (!(dpi > 0 && dpi < 1e6)) {
                     throw py::value_error("an image resolution is above 0 pixels per inch");
                 }
                 return SmartPtr<RAWImage>(new RAWImage(bitmap, min_is_white, true, dpi, dpi));
             }),
             py::arg("bitmap"), py::arg("dpi") = 72.0f, py::arg("min_is_white") = true);

    m.def(
        "image_from_array",
        [](const py::array& pixels, py::object space, float dpi) {
            SmartPtr<Bitmap> bitmap = bitmapFromArray(pixels, std::move(space));
            if (!(dpi > 0 && dpi < 1e6)) {
                throw py::value_error("an image resolution is above 0 pixels per inch");
            }
            return SmartPtr<Image>(new RAWImage(bitmap, true, true, dpi, dpi));
        },
        py::arg("pixels"), py::arg("space") = py::none(), py::arg("dpi") = 72.0f,
        "An image of a uint8 array (height, width[, channels]); see Bitmap for the spaces.");
}

#ifdef DRAWINGM_PYTHON_HAVE_CODECS
void bindCodecs(py::module_& m) {
    m.def(
        "open_image",
        [](const py::object& path, bool use_embedded_profile) {
            Codecs::ReadOptions options;
            options.useEmbeddedProfile = use_embedded_profile;
            const Core::String file(fsPath(path));
            py::gil_scoped_release unlocked;
            return SmartPtr<Image>(Codecs::ImageReader::open(file, options));
        },
        py::arg("path"), py::arg("use_embedded_profile") = true,
        "A PNG, JPEG, TIFF or GIF file; only its headers are read until it is drawn.");
    m.def(
        "read_image",
        [](const Core::ByteArray& data, const Core::String& name) {
            py::gil_scoped_release unlocked;
            return SmartPtr<Image>(Codecs::ImageReader::read(data, name));
        },
        py::arg("data"), py::arg("name") = Core::String(), "An image file held in bytes.");
    m.def(
        "save_bitmap",
        [](const SmartPtr<Bitmap>& bitmap, const py::object& path, float dpi) {
            if (bitmap.isNull()) {
                throw py::type_error("save_bitmap needs a Bitmap, not None");
            }
            Codecs::EncodeOptions options;
            options.resolution = dpi;
            const Core::String file(fsPath(path));
            py::gil_scoped_release unlocked;
            Codecs::ImageWriter::save(*bitmap, file, options);
        },
        py::arg("bitmap"), py::arg("path"), py::arg("dpi") = 0.0f,
        "Writes PNG, JPEG or TIFF, by the file's extension.");
}
#endif

void bindFilter(py::module_& m) {
    py::class_<ImageFilter> filter(
        m, "ImageFilter",
        "What a render context does to colours and images: a conversion and a resolution.");
    py::enum_<ImageFilter::Type>(filter, "Type")
        .value("GRAY", ImageFilter::ConvertToGrayscale)
        .value("RGB", ImageFilter::ConvertToRGB)
        .value("CMYK", ImageFilter::ConvertToCMYK)
        .value("NONE", ImageFilter::NoConversion);
    filter
        .def(py::init([](ImageFilter::Type type, float resolution,
                         const SmartPtr<ColorManagement>& color_management) {
                 ImageFilter f(type);
                 f.setColorManagement(color_management);
                 if (resolution != -1) {
                     if (!(resolution > 0 && resolution <= 2400)) {
                         throw py::value_error(
                             "a resampling resolution is above 0 and at most "
                             "2,400 dpi (-1 for none)");
                     }
                     f.resolution = resolution;
                 }
                 return f;
             }),
             py::arg("type") = ImageFilter::NoConversion, py::arg("resolution") = -1.0f,
             py::arg("color_management") = nullptr,
             "A conversion (the intent of the job), a resampling resolution (-1: none) and a "
             "ColorManager that converts in its place when given.")
        .def_property(
            "color_management", [](const ImageFilter& f) { return f.getColorManagement(); },
            [](ImageFilter& f, const SmartPtr<ColorManagement>& management) {
                f.setColorManagement(management);
            })
        .def_static(
            "parse",
            [](const Core::String& text) {
                // Strict: a piece that is not exactly a conversion or resample(dpi) is a typing
                // error the caller wants to hear about, not a filter that silently does less.
                try {
                    return ImageFilter::parseStrict(text);
                } catch (const Core::Exception& e) {
                    throw py::value_error(e.what());
                }
            },
            py::arg("text"), "From a text such as \"convert-to-cmyk();resample(150)\".")
        .def_property_readonly("type", &ImageFilter::getType)
        .def_readonly("resolution", &ImageFilter::resolution)
        .def("is_default", &ImageFilter::isDefault)
        .def(
            "convert_image",
            [](const ImageFilter& f, const SmartPtr<Image>& image) {
                if (image.isNull()) {
                    throw py::type_error("convert_image needs an Image, not None");
                }
                py::gil_scoped_release unlocked;
                return f.convertImage(image);
            },
            py::arg("image"), "The image converted and resampled as this filter says.")
        .def("__str__", [](const ImageFilter& f) { return f.toString(); });
}

}  // namespace

/// A (height, width, 4) uint8 array of `bytes`.
py::array_t<std::uint8_t> pixelArray(const Core::ByteArray& bytes, int width, int height) {
    py::array_t<std::uint8_t> pixels({height, width, 4});
    std::memcpy(pixels.mutable_data(), bytes.ptr(), bytes.size());
    return pixels;
}

void bindImageCache(py::module_& m) {
    py::class_<ImageCache>(
        m, "ImageCache",
        "4-byte pixels scaled once to the size they are drawn at (B-spline), one size per key: "
        "for a device of your own that draws the same image many times.")
        .def(py::init<>())
        .def(
            "store",
            [](ImageCache& cache, const Core::String& key,
               const py::array_t<std::uint8_t, py::array::c_style>& pixels, int width, int height) {
                if (pixels.ndim() != 3 || pixels.shape(2) != 4) {
                    throw py::value_error("store takes a uint8 array of shape (height, width, 4)");
                }
                if (width <= 0 || height <= 0) {
                    throw py::value_error("a scaled size is at least 1 x 1");
                }
                const int sourceHeight =
                    checkedRange(static_cast<int>(pixels.shape(0)), 1, 1 << 16, "the image height");
                const int sourceWidth =
                    checkedRange(static_cast<int>(pixels.shape(1)), 1, 1 << 16, "the image width");
                const Core::ByteArray source(pixels.data(),
                                             static_cast<std::size_t>(pixels.size()));
                return pixelArray(
                    cache.storeBGRA(key, sourceWidth, sourceHeight, width, height, source), width,
                    height);
            },
            py::arg("key"), py::arg("pixels"), py::arg("width"), py::arg("height"),
            "Scales the pixels to width x height, keeps the result under `key` (replacing "
            "that key's other size) and returns it.")
        .def(
            "get",
            [](const ImageCache& cache, const Core::String& key, int width,
               int height) -> py::object {
                Core::ByteArray bytes;
                if (!cache.getBGRA(key, width, height, bytes)) {
                    return py::none();
                }
                return pixelArray(bytes, width, height);
            },
            py::arg("key"), py::arg("width"), py::arg("height"),
            "The pixels kept under `key` at exactly that size, or None.");
}

void bindImages(py::module_& m) {
    bindImageCache(m);
    bindEnums(m);
    bindBitmap(m);
    bindImage(m);
#ifdef DRAWINGM_PYTHON_HAVE_CODECS
    bindCodecs(m);
#endif
    bindFilter(m);
}

}  // namespace DrawingPython
