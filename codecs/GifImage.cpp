#include "codecs/GifImage.h"

#include "core/Exception.h"

#include "codecs/ImageReader.h"
#include "codecs/internal/CodecSupport.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <vector>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;

namespace {

const char* const kSource = "GifImage";

struct Reader {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
};

int onRead(GifFileType* gif, GifByteType* target, int count) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(count < 0 ? 0 : count), r->size - r->position);
    std::memcpy(target, r->data + r->position, n);
    r->position += n;
    return static_cast<int>(n);
}

// giflib's text for an error code; it has none for some codes.
std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

void closeGif(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// Walks the block structure without decoding: the screen size and the number of pictures, each
// checked against the budget before giflib allocates its raster.
struct Layout {
    int width = 0;
    int height = 0;
    int pictures = 0;
};

Layout scan(const ByteArray& bytes, const Core::String& name) {
    const uint8_t* d = bytes.ptr();
    const std::size_t size = bytes.size();
    if (size < 6 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) {
        Internal::fail("not a GIF file: bad signature", name, kSource);
    }
    auto truncated = [&]() {
        Internal::fail("truncated GIF file after " + Internal::grouped(size) + " bytes", name,
                       kSource);
    };
    auto skipSubBlocks = [&](std::size_t& at) {
        for (;;) {
            if (at >= size) {
                truncated();
            }
            const std::size_t length = d[at++];
            if (length == 0) {
                return;
            }
            at += length;
        }
    };
    if (size < 13) {
        truncated();
    }
    Layout layout;
    layout.width = d[6] | (d[7] << 8);
    layout.height = d[8] | (d[9] << 8);
    Internal::checkedFrameBytes(layout.width, layout.height, 4, "GIF", name);
    std::size_t at = 13;
    if ((d[10] & 0x80) != 0) {
        at += 3u << ((d[10] & 7) + 1);
    }
    uint64_t pixels = 0;
    for (;;) {
        if (at >= size) {
            truncated();
        }
        const uint8_t block = d[at++];
        if (block == 0x3B) {
            break;
        }
        if (block == 0x21) {
            ++at;  // the label
            skipSubBlocks(at);
        } else if (block == 0x2C) {
            if (at + 10 > size) {
                truncated();
            }
            const int w = d[at + 4] | (d[at + 5] << 8);
            const int h = d[at + 6] | (d[at + 7] << 8);
            const uint8_t flags = d[at + 8];
            at += 9;
            if ((flags & 0x80) != 0) {
                at += 3u << ((flags & 7) + 1);
            }
            ++at;  // LZW minimum code size
            skipSubBlocks(at);
            // giflib keeps every picture's raster: together they stay within the budget.
            pixels += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
            if (pixels > ImageReader::getPixelBudget()) {
                Internal::fail("GIF pictures of " + Internal::grouped(pixels) +
                                   " pixels together exceed the pixel budget",
                               name, kSource);
            }
            ++layout.pictures;
        } else {
            Internal::fail("corrupt GIF file: unknown block " + std::to_string(block) +
                               " at byte " + Internal::grouped(at - 1),
                           name, kSource);
        }
    }
    if (layout.pictures == 0) {
        Internal::fail("GIF file without a picture", name, kSource);
    }
    return layout;
}

}  // namespace

// Every picture as giflib decoded it, and the screen composed so far.
struct GifImage::Decoded {
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif{nullptr, closeGif};
    Reader reader{nullptr, 0, 0};
    std::vector<uint8_t> screen;  // RGBA of the logical screen after `composed` pictures
    std::vector<uint8_t> previous;
    int composed = 0;
};

GifImage::GifImage(const ByteArray& bytes,
                   const Drawing::ImageSourceData& source,
                   const Core::String& name)
    : DecodedImage(Drawing::ImageFormatGIF, source, bytes, name, false) {
    const Layout layout = scan(getSourceBytes(), name);
    FrameInfo info;
    info.size = Drawing::Size(layout.width, layout.height);
    info.space = Drawing::ColorSpace::getShared(Drawing::ColorSpaceTypeRGB);
    info.alpha = true;
    for (int i = 0; i < layout.pictures; ++i) {
        addFrame(info);
    }
}

GifImage::~GifImage() = default;

SmartPtr<Bitmap> GifImage::decodeFrame(int frame) {
    const Drawing::Size size = getFrameInfo().size;
    const std::size_t screenBytes =
        Internal::checkedFrameBytes(size.width, size.height, 4, "GIF", getName());
    if (pictures == nullptr || pictures->composed > frame) {
        // Composition only runs forward: a frame before the last composed one starts over.
        auto fresh = std::make_unique<Decoded>();
        if (pictures != nullptr && pictures->gif != nullptr) {
            fresh->gif = std::move(pictures->gif);
            fresh->reader = pictures->reader;
        } else {
            fresh->reader = Reader{getSourceBytes().ptr(), getSourceBytes().size(), 0};
            int error = 0;
            fresh->gif.reset(DGifOpen(&fresh->reader, onRead, &error));
            if (fresh->gif == nullptr) {
                Internal::fail("corrupt GIF file: " + gifError(error), getName(), kSource);
            }
            if (DGifSlurp(fresh->gif.get()) != GIF_OK) {
                Internal::fail("corrupt GIF file: " + gifError(fresh->gif->Error), getName(),
                               kSource);
            }
        }
        fresh->gif->UserData = &fresh->reader;
        fresh->screen.assign(screenBytes, 0);
        pictures = std::move(fresh);
    }
    GifFileType* gif = pictures->gif.get();
    if (frame >= gif->ImageCount) {
        Internal::fail("GIF picture " + std::to_string(frame + 1) + " is missing", getName(),
                       kSource);
    }
    std::vector<uint8_t>& screen = pictures->screen;
    while (pictures->composed <= frame) {
        const int index = pictures->composed;
        const SavedImage& picture = gif->SavedImages[index];
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, index, &control);
        if (index > 0) {
            // What the picture before asked to be done once it had been shown.
            const SavedImage& before = gif->SavedImages[index - 1];
            GraphicsControlBlock last{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            DGifSavedExtensionToGCB(gif, index - 1, &last);
            if (last.DisposalMode == DISPOSE_BACKGROUND) {
                const GifImageDesc& b = before.ImageDesc;
                for (int y = std::max(0, b.Top); y < std::min(size.height, b.Top + b.Height); ++y) {
                    for (int x = std::max(0, b.Left); x < std::min(size.width, b.Left + b.Width);
                         ++x) {
                        std::memset(&screen[(static_cast<std::size_t>(y) * size.width + x) * 4], 0,
                                    4);
                    }
                }
            } else if (last.DisposalMode == DISPOSE_PREVIOUS && !pictures->previous.empty()) {
                screen = pictures->previous;
            }
        }
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            pictures->previous = screen;
        }
        const GifImageDesc& desc = picture.ImageDesc;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y) {
            const int sy = desc.Top + y;
            if (sy < 0 || sy >= size.height || picture.RasterBits == nullptr) {
                continue;
            }
            for (int x = 0; x < desc.Width; ++x) {
                const int sx = desc.Left + x;
                const int value = picture.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                if (sx < 0 || sx >= size.width || value == control.TransparentColor) {
                    continue;
                }
                uint8_t* pixel = &screen[(static_cast<std::size_t>(sy) * size.width + sx) * 4];
                // Indices past the colour map are black.
                if (map != nullptr && value < map->ColorCount) {
                    pixel[0] = map->Colors[value].Red;
                    pixel[1] = map->Colors[value].Green;
                    pixel[2] = map->Colors[value].Blue;
                } else {
                    pixel[0] = pixel[1] = pixel[2] = 0;
                }
                pixel[3] = 255;
            }
        }
        ++pictures->composed;
    }
    return new Bitmap(size.width, size.height, 4, getFrameInfo().space,
                      ByteArray(screen.data(), screen.size()));
}

}  // namespace Codecs
