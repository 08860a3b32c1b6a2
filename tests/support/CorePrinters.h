// GoogleTest printers for the core runtime's values, so that a failed comparison shows the
// text rather than the object's bytes. Include it in every test that compares Strings.
#ifndef DRAWING_TESTS_COREPRINTERS_H
#define DRAWING_TESTS_COREPRINTERS_H

#include "core/String.h"

#include <ostream>

namespace Core {

/// Prints the string in double quotes as UTF-8; gtest finds it by argument-dependent lookup.
inline void PrintTo(const String& text, std::ostream* os) {
    *os << '"' << text.toUTF8() << '"';
}

}  // namespace Core

#endif  // DRAWING_TESTS_COREPRINTERS_H
