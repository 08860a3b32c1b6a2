// PdfWriter: objects that are not streams are packed into deflated object streams, and the
// file ends with a deflated cross-reference stream: per page that is a few bytes of dictionary
// and index instead of a few hundred. The header's binary comment marks the file as binary for
// transfer tools.
#include "devices/pdf/PdfWriter.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/internal/PendingFile.h"

#include <cerrno>
#include <zlib.h>

namespace Devices {

namespace {

const char* const kSource = "PdfWriter";
// Level 5 of zlib with its filtered strategy for operators: on content streams (coordinates,
// glyph codes and short operators) it packs a mailing's pages 8% and an invoice's 1% tighter
// than the default strategy, in about the same time; level 4 is 20% faster but packs text
// looser than the default, and higher levels gain little. Fonts and other binary data pack 4%
// tighter with the default strategy, at zlib's default level, once per document.
const int kOperatorLevel = 5;
const int kDataLevel = 6;
// The most deflated bytes kept from one stream to the next.
const std::size_t kKeptStorage = 1 << 20;

}  // namespace

PdfWriter::PdfWriter(std::ostream& newOut,
                     const std::string& newOutputName,
                     const Internal::PendingFile* newFile,
                     const char* version)
    : out(newOut),
      outputName(newOutputName),
      file(newFile),
      offset(0),
      stage("startDocument"),
      failed(false),
      finished(false),
      operatorDeflater(kOperatorLevel, PdfDeflater::StrategyFiltered),
      dataDeflater(kDataLevel) {
    // Object 0 is the head of the free list.
    locations.push_back(0);
    put(std::string("%PDF-") + version + "\n%\xE2\xE3\xCF\xD3\n");
    check("startDocument");
}

// The number is the index of a new zero entry in locations. The constructor took index 0, so the
// first call returns 1.
int PdfWriter::reserve() {
    locations.push_back(0);
    return static_cast<int>(locations.size() - 1);
}

void PdfWriter::check(const char* operation) {
    if (!out.good()) {
        fail(operation, std::string());
    }
}

void PdfWriter::fail(const char* operation, const std::string& reason) {
    failed = true;
    if (file != nullptr) {
        DEVICES_FAIL(file->failure(operation), kSource);
    }
    DEVICES_FAIL(std::string(operation) + ": writing " + outputName + " failed after " +
                     std::to_string(offset) + " bytes handed to it" +
                     (reason.empty() ? "" : ": " + reason),
                 kSource);
}

void PdfWriter::put(const char* bytes, std::size_t count) {
    // A stream that throws on failure (exceptions(badbit)) reports like one that does not: the
    // caller gets the library's exception, and nothing more is written to it.
    errno = 0;
    try {
        out.write(bytes, static_cast<std::streamsize>(count));
    } catch (const std::exception& e) {
        fail(stage, e.what());
    }
    offset += count;
}

void PdfWriter::flushStream(const char* operation) {
    errno = 0;
    try {
        out.flush();
    } catch (const std::exception& e) {
        fail(operation, e.what());
    }
    check(operation);
}

void PdfWriter::begin(int object, const char* operation) {
    stage = operation;
    if (failed || finished) {
        DEVICES_FAIL(std::string(operation) + ": " + outputName +
                         (failed ? " failed earlier" : " is already finished"),
                     kSource);
    }
    if (object <= 0 || static_cast<std::size_t>(object) >= locations.size() ||
        locations[static_cast<std::size_t>(object)] != 0) {
        DEVICES_FAIL(std::string(operation) + ": object " + std::to_string(object) +
                         " is not reserved or already written",
                     kSource);
    }
}

void PdfWriter::writeObject(int object, const std::string& body) {
    begin(object, "writing an object");
    // Set before the object stream has a number; writePacked replaces it with the full location.
    locations[static_cast<std::size_t>(object)] = kPacked;
    // Taken before the body is appended. After a first body of "null" and its newline, the second
    // object gets offset 5.
    pending.emplace_back(object, packed.size());
    packed += body;
    packed += '\n';
    if (pending.size() >= kObjectsPerStream) {
        writePacked();
    }
}

void PdfWriter::writePacked() {
    if (pending.empty()) {
        return;
    }
    const int stream = reserve();
    std::string header;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        locations[static_cast<std::size_t>(pending[i].first)] =
            kPacked | (static_cast<uint64_t>(stream) << 8) | i;
        header += std::to_string(pending[i].first) + " " + std::to_string(pending[i].second) + " ";
    }
    header += '\n';
    const std::string entries = "/Type/ObjStm/N " + std::to_string(pending.size()) + "/First " +
                                std::to_string(header.size());
    pending.clear();
    std::string data = std::move(header);
    data += packed;
    packed.clear();
    writeStream(stream, entries, data, PackingOperators);
}

int PdfWriter::addObject(const std::string& body) {
    const int object = reserve();
    writeObject(object, body);
    return object;
}

void PdfWriter::writeStream(int object,
                            const std::string& entries,
                            const std::string& data,
                            Packing packing,
                            const std::string& filter,
                            const std::string& decodeParms) {
    const bool compress = packing != PackingNone;
    switch (packing) {
        case PackingNone: break;
        case PackingOperators: operatorDeflater.deflate(data.data(), data.size(), deflated); break;
        case PackingData: dataDeflater.deflate(data.data(), data.size(), deflated); break;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
    const std::string& body = compress ? deflated : data;
    std::string filters;
    if (compress && !filter.empty()) {
        filters = "[/FlateDecode " + filter + "]";
    } else if (compress) {
        filters = "/FlateDecode";
    } else {
        filters = filter;
    }
    std::string dictionary = "<<" + entries;
    if (!filters.empty()) {
        dictionary += "/Filter " + filters;
    }
    if (!decodeParms.empty()) {
        dictionary += "/DecodeParms " + decodeParms;
    }
    dictionary += "/Length " + std::to_string(body.size()) + ">>\nstream\n";
    begin(object, "writing a stream");
    locations[static_cast<std::size_t>(object)] = offset;
    put(std::to_string(object) + " 0 obj\n");
    put(dictionary);
    put(body);
    put("\nendstream\nendobj\n");
    // Pages' streams reuse the storage; that of a large font, profile or file goes with it.
    if (deflated.capacity() > kKeptStorage) {
        std::string().swap(deflated);
    }
    check("writing a stream");
}

int PdfWriter::addStream(const std::string& entries,
                         const std::string& data,
                         Packing packing,
                         const std::string& filter,
                         const std::string& decodeParms) {
    const int object = reserve();
    writeStream(object, entries, data, packing, filter, decodeParms);
    return object;
}

void PdfWriter::flush(const char* operation) {
    if (failed) {
        DEVICES_FAIL(std::string(operation) + ": " + outputName + " failed earlier", kSource);
    }
    flushStream(operation);
}

void PdfWriter::finish(int root, int info, const std::string& fileId) {
    for (std::size_t i = 1; i < locations.size(); ++i) {
        if (locations[i] == 0) {
            writeObject(static_cast<int>(i), "null");
        }
    }
    writePacked();
    const int xref = reserve();
    const uint64_t xrefOffset = offset;
    locations[static_cast<std::size_t>(xref)] = xrefOffset;
    // Each entry: type (0 free, 1 at an offset, 2 in an object stream), then five bytes of
    // offset or stream number, then two of generation or index. Deflated a slice at a time,
    // so that the table of a long document is never held whole.
    z_stream zip{};
    if (deflateInit(&zip, kDataLevel) != Z_OK) {
        DEVICES_FAIL("endDocument: zlib could not start deflating", kSource);
    }
    std::string data;
    std::string slice;
    unsigned char buffer[16384];
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const uint64_t location = locations[i];
        uint64_t fields[3] = {1, location, 0};
        if (i == 0) {
            fields[0] = 0;
            fields[1] = 0;
            fields[2] = 0xFFFF;
        } else if ((location & kPacked) != 0) {
            fields[0] = 2;
            fields[1] = (location & ~kPacked) >> 8;
            fields[2] = location & 0xFF;
        }
        slice += static_cast<char>(fields[0]);
        for (int shift = 32; shift >= 0; shift -= 8) {
            slice += static_cast<char>((fields[1] >> shift) & 0xFF);
        }
        slice += static_cast<char>((fields[2] >> 8) & 0xFF);
        slice += static_cast<char>(fields[2] & 0xFF);
        const bool last = i + 1 == locations.size();
        if (slice.size() < sizeof buffer && !last) {
            continue;
        }
        zip.next_in = reinterpret_cast<Bytef*>(&slice[0]);
        zip.avail_in = static_cast<uInt>(slice.size());
        do {
            zip.next_out = buffer;
            zip.avail_out = sizeof buffer;
            ::deflate(&zip, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zip.avail_out);
        } while (zip.avail_out == 0);
        slice.clear();
    }
    deflateEnd(&zip);
    stage = "endDocument";
    put(std::to_string(xref) + " 0 obj\n<</Type/XRef/Size " + std::to_string(locations.size()) +
        "/W[1 5 2]/Root " + std::to_string(root) + " 0 R/Info " + std::to_string(info) +
        " 0 R/ID[<" + fileId + "><" + fileId + ">]/Filter/FlateDecode/Length " +
        std::to_string(data.size()) + ">>\nstream\n");
    put(data);
    put("\nendstream\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n");
    finished = true;
    flushStream("endDocument");
}

}  // namespace Devices
