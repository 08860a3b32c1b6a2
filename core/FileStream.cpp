/*
 * Opens a regular file for reading within the size limit of its kind, and reads, measures and
 * seeks in it. The constructor checks the raw descriptor first and hands it to a C stream last, so
 * a constructed object holds an open file, which the destructor closes. The limit is taken once at
 * opening and applied again after each read. Failures are thrown with the path in the message.
 */
#include "core/FileStream.h"

#include "core/Application.h"
#include "core/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Core {

namespace {

// The caller passes its own line, so the exception points to the failed call and not to this
// helper.
[[noreturn]] void fail(const String& what, const String& path, int error, int line) {
    raise(Exception(what + " \"" + path + "\": " + String(std::strerror(error))), "FileStream",
          line);
}

[[noreturn]] void refuse(const String& path, const std::string& reason, int line) {
    raise(Exception("Cannot open \"" + path + "\": " + String(reason.c_str())), "FileStream", line);
}

const char* kindName(FileKind kind) {
    switch (kind) {
        case FileKindData: return "files";
        case FileKindSettings: return "settings files";
        case FileKindResource: return "resources";
        case FileKindColorProfile: return "ICC profiles";
        case FileKindImage: return "images";
        default: return "files of this kind";
    }
}

std::string overLimit(std::int64_t size, std::int64_t limit, FileKind kind) {
    return std::to_string(size) + " bytes or more, beyond the limit of " + std::to_string(limit) +
           " bytes for " + kindName(kind) + " (Application::setFileSizeLimit)";
}

}  // namespace

FileStream::FileStream(const String& newPath, FileKind newKind)
    : path(newPath), file(nullptr), kind(newKind), limit(Application::getFileSizeLimit(newKind)) {
    // Opened without blocking so that a pipe or a device is refused instead of waited on; only
    // a regular file has an end to read to.
    const int descriptor = ::open(path.toUTF8().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // errno is read before building the message, whose allocations may change it.
        const int error = errno;
        fail("Cannot open", path, error, __LINE__);
    }
    struct stat status;
    std::string refusal;
    // The first failing step sets `refusal` and skips the rest; a file of exactly `limit` bytes
    // passes. The last step clears the non-blocking flag used for opening, then wraps the
    // descriptor in a C stream.
    if (::fstat(descriptor, &status) != 0) {
        refusal = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        refusal = S_ISDIR(status.st_mode) ? "a folder, not a regular file"
                                          : "not a regular file (a device, pipe or socket)";
    } else if (status.st_size > limit) {
        refusal = overLimit(status.st_size, limit, kind);
    } else if (::fcntl(descriptor, F_SETFL, O_RDONLY) != 0 ||
               (file = ::fdopen(descriptor, "rb")) == nullptr) {
        refusal = std::strerror(errno);
    }
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    if (!refusal.empty()) {
        ::close(descriptor);
        refuse(path, refusal, __LINE__);
    }
}

FileStream::~FileStream() { std::fclose(file); }

std::size_t FileStream::read(std::uint8_t* target, std::size_t count) {
    const std::size_t got = std::fread(target, 1, count, file);
    // A short count is normal at the end of the file; the error flag is what tells a failure
    // apart.
    if (got < count && std::ferror(file) != 0) {
        const int error = errno;
        fail("Cannot read", path, error, __LINE__);
    }
    // A file that grows while it is read is held to the limit it was opened under.
    const long position = std::ftell(file);
    if (position > limit) {
        raise(Exception("Cannot read \"" + path + "\": it grew to " +
                        String(overLimit(position, limit, kind).c_str())),
              "FileStream", __LINE__);
    }
    return got;
}

std::int64_t FileStream::length() {
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        const int error = errno;
        fail("Cannot measure", path, error, __LINE__);
    }
    const long end = std::ftell(file);
    const int error = errno;
    // Puts the position back so that measuring does not disturb reading. `errno` is saved first
    // because this call may change it.
    std::fseek(file, position, SEEK_SET);
    if (end < 0) {
        fail("Cannot measure", path, error, __LINE__);
    }
    return end;
}

void FileStream::seek(std::int64_t position) {
    // The end itself is a valid position. A negative one is refused before `length` is called.
    if (position < 0 || position > length() ||
        std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) {
        CORE_THROW(Exception("Cannot seek \"" + path + "\" to " + std::to_string(position)),
                   "FileStream");
    }
}

}  // namespace Core
