/*
 * Opens a path only if it names a regular file, and reads such a file whole within a byte limit.
 * readFileLimited builds on openRegularFile and turns its errors into a status of missing, too
 * large or failed.
 */
#include "platform/os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace lumetta::os {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

} // namespace

RegularFile openRegularFile(const std::filesystem::path& path) {
    RegularFile file;
    // O_NONBLOCK keeps the open of a pipe with no writer from blocking, and O_NOCTTY keeps a
    // terminal from becoming the controlling terminal.
    file.fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.fd) {
        file.error = lastError();
        return file;
    }
    struct stat info {};
    // The type is checked on the descriptor, not the path, so it describes the very object that
    // was opened.
    if (::fstat(file.fd.get(), &info) != 0) {
        file.error = lastError();
        file.fd.reset();
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                                : std::errc::invalid_argument);
        file.fd.reset();
        return file;
    }
    // Reads of a regular file never wait anyway; the flag only had to keep the open from it.
    const int flags = ::fcntl(file.fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

FileContent readFileLimited(const std::filesystem::path& path, std::size_t limit) {
    FileContent result;
    RegularFile file = openRegularFile(path);
    if (!file.fd) {
        result.error = file.error;
        // Only ENOENT counts as missing; every other open failure, a folder included, is Failed.
        result.status = file.error == std::errc::no_such_file_or_directory
                            ? FileContent::Status::Missing
                            : FileContent::Status::Failed;
        return result;
    }
    if (file.size > limit) {
        result.error = std::make_error_code(std::errc::file_too_large);
        result.status = FileContent::Status::TooLarge;
        return result;
    }
    // The file may grow while it is read: one byte more than the limit is enough to tell.
    result.bytes.resize(static_cast<std::size_t>(file.size) + 1);
    std::size_t done = 0;
    while (true) {
        // A full buffer means the file has grown past its stat size. With size 10 and limit 100,
        // the buffer of 11 fills and grows to min(101, 23) = 23. Once more than limit bytes have
        // been read, the result is TooLarge.
        if (done == result.bytes.size()) {
            if (done > limit) {
                result.bytes.clear();
                result.error = std::make_error_code(std::errc::file_too_large);
                result.status = FileContent::Status::TooLarge;
                return result;
            }
            // Adding one to the largest size_t would overflow.
            const std::size_t most =
                limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
            result.bytes.resize(std::min(most, done * 2 + 1));
        }
        const ssize_t got =
            ::read(file.fd.get(), result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The status keeps its default, Failed.
        if (got < 0) {
            result.error = lastError();
            result.bytes.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    result.bytes.resize(done);
    result.status = FileContent::Status::Ok;
    return result;
}

} // namespace lumetta::os
