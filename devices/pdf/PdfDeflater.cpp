// PdfDeflater: deflateReset keeps zlib's window and hash tables (some 300 KB for the default
// window) and clears them as deflateInit would, so each buffer deflates as if alone.
#include "devices/pdf/PdfDeflater.h"

#include "core/Exception.h"

#include "devices/internal/DeviceSupport.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace Devices {

namespace {

const char* const kSource = "PdfDeflater";

[[noreturn]] void failed(std::size_t size, int status) {
    DEVICES_FAIL("deflating a stream of " + std::to_string(size) + " bytes failed (zlib status " +
                     std::to_string(status) + ")",
                 kSource);
}

}  // namespace

struct PdfDeflater::Stream {
    z_stream zip{};
    bool started = false;

    ~Stream() {
        if (started) {
            deflateEnd(&zip);
        }
    }
};

PdfDeflater::PdfDeflater(int newLevel, Strategy newStrategy)
    : level(newLevel), strategy(newStrategy), stream(new Stream()) {
    if (strategy != StrategyDefault && strategy != StrategyFiltered) {
        CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

PdfDeflater::~PdfDeflater() = default;

void PdfDeflater::deflate(const char* data, std::size_t size, std::string& out) {
    z_stream& zip = stream->zip;
    int status = Z_OK;
    if (!stream->started) {
        // zlib's defaults otherwise: a 32 KiB window and memory level 8.
        status = deflateInit2(&zip, level, Z_DEFLATED, 15, 8,
                              strategy == StrategyFiltered ? Z_FILTERED : Z_DEFAULT_STRATEGY);
        stream->started = status == Z_OK;
    } else {
        status = deflateReset(&zip);
    }
    if (status != Z_OK) {
        failed(size, status);
    }
    out.resize(deflateBound(&zip, static_cast<uLong>(size)));
    // Fed in pieces a zlib count holds, as compress2 feeds them, so that the bytes are its own.
    const std::size_t kPiece = std::numeric_limits<uInt>::max();
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zip.avail_in = 0;
    zip.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zip.avail_out = 0;
    std::size_t inLeft = size;
    std::size_t outLeft = out.size();
    do {
        if (zip.avail_out == 0) {
            zip.avail_out = static_cast<uInt>(std::min(outLeft, kPiece));
            outLeft -= zip.avail_out;
        }
        if (zip.avail_in == 0) {
            zip.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
            inLeft -= zip.avail_in;
        }
        status = ::deflate(&zip, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    } while (status == Z_OK);
    if (status != Z_STREAM_END) {
        failed(size, status);
    }
    out.resize(zip.total_out);
}

}  // namespace Devices
