// StaticDigest: one comparison with the last digested page, MD5 only for a page that differs.
#include "drawing/render/StaticDigest.h"

#include "core/MD5MessageDigest.h"

#include <algorithm>
#include <utility>

namespace Drawing {

void StaticDigest::grow(std::size_t count) {
    bytes.resize(std::max(bytes.size() * 2, std::max<std::size_t>(length + count, 1024)));
}

void StaticDigest::digest(std::uint8_t out[16]) {
    // Compared whole at the end rather than piece by piece as the bytes come: one long
    // comparison costs far less than a short one for every drawing call.
    const bool same = hasPrevious && length == previousLength &&
                      (length == 0 || std::memcmp(bytes.data(), previous.data(), length) == 0);
    if (!same) {
        Core::MD5MessageDigest md5;
        if (length != 0) {
            md5.update(bytes.data(), length);
        }
        md5.digest(previousDigest);
        // The page just hashed is the one the next page is compared with; the next page writes
        // over the storage of the one before.
        std::swap(bytes, previous);
        previousLength = length;
        hasPrevious = true;
    }
    std::memcpy(out, previousDigest, sizeof previousDigest);
    reset();
}

}  // namespace Drawing
