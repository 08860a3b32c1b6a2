/*
 * Grows, fills and bounds-checks a byte buffer, and loads it from a stream, a file or a URL. A URL
 * is first turned into a path and passed on to the file loader, which opens a stream under the
 * size limit of the kind and drains it chunk by chunk into the buffer. Range and null checks come
 * before the buffer is touched, so a rejected call leaves it as it was.
 */
#include "core/ByteArray.h"

#include "core/Exception.h"
#include "core/FileStream.h"
#include "core/String.h"
#include "core/Throw.h"

#include <cstring>
#include <new>
#include <string>

namespace Core {

void ByteArray::resize(std::size_t count, bool /*zero*/) {
    bytes.resize(count, 0);
}

void ByteArray::append(const std::uint8_t* source, std::size_t count) {
    if (count != 0 && source == nullptr) {
        detail::throwNullPointer("ByteArray", __LINE__);
    }
    if (count != 0) {
        bytes.insert(bytes.end(), source, source + count);
    }
}

void ByteArray::copy(const std::uint8_t* source, ByteArray& target, std::size_t offset,
                     std::size_t count) {
    // The subtraction cannot wrap, because `offset` is already known to be within the size. With
    // size 10, offset 8 and count 3, the test is 3 > 2 and the call throws.
    if (offset > target.size() || count > target.size() - offset) {
        detail::throwIndexOutOfBounds("ByteArray", __LINE__,
                                      static_cast<long long>(offset + count), target.size());
    }
    if (count != 0 && source == nullptr) {
        detail::throwNullPointer("ByteArray", __LINE__);
    }
    if (count != 0) {
        // memmove rather than memcpy, since `source` may point into `target` itself.
        std::memmove(target.ptr() + offset, source, count);
    }
}

namespace {

void appendStream(InputStream& stream, ByteArray& result) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::size_t got = stream.read(chunk, sizeof chunk);
        // A short read is kept and the loop goes on; only a read of zero bytes ends it.
        if (got == 0) {
            break;
        }
        result.append(chunk, got);
    }
}

}  // namespace

ByteArray ByteArray::loadFromStream(InputStream& stream) {
    ByteArray result;
    appendStream(stream, result);
    return result;
}

ByteArray ByteArray::loadFromFile(const String& path, FileKind kind) {
    FileStream stream(path, kind);
    ByteArray result;
    try {
        // Reserving the measured length saves the appends from reallocating. The loop still reads
        // until the stream ends, so the length does not decide the content.
        result.bytes.reserve(static_cast<std::size_t>(stream.length()));
        appendStream(stream, result);
    } catch (const std::bad_alloc&) {
        CORE_THROW(Exception("Cannot load \"" + path + "\": not enough memory for " +
                             std::to_string(stream.length()) + " bytes"),
                   "ByteArray");
    }
    return result;
}

ByteArray ByteArray::loadFromUrl(const String& url, FileKind kind) {
    String path = url;
    if (url.startsWith("file://")) {
        path = url.length() > 7 ? url.subString(7, url.length() - 1) : String();
        // "file://localhost/x" names the local "/x", and "file:///C:/x" the drive path "C:/x".
        if (path.startsWith("localhost/")) {
            // Index 9 is the slash after "localhost", kept so that the path stays absolute.
            path = path.subString(9, path.length() - 1);
        }
        if (path.length() >= 3 && path[0] == u'/' && path[2] == u':' &&
            ((path[1] >= u'A' && path[1] <= u'Z') || (path[1] >= u'a' && path[1] <= u'z'))) {
            path = path.subString(1, path.length() - 1);
        }
    } else if (url.startsWith("file:")) {
        path = url.subString(5, url.length() - 1);
    } else {
        const int colon = url.find(":");
        // "C:" style drive letters are paths; a longer scheme is a URL we do not open.
        if (colon > 1) {
            bool scheme = true;
            // A character outside the scheme set makes the text a path: "dir/a:b" fails at the
            // slash and is loaded as a file.
            for (int i = 0; i < colon; ++i) {
                const char16_t c = url[i];
                scheme = scheme && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                    (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                                    c == u'.');
            }
            if (scheme) {
                CORE_THROW(Exception("Cannot load \"" + url + "\": only file paths and file: URLs are read"),
                           "ByteArray");
            }
        }
    }
    return loadFromFile(path, kind);
}

std::size_t ByteArray::check(std::size_t index) const {
    if (index >= bytes.size()) {
        detail::throwIndexOutOfBounds("ByteArray", __LINE__, static_cast<long long>(index),
                                      bytes.size());
    }
    return index;
}

}  // namespace Core
