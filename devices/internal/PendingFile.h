// PendingFile: a file written under a temporary name in its own folder and renamed to its
// name once complete, so that a file under its final name is always whole: a full disk or an
// abandoned job leaves no truncated page behind. Failures name the file and the system's
// reason.
#ifndef DEVICES_PENDINGFILE_H
#define DEVICES_PENDINGFILE_H

#include "core/Exception.h"
#include "core/String.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Devices {
namespace Internal {

class PendingFile {
public:
    /// Creates the temporary file beside `path`; throws `Core::Exception` "`operation`: cannot
    /// create `path`: reason", with `source` as the exception's source.
    PendingFile(const std::string& finalPath, const char* operation, const char* exceptionSource)
        : path(finalPath), source(exceptionSource) {
        static std::atomic<unsigned> counter(0);
        temporary =
            path + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".part";
        errno = 0;
        file.open(temporary, std::ios::binary | std::ios::trunc | std::ios::out);
        if (!file.is_open()) {
            fail(std::string(operation) + ": cannot create " + path + ": " + reason(errno));
        }
    }

    /// Removes the temporary file unless `commit` succeeded.
    ~PendingFile() {
        if (!committed) {
            discard();
        }
    }

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::ostream& stream() { return file; }
    const std::string& getPath() const { return path; }

    /// Writes `count` bytes; false when the file failed, with the reason kept for `failure`.
    bool write(const char* bytes, std::size_t count) {
        errno = 0;
        file.write(bytes, static_cast<std::streamsize>(count));
        return check();
    }

    /// Closes and removes the temporary file; what is written afterwards goes nowhere.
    void discard() {
        file.close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }

    /// Closes the file and gives it its name; throws "`operation`: writing `path` failed:
    /// reason" when anything written did not reach the disk. The temporary file is removed on
    /// failure.
    void commit(const char* operation) {
        errno = 0;
        file.close();
        if (!check()) {
            fail(failure(operation));
        }
        std::error_code error;
        std::filesystem::rename(temporary, path, error);
        if (error) {
            fail(std::string(operation) + ": cannot name " + path + ": " + error.message());
        }
        committed = true;
    }

    /// "`operation`: writing `path` failed after N bytes: reason", N counting what reached
    /// the file. Call it right after the failing write, while errno holds its reason.
    std::string failure(const char* operation) const {
        // Writers that use `stream()` directly leave the reason in errno.
        const int code = error != 0 ? error : errno;
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(temporary, ignored);
        return std::string(operation) + ": writing " + path + " failed after " +
               std::to_string(ignored ? 0 : size) + " bytes: " + reason(code);
    }

    /// The system's reason for the first failure, or for `code`.
    static std::string reason(int code) {
        return code != 0 ? std::strerror(code) : "the write failed";
    }

    /// Throws `Core::Exception` with `message`.
    [[noreturn]] void fail(const std::string& message) const {
        CORE_THROW(Core::Exception(Core::String(message)), source);
    }

private:
    // The buffer is written out at close or when it fills; errno then tells why it failed.
    bool check() {
        if (!file.good() && error == 0) {
            error = errno != 0 ? errno : EIO;
        }
        return error == 0;
    }

    std::string path;
    std::string temporary;
    const char* source;
    std::ofstream file;
    int error = 0;
    bool committed = false;
};

}  // namespace Internal
}  // namespace Devices

#endif  // DEVICES_PENDINGFILE_H
