// TextChecks: strict UTF-8 and UTF-16 validation of barcode data.
#ifndef BARCODES_INTERNAL_TEXTCHECKS_H
#define BARCODES_INTERNAL_TEXTCHECKS_H

#include <cstddef>
#include <string>

namespace Barcodes {
namespace internal {

/// The offset of the first byte that does not start a well-formed UTF-8 sequence (overlong
/// forms, surrogates and values past U+10FFFF are not), or `npos` when all are well formed.
std::size_t findInvalidUTF8(const std::string& bytes);

/// The index of the first unpaired surrogate, or `npos`.
std::size_t findUnpairedSurrogate(const char16_t* units, std::size_t count);

/// True when every byte is below 0x80.
bool isAscii(const std::string& bytes);

}  // namespace internal
}  // namespace Barcodes

#endif  // BARCODES_INTERNAL_TEXTCHECKS_H
