// ImageSourceData: where an image's encoded bytes come from (an address or bytes in memory) and
// the key under which devices share and cache the image.
#ifndef DRAWING_IMAGESOURCEDATA_H
#define DRAWING_IMAGESOURCEDATA_H

#include "core/ByteArray.h"
#include "core/FileKind.h"
#include "core/String.h"
#include "drawing/Export.h"

#include <cstdint>

namespace Drawing {

/// A plain copyable description of an image's source and identity.
class DRAWING_API ImageSourceData {
public:
    /// Bytes loaded from `url`. The hash key is `url` with every "/" turned into "\".
    explicit ImageSourceData(const Core::String& url);
    /// Bytes held in memory. The hash key is the MD5 digest of the bytes, each byte as "{0:X}",
    /// while the setting "HashMemoryImages" is true (the default); otherwise the next value of a
    /// process-wide counter, so that every such image is distinct.
    explicit ImageSourceData(const Core::ByteArray& bytes);
    /// Bytes held in memory under a key the caller derived (a converted image names itself
    /// after its source and the conversion), so the bytes are never digested.
    ImageSourceData(const Core::ByteArray& bytes, const Core::String& derivedKey);

    /// The identity of the image content.
    Core::String getHashKey() const { return hashKey; }
    /// The held bytes (kind 1), or the bytes loaded from the address at every call (kind 0)
    /// within the size limit of `fileKind`; loading failures are the core runtime's exceptions.
    Core::ByteArray getBytes(Core::FileKind fileKind = Core::FileKindData) const;
    /// The address; empty for bytes held in memory.
    const Core::String& getUrl() const { return url; }
    /// 0: the bytes are loaded from the address; 1: they are held in memory.
    int32_t getSourceKind() const { return sourceKind; }

private:
    Core::String url;
    Core::ByteArray bytes;
    int32_t sourceKind;
    Core::String hashKey;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGESOURCEDATA_H
