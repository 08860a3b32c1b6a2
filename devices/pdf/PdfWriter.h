// PdfWriter: the file layer of the PDF device. Objects are numbered, serialised and streamed
// out as soon as they are complete, small ones packed and deflated together in object streams;
// only their locations stay in memory, so a document of any number of pages needs the same
// memory per page.
#ifndef DEVICES_PDFWRITER_H
#define DEVICES_PDFWRITER_H

#include "devices/pdf/PdfDeflater.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Devices {
namespace Internal {
class PendingFile;
}

/// Writes indirect objects and streams to a caller's `std::ostream`, then the cross-reference
/// stream that ends the file. A failing stream throws `Core::Exception` naming the operation and
/// the output; after a failure nothing more is written. One thread at a time.
class PdfWriter {
public:
    /// Writes the header of a PDF `version` file to `out`, which must outlive the writer.
    /// `outputName` names the output in messages; `file`, when `out` is its stream, gives
    /// failures the bytes that reached the disk and the system's reason.
    PdfWriter(std::ostream& out,
              const std::string& outputName,
              const Internal::PendingFile* file = nullptr,
              const char* version = "1.6");

    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    /// A new object number, to be written later with `writeObject` or `writeStream`. Numbers
    /// never written are filled with null objects by `finish`.
    int reserve();
    /// Writes `body` (a dictionary, array or other value) as object `object`, into the object
    /// stream being filled; the stream goes out once it holds `kObjectsPerStream` objects.
    void writeObject(int object, const std::string& body);
    /// Reserves and writes in one step; returns the number.
    int addObject(const std::string& body);
    /// How a stream's data is stored.
    enum Packing : int32_t {
        /// As given.
        PackingNone = 0,
        /// Deflated for speed: content streams and forms, which every page writes.
        PackingOperators = 1,
        /// Deflated tightly: fonts, profiles, samples and files, written once.
        PackingData = 2,
    };

    /// Writes a stream object: `entries` are the dictionary entries besides /Length and
    /// /Filter. Deflated (`packing` other than `PackingNone`), /FlateDecode comes first in the
    /// filter list, before `filter` (a filter name such as "/DCTDecode", or empty).
    void writeStream(int object,
                     const std::string& entries,
                     const std::string& data,
                     Packing packing,
                     const std::string& filter = std::string(),
                     const std::string& decodeParms = std::string());
    int addStream(const std::string& entries,
                  const std::string& data,
                  Packing packing,
                  const std::string& filter = std::string(),
                  const std::string& decodeParms = std::string());
    /// Pushes what is buffered to the output; throws when the output failed. `operation` names
    /// the caller's operation in the message.
    void flush(const char* operation);
    /// Writes any reserved object still missing as null, the last object stream and the
    /// cross-reference stream with `root` and `info`, then flushes. Nothing can be written
    /// afterwards.
    void finish(int root, int info, const std::string& fileId);
    /// True once the output failed or the file was finished.
    bool isClosed() const { return failed || finished; }
    /// Bytes written so far.
    uint64_t getOffset() const { return offset; }

    /// Objects packed into one object stream; an index fits in a byte.
    static const std::size_t kObjectsPerStream = 200;

private:
    // Where each object is, in one word: its byte offset in the file, or `kPacked` with the
    // number of its object stream shifted up by 8 and its index in the low byte; 0 while it is
    // not written, `kPacked` alone while it waits in the object stream being filled.
    static const uint64_t kPacked = static_cast<uint64_t>(1) << 63;

    void begin(int object, const char* operation);
    void writePacked();
    void put(const char* bytes, std::size_t count);
    void put(const std::string& text) { put(text.data(), text.size()); }
    void check(const char* operation);
    void flushStream(const char* operation);
    [[noreturn]] void fail(const char* operation, const std::string& reason);

    std::ostream& out;
    std::string outputName;
    const Internal::PendingFile* file;
    uint64_t offset;
    // What the bytes being put belong to, for the message when the output fails.
    const char* stage;
    std::vector<uint64_t> locations;
    // The object stream being filled: object numbers and their bodies' offsets in `packed`.
    std::vector<std::pair<int, std::size_t>> pending;
    std::string packed;
    bool failed;
    bool finished;
    // The deflaters of the two packings and the storage of the deflated bytes, kept from one
    // stream to the next.
    PdfDeflater operatorDeflater;
    PdfDeflater dataDeflater;
    std::string deflated;
};

}  // namespace Devices

#endif  // DEVICES_PDFWRITER_H
