// The runtime's exceptions. Every failure of the library is one of these, thrown by value with
// the source name and line where it was raised.
#ifndef CORE_EXCEPTION_H
#define CORE_EXCEPTION_H

#include "core/Export.h"
#include "core/String.h"

#include <exception>
#include <string>

namespace Core {

/// A failure with a message, an optional message number and the place that raised it.
/// `what()` gives "message (source:line)" in UTF-8.
class CORE_API Exception : public std::exception {
public:
    explicit Exception(const String& message = String(), int messageNumber = 0);
    /// The runtime's text of `messageNumber`, unformatted.
    explicit Exception(int messageNumber);

    const char* what() const noexcept override { return text.c_str(); }
    const String& getMessage() const noexcept { return message; }
    int getMessageNumber() const noexcept { return messageNumber; }
    const String& getSourceName() const noexcept { return sourceName; }
    int getLine() const noexcept { return line; }

    /// Records where the exception was raised.
    void initCodeLocation(const String& source, int sourceLine);
    /// Writes the exception to the log as an error.
    void logError() const;

private:
    void updateText();

    String message;
    int messageNumber;
    String sourceName;
    int line;
    std::string text;
};

/// An empty SmartPtr was dereferenced, or a required object was missing.
class CORE_API NullPointerException : public Exception {
public:
    explicit NullPointerException(const String& message = "Null pointer");
};

/// An index was outside its container.
class CORE_API IndexOutOfBoundsException : public Exception {
public:
    explicit IndexOutOfBoundsException(const String& message = "Index out of bounds");
};

/// The operation exists in the interface but is not available.
class CORE_API NotImplementedException : public Exception {
public:
    explicit NotImplementedException(const String& message = "Not implemented");
};

/// A dispatch met a value it does not handle.
class CORE_API UnreacheableCodeException : public Exception {
public:
    explicit UnreacheableCodeException(const String& message = "Unexpected value");
};

/// Sets the location, logs the error and throws `exception` by value.
template <class E>
[[noreturn]] void raise(E exception, const String& source, int line) {
    exception.initCodeLocation(source, line);
    exception.logError();
    throw exception;
}

}  // namespace Core

/// Throws `exception` with the given source name (such as "Path") and the current line.
#define CORE_THROW(exception, source) ::Core::raise((exception), (source), __LINE__)

#endif  // CORE_EXCEPTION_H
