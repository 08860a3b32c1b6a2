// PdfWriter: a classic cross-reference table, so that every object is found by the offset it
// was written at; the header's binary comment marks the file as binary for transfer tools.
#include "devices/pdf/PdfWriter.h"

#include "devices/internal/DeviceSupport.h"

#include <zlib.h>

#include <cstdio>

namespace Devices {

namespace {

const char* const kSource = "PdfWriter";
// Level 6 of zlib: content streams are small and mostly text, where higher levels gain little.
const int kCompressionLevel = 6;

}  // namespace

PdfWriter::PdfWriter(std::ostream& newOut, const std::string& newOutputName)
    : out(newOut), outputName(newOutputName), offset(0), failed(false), finished(false) {
    // Object 0 is the head of the free list.
    offsets.push_back(0);
    put("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    check("startDocument");
}

int PdfWriter::reserve() {
    offsets.push_back(0);
    return static_cast<int>(offsets.size() - 1);
}

void PdfWriter::check(const char* operation) {
    if (!out.good()) {
        failed = true;
        DEVICES_FAIL(std::string(operation) + ": writing " + outputName + " failed after " +
                         std::to_string(offset) + " bytes",
                     kSource);
    }
}

void PdfWriter::put(const char* bytes, std::size_t count) {
    out.write(bytes, static_cast<std::streamsize>(count));
    offset += count;
}

void PdfWriter::begin(int object, const char* operation) {
    if (failed || finished) {
        DEVICES_FAIL(std::string(operation) + ": " + outputName +
                         (failed ? " failed earlier" : " is already finished"),
                     kSource);
    }
    if (object <= 0 || static_cast<std::size_t>(object) >= offsets.size() ||
        offsets[static_cast<std::size_t>(object)] != 0) {
        DEVICES_FAIL(std::string(operation) + ": object " + std::to_string(object) +
                         " is not reserved or already written",
                     kSource);
    }
    offsets[static_cast<std::size_t>(object)] = offset;
    put(std::to_string(object) + " 0 obj\n");
}

void PdfWriter::writeObject(int object, const std::string& body) {
    begin(object, "writing an object");
    put(body);
    put("\nendobj\n");
    check("writing an object");
}

int PdfWriter::addObject(const std::string& body) {
    const int object = reserve();
    writeObject(object, body);
    return object;
}

std::string PdfWriter::deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    const int status =
        compress2(reinterpret_cast<Bytef*>(&packed[0]), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  kCompressionLevel);
    if (status != Z_OK) {
        DEVICES_FAIL("deflating a stream of " + std::to_string(data.size()) +
                         " bytes failed (zlib status " + std::to_string(status) + ")",
                     kSource);
    }
    packed.resize(size);
    return packed;
}

void PdfWriter::writeStream(int object,
                            const std::string& entries,
                            const std::string& data,
                            bool compress,
                            const std::string& filter,
                            const std::string& decodeParms) {
    const std::string packed = compress ? deflate(data) : std::string();
    const std::string& body = compress ? packed : data;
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
    put(dictionary);
    put(body);
    put("\nendstream\nendobj\n");
    check("writing a stream");
}

int PdfWriter::addStream(const std::string& entries,
                         const std::string& data,
                         bool compress,
                         const std::string& filter,
                         const std::string& decodeParms) {
    const int object = reserve();
    writeStream(object, entries, data, compress, filter, decodeParms);
    return object;
}

void PdfWriter::flush(const char* operation) {
    if (failed) {
        DEVICES_FAIL(std::string(operation) + ": " + outputName + " failed earlier", kSource);
    }
    out.flush();
    check(operation);
}

void PdfWriter::finish(int root, int info, const std::string& fileId) {
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        if (offsets[i] == 0) {
            writeObject(static_cast<int>(i), "null");
        }
    }
    const uint64_t xref = offset;
    std::string table = "xref\n0 " + std::to_string(offsets.size()) + "\n";
    table.reserve(table.size() + offsets.size() * 20);
    table += "0000000000 65535 f \n";
    char entry[32];
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets[i]));
        table += entry;
    }
    table += "trailer\n<</Size " + std::to_string(offsets.size()) + "/Root " +
             std::to_string(root) + " 0 R/Info " + std::to_string(info) + " 0 R/ID [<" + fileId +
             "><" + fileId + ">]>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
    finished = true;
    out.flush();
    if (!out.good()) {
        failed = true;
        DEVICES_FAIL("endDocument: writing " + outputName + " failed after " +
                         std::to_string(offset) + " bytes",
                     kSource);
    }
}

}  // namespace Devices
