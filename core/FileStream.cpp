#include "core/FileStream.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstring>

namespace Core {

namespace {

[[noreturn]] void fail(const String& what, const String& path, int error, int line) {
    raise(Exception(what + " \"" + path + "\": " + String(std::strerror(error))), "FileStream",
          line);
}

}  // namespace

FileStream::FileStream(const String& newPath) : path(newPath), file(nullptr) {
    file = std::fopen(path.toUTF8().c_str(), "rb");
    if (file == nullptr) {
        // errno is read before building the message, whose allocations may change it.
        const int error = errno;
        fail("Cannot open", path, error, __LINE__);
    }
}

FileStream::~FileStream() { std::fclose(file); }

std::size_t FileStream::read(std::uint8_t* target, std::size_t count) {
    const std::size_t got = std::fread(target, 1, count, file);
    if (got < count && std::ferror(file) != 0) {
        const int error = errno;
        fail("Cannot read", path, error, __LINE__);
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
    std::fseek(file, position, SEEK_SET);
    if (end < 0) {
        fail("Cannot measure", path, error, __LINE__);
    }
    return end;
}

void FileStream::seek(std::int64_t position) {
    if (position < 0 || position > length() ||
        std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) {
        CORE_THROW(Exception("Cannot seek \"" + path + "\" to " + std::to_string(position)),
                   "FileStream");
    }
}

}  // namespace Core
