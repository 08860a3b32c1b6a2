// The runtime's exceptions. Every failure of the library is one of these, thrown by value with
// the source name and line where it was raised, and each is also caught as its standard
// counterpart (`std::runtime_error`, `std::out_of_range`, ...).
#ifndef CORE_EXCEPTION_H
#define CORE_EXCEPTION_H

#include "core/Export.h"
#include "core/String.h"

#include <stdexcept>
#include <string>

namespace Core {

/// A failure with a message, an optional message number and the place that raised it.
/// `what()` gives "message (source:line)" in UTF-8. Thrown through `CORE_THROW` (or `raise`),
/// the object is also a `StandardBase` and so a `std::exception`: `catch (std::exception&)`
/// and `catch (std::runtime_error&)` see it too.
class CORE_API Exception {
public:
    /// The standard class a thrown exception of this class is also caught as.
    using StandardBase = std::runtime_error;

    explicit Exception(const String& message = String(), int messageNumber = 0);
    /// The runtime's text of `messageNumber`, unformatted.
    explicit Exception(int messageNumber);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    virtual ~Exception();

    virtual const char* what() const noexcept { return text.c_str(); }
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

/// An empty SmartPtr was dereferenced, or a required object was missing. Also caught as
/// `std::invalid_argument`.
class CORE_API NullPointerException : public Exception {
public:
    using StandardBase = std::invalid_argument;
    explicit NullPointerException(const String& message = "Null pointer");
};

/// An index was outside its container. Also caught as `std::out_of_range`, as a checked
/// access of a standard container would throw.
class CORE_API IndexOutOfBoundsException : public Exception {
public:
    using StandardBase = std::out_of_range;
    explicit IndexOutOfBoundsException(const String& message = "Index out of bounds");
};

/// The operation exists in the interface but is not available. Also caught as
/// `std::logic_error`.
class CORE_API NotImplementedException : public Exception {
public:
    using StandardBase = std::logic_error;
    explicit NotImplementedException(const String& message = "Not implemented");
};

/// A dispatch met a value it does not handle. Also caught as `std::logic_error`.
class CORE_API UnreacheableCodeException : public Exception {
public:
    using StandardBase = std::logic_error;
    explicit UnreacheableCodeException(const String& message = "Unexpected value");
};

/// What `raise` and `throwException` throw for an `E`: the exception joined with its standard
/// counterpart, so that `typeid(Thrown<E>)` is the exact type a handler sees.
// The join is made here and not in the classes themselves: the family shares one base, and
// giving Exception one standard base and IndexOutOfBoundsException another would leave the
// object with two std::exception parts, which `catch (std::exception&)` cannot match.
template <class E>
class Thrown final : public E, public E::StandardBase {
public:
    explicit Thrown(const E& exception) : E(exception), E::StandardBase(exception.what()) {}
    const char* what() const noexcept override { return E::what(); }
};

/// Throws `exception` as it stands (no location, nothing logged), as a `Thrown<E>`.
template <class E>
[[noreturn]] void throwException(const E& exception) {
    throw Thrown<E>(exception);
}

/// Sets the location, logs the error and throws `exception` by value.
template <class E>
[[noreturn]] void raise(E exception, const String& source, int line) {
    exception.initCodeLocation(source, line);
    exception.logError();
    throwException(exception);
}

}  // namespace Core

/// Throws `exception` with the given source name (such as "Path") and the current line.
#define CORE_THROW(exception, source) ::Core::raise((exception), (source), __LINE__)

#endif  // CORE_EXCEPTION_H
