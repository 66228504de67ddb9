#include "platform/os/InstanceLock.h"

#include "platform/os/XdgFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lumetta::os {

InstanceLock InstanceLock::acquire(const std::string& name) {
    const std::filesystem::path folder = runtimeFolder();
    if (folder.empty()) {
        return {State::Unavailable, UniqueFd(),
                std::make_error_code(std::errc::no_such_file_or_directory)};
    }
    return acquireIn(folder, name);
}

namespace {

// Whether the file at path is still the one fd refers to: its holder may have removed it (and
// a newer holder made another) between our open and our lock.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A holder that goes at the wrong moment makes us try again; one that keeps doing so is not
// waited for without end.
constexpr int MOST_TRIES = 100;

} // namespace

InstanceLock InstanceLock::acquireIn(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path path = folder / (name + ".lock");
    for (int tried = 0; tried < MOST_TRIES; ++tried) {
        // The descriptor must not leak into programs this process starts: a child holding it
        // would keep the lock after this process ends.
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            return {State::Unavailable, UniqueFd(), {errno, std::generic_category()}};
        }
        int locked = 0;
        while ((locked = ::flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            if (errno == EWOULDBLOCK) {
                return {State::Busy, UniqueFd(), {}};
            }
            return {State::Unavailable, UniqueFd(), {errno, std::generic_category()}};
        }
        if (stillNamed(fd.get(), path)) {
            return {State::Held, std::move(fd), {}, path};
        }
    }
    return {State::Busy, UniqueFd(), {}};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(std::exchange(other.state_, State::Unavailable)), fd_(std::move(other.fd_)),
      error_(other.error_), path_(std::move(other.path_)) {
    other.path_.clear();
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, State::Unavailable);
        fd_ = std::move(other.fd_);
        error_ = other.error_;
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void InstanceLock::release() {
    if (state_ == State::Held && !path_.empty()) {
        // Removed while still held, so nobody can lock this file under the name afterwards.
        ::unlink(path_.c_str());
    }
    path_.clear();
    fd_.reset();
    if (state_ == State::Held) {
        state_ = State::Unavailable;
    }
}

} // namespace lumetta::os
