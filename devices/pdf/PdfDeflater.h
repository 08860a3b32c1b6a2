// PdfDeflater: one zlib deflate stream kept for the life of a writer and reset between the
// streams it packs, since starting a fresh one costs more than deflating a page's content.
#ifndef DEVICES_PDFDEFLATER_H
#define DEVICES_PDFDEFLATER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct z_stream_s;

namespace Devices {

/// Deflates whole buffers into the zlib format at a fixed level and strategy; with the default
/// strategy, the bytes `compress2` writes at that level. One thread at a time.
class PdfDeflater {
public:
    /// How zlib looks for repeats.
    enum Strategy : int32_t {
        /// zlib's default.
        StrategyDefault = 0,
        /// zlib's filtered strategy (short matches left to the Huffman codes), which packs
        /// content streams, all digits, hex and short operators, tighter and in less time.
        StrategyFiltered = 1,
    };

    /// A deflater at zlib level `level` (0 to 9); zlib's state is made on first use.
    explicit PdfDeflater(int level, Strategy strategy = StrategyDefault);
    ~PdfDeflater();

    PdfDeflater(const PdfDeflater&) = delete;
    PdfDeflater& operator=(const PdfDeflater&) = delete;

    /// Replaces `out` with the deflated form of the `size` bytes at `data`. Throws
    /// `Core::Exception` when zlib fails.
    void deflate(const char* data, std::size_t size, std::string& out);

private:
    struct Stream;

    int level;
    Strategy strategy;
    std::unique_ptr<Stream> stream;
};

}  // namespace Devices

#endif  // DEVICES_PDFDEFLATER_H
