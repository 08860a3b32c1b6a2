/*
 * Builds the exception objects and keeps their `what()` text ready. The text is rebuilt whenever
 * the message or the location is set, because `raise` logs it and then copies it into the thrown
 * object. The helpers at the end let callers throw the common failures without building them.
 */
#include "core/Exception.h"

#include "core/Log.h"
#include "core/StringFormatStream.h"
#include "core/Throw.h"

namespace Core {

Exception::Exception(const String& newMessage, int number)
    : message(newMessage), messageNumber(number), line(0) {
    updateText();
}

Exception::Exception(int number) : Exception(String::loadString(number), number) {}

Exception::~Exception() = default;

void Exception::initCodeLocation(const String& source, int sourceLine) {
    sourceName = source;
    line = sourceLine;
    updateText();
}

void Exception::logError() const { Log::error(String(text)); }

void Exception::updateText() {
    text = message.toUTF8();
    if (!sourceName.empty()) {
        text += " (" + sourceName.toUTF8() + ":" + std::to_string(line) + ")";
    }
}

NullPointerException::NullPointerException(const String& message) : Exception(message) {}

IndexOutOfBoundsException::IndexOutOfBoundsException(const String& message)
    : Exception(message) {}

NotImplementedException::NotImplementedException(const String& message) : Exception(message) {}

UnreacheableCodeException::UnreacheableCodeException(const String& message)
    : Exception(message) {}

namespace detail {

void throwNullPointer(const char* source, int line) {
    raise(NullPointerException("Null pointer: an empty SmartPtr was dereferenced"), source, line);
}

void throwIndexOutOfBounds(const char* source, int line, long long index, std::size_t size) {
    StringFormatStream text("Index {0} is outside [0, {1})");
    text << index << static_cast<unsigned long long>(size);
    raise(IndexOutOfBoundsException(text.getString()), source, line);
}

}  // namespace detail

}  // namespace Core
