// PdfAttachments: the bytes are checked and read when a file is attached, so that a missing or
// oversized file is refused before the document is written; they are written at its end, sorted
// by name, as the name tree wants its keys.
#include "devices/pdf/PdfAttachments.h"

#include "core/MD5MessageDigest.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Devices {

namespace {

const char* const kSource = "PdfAttachments";

bool isToken(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') ||
                        std::string("!#$&^_.+-").find(c) != std::string::npos;
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

PdfAttachments::PdfAttachments() : maxBytes(kDefaultMaxBytes) {}

const char* PdfAttachments::relationshipName(PdfRelationship relationship) {
    switch (relationship) {
        case PdfRelationshipSource: return "Source";
        case PdfRelationshipData: return "Data";
        case PdfRelationshipAlternative: return "Alternative";
        case PdfRelationshipSupplement: return "Supplement";
        case PdfRelationshipUnspecified: return "Unspecified";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

Core::ByteArray PdfAttachments::readFile(const std::string& path,
                                         uint64_t maxBytes,
                                         const char* operation) {
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        DEVICES_FAIL(std::string(operation) + ": " + path + " is a directory, not a file", kSource);
    }
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure) {
        DEVICES_FAIL(
            std::string(operation) + ": cannot read " + path + " (" + failure.message() + ")",
            kSource);
    }
    if (size > maxBytes) {
        DEVICES_FAIL(std::string(operation) + ": " + path + " holds " + std::to_string(size) +
                         " bytes, more than the " + std::to_string(maxBytes) + " allowed",
                     kSource);
    }
    std::ifstream in(path, std::ios::binary);
    std::string data(static_cast<std::size_t>(size), '\0');
    if (!in.is_open() || !in.read(&data[0], static_cast<std::streamsize>(size)) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        DEVICES_FAIL(
            std::string(operation) + ": reading " + path + " failed or it changed while read",
            kSource);
    }
    return Core::ByteArray(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

void PdfAttachments::addFile(const std::string& path,
                             const std::string& mimeType,
                             const Core::String& description,
                             PdfRelationship relationship) {
    const Core::ByteArray bytes = readFile(path, maxBytes, "attachFile");
    addData(Core::String(std::filesystem::path(path).filename().string().c_str()), bytes, mimeType,
            description, relationship);
}

void PdfAttachments::addData(const Core::String& name,
                             const Core::ByteArray& bytes,
                             const std::string& mimeType,
                             const Core::String& description,
                             PdfRelationship relationship) {
    relationshipName(relationship);
    const std::string nameText = name.toUTF8();
    if (name.empty()) {
        DEVICES_FAIL("attachFile: an attachment needs a name", kSource);
    }
    if (bytes.size() > maxBytes) {
        DEVICES_FAIL("attachFile: " + nameText + " holds " + std::to_string(bytes.size()) +
                         " bytes, more than the " + std::to_string(maxBytes) + " allowed",
                     kSource);
    }
    const std::size_t slash = mimeType.find('/');
    if (slash == std::string::npos || !isToken(mimeType.substr(0, slash)) ||
        !isToken(mimeType.substr(slash + 1))) {
        DEVICES_FAIL("attachFile: '" + mimeType + "' is not a MIME type (type/subtype)", kSource);
    }
    for (const File& file : files) {
        if (file.name == name) {
            DEVICES_FAIL("attachFile: a file named " + nameText + " is already attached", kSource);
        }
    }
    files.push_back(File{name, bytes, mimeType, description, relationship});
}

std::string PdfAttachments::write(PdfWriter& writer, const std::string& pdfDate) {
    if (files.empty()) {
        return std::string();
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.name.units16() < b.name.units16(); });
    std::string af;
    std::string names;
    for (const File& file : files) {
        Core::MD5MessageDigest digest;
        digest.update(file.bytes.ptr(), file.bytes.size());
        uint8_t sum[16];
        digest.digest(sum);
        const int stream = writer.addStream(
            "/Type/EmbeddedFile/Subtype" + PdfSyntax::name(file.mimeType) + "/Params<</Size " +
                std::to_string(file.bytes.size()) + "/ModDate(" + pdfDate + ")/CheckSum<" +
                PdfSyntax::hex(sum, sizeof sum) + ">>>",
            std::string(reinterpret_cast<const char*>(file.bytes.ptr()), file.bytes.size()),
            PdfWriter::PackingData);
        const std::string nameText = PdfSyntax::text(file.name);
        std::string entry = "<</Type/Filespec/F " + nameText + "/UF " + nameText;
        if (!file.description.empty()) {
            entry += "/Desc " + PdfSyntax::text(file.description);
        }
        entry += std::string("/AFRelationship/") + relationshipName(file.relationship) +
                 "/EF<</F " + PdfSyntax::reference(stream) + "/UF " + PdfSyntax::reference(stream) +
                 ">>>>";
        const int object = writer.addObject(entry);
        af += PdfSyntax::reference(object) + " ";
        names += nameText + " " + PdfSyntax::reference(object) + " ";
    }
    files.clear();
    return "/AF[" + af + "]/Names<</EmbeddedFiles<</Names[" + names + "]>>>>";
}

}  // namespace Devices
