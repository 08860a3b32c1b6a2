// StaticDigest: comparison with the last digested page first, MD5 only for bytes that differ.
#include "drawing/render/StaticDigest.h"

#include "core/MD5MessageDigest.h"

#include <cstring>

namespace Drawing {

void StaticDigest::reset() {
    length = 0;
    same = hasPrevious;
}

void StaticDigest::update(const std::uint8_t* source, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (same) {
        if (previousLength - length >= count &&
            std::memcmp(bytes.data() + length, source, count) == 0) {
            length += count;
            return;
        }
        // The rest of the last page's bytes is overwritten from here on.
        same = false;
        hasPrevious = false;
    }
    if (bytes.size() - length < count) {
        bytes.resize(length + count);
    }
    std::memcpy(bytes.data() + length, source, count);
    length += count;
}

void StaticDigest::truncate(std::size_t mark) {
    if (mark < length) {
        length = mark;
    }
}

void StaticDigest::digest(std::uint8_t out[16]) {
    if (!(same && length == previousLength)) {
        Core::MD5MessageDigest md5;
        md5.update(bytes.data(), length);
        md5.digest(previousDigest);
        previousLength = length;
        hasPrevious = true;
        same = true;
    }
    std::memcpy(out, previousDigest, sizeof previousDigest);
    reset();
}

}  // namespace Drawing
