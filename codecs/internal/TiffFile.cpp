/*
 * Lets libtiff read and write memory through client callbacks that share one Stream. The
 * constructors fill the Stream before opening, because libtiff already calls back during the open.
 * Reading uses the caller's bytes in place, so they must outlive the TiffFile, while writing grows
 * the output vector. The first error text waits in the Stream until fail throws it. A written file
 * is complete only after finish, since closing can still write.
 */
#include "codecs/internal/TiffFile.h"

#include "codecs/ImageReader.h"
#include "codecs/internal/CodecSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Codecs {
namespace Internal {

namespace {

using Stream = TiffFile::Stream;

Stream& streamOf(thandle_t handle) {
    return *static_cast<Stream*>(handle);
}

tmsize_t onRead(thandle_t handle, void* target, tmsize_t count) {
    Stream& s = streamOf(handle);
    // The position may lie past the end after a seek; the test keeps the unsigned subtraction from
    // wrapping, and the read then returns 0 bytes.
    const std::size_t left = s.position < s.size ? s.size - s.position : 0;
    const std::size_t n = count < 0 ? 0 : std::min(static_cast<std::size_t>(count), left);
    const std::uint8_t* from = s.writing ? s.output.data() : s.input;
    if (n > 0) {
        std::memcpy(target, from + s.position, n);
    }
    s.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t onWrite(thandle_t handle, void* source, tmsize_t count) {
    Stream& s = streamOf(handle);
    if (!s.writing || count < 0) {
        return 0;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    // Writing past the end fills the gap with zeros, while writing inside the file overwrites it
    // without shortening it.
    if (s.output.size() < s.position + n) {
        s.output.resize(s.position + n);
    }
    std::memcpy(s.output.data() + s.position, source, n);
    s.position += n;
    s.size = s.output.size();
    return count;
}

toff_t onSeek(thandle_t handle, toff_t offset, int whence) {
    Stream& s = streamOf(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = s.position;
    } else if (whence == SEEK_END) {
        base = s.size;
    }
    // A negative relative offset arrives as a large unsigned value and works by wrapping: from
    // 100, an offset of 2^64 - 20 gives 80.
    const uint64_t target = base + offset;
    // Reads past the end find nothing; writes there grow the file.
    s.position = static_cast<std::size_t>(target);
    return target;
}

int onClose(thandle_t) {
    return 0;
}

toff_t onSize(thandle_t handle) {
    return streamOf(handle).size;
}

int onMap(thandle_t handle, void** base, toff_t* size) {
    Stream& s = streamOf(handle);
    // Output cannot be mapped, because a resize may move the vector; returning 0 makes libtiff use
    // the read callback.
    if (s.writing) {
        return 0;
    }
    *base = const_cast<std::uint8_t*>(s.input);
    *size = s.size;
    return 1;
}

void onUnmap(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    Stream& s = *static_cast<Stream*>(user);
    // Later errors are often consequences of the first, so they are dropped. Returning 1 keeps
    // libtiff from also calling its global handler.
    if (s.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        s.error = std::string(module != nullptr ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* openWith(Stream& stream, const Core::String& name, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &stream);
    // No single allocation beyond what the pixel budget allows for 16-bit RGBA.
    const uint64_t budget = ImageReader::getPixelBudget();
    // Four samples of two bytes make 8 bytes per pixel, plus 65536 bytes of slack: a budget of
    // 1,000,000 pixels allows 8,065,536 bytes.
    const uint64_t limit = budget > (uint64_t(1) << 40) ? (uint64_t(1) << 40) : budget * 8 + 65536;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limit));
    TIFF* tiff = TIFFClientOpenExt(name.toUTF8().c_str(), mode, &stream, onRead, onWrite, onSeek,
                                   onClose, onSize, onMap, onUnmap, options);
    // libtiff copies the options while opening, so they can be freed whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

}  // namespace

TiffFile::TiffFile(const std::uint8_t* bytes, std::size_t count, const Core::String& fileName)
    : name(fileName), tiff(nullptr) {
    stream.input = bytes;
    stream.size = count;
    tiff = openWith(stream, name, "r");
}

TiffFile::TiffFile(const Core::String& fileName) : name(fileName), tiff(nullptr) {
    stream.writing = true;
    tiff = openWith(stream, name, "w");
}

TiffFile::~TiffFile() {
    if (tiff != nullptr) {
        TIFFClose(tiff);
    }
}

void TiffFile::fail(const std::string& what) const {
    Internal::fail(what + (stream.error.empty() ? std::string() : ": " + stream.error), name,
                   "TiffFile");
}

std::vector<std::uint8_t> TiffFile::finish() {
    TIFFClose(tiff);
    // Cleared before the error check, so that the destructor does not close the handle again when
    // fail throws.
    tiff = nullptr;
    if (!stream.error.empty()) {
        fail("cannot write TIFF");
    }
    return std::move(stream.output);
}

}  // namespace Internal
}  // namespace Codecs
