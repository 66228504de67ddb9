#include "platform/os/DurableFile.h"

#include "platform/os/UniqueFd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace lumetta::os {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> unnamedAllowed{true};

std::error_code lastError() {
    return {errno, std::generic_category()};
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// The file that a replacement really changes: a symbolic link is followed to its target.
fs::path resolveTarget(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        fs::path target = fs::weakly_canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

// A name of its own beside the target: the target's name cut well short of the file system's
// 255 bytes, so that every name that can be written at all can be written durably too.
std::string tempPrefix(const fs::path& target) {
    constexpr std::size_t KEPT = 200;
    std::string name = target.filename().string();
    if (name.size() > KEPT) {
        std::size_t cut = KEPT;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return "." + name + ".tmp-";
}

// A process killed between naming its new content and the rename leaves the temporary file
// behind. Such files of a target whose writer no longer exists are removed before the next
// replacement of that target; files of live writers are never touched.
void removeStaleTemporaries(const fs::path& folder, const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos ||
            rest.find_first_not_of("0123456789-") != std::string::npos) {
            continue;
        }
        long pid = 0;
        const auto parsed = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (parsed.ec == std::errc() && pid > 0 && pid <= INT32_MAX && pid != ::getpid() &&
            ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(it->path().c_str());
        }
    }
}

fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A new content written and flushed under a temporary name beside its target, waiting to be
// renamed over it. Removed again unless committed.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&&) = delete;
    ~PendingFile() {
        if (!temp_.empty() && !unnamed_) {
            ::unlink(temp_.c_str());
        }
    }

    // Writes the new content into a file of its own beside the target; not yet flushed.
    std::error_code prepare(const fs::path& target, std::span<const std::uint8_t> bytes) {
        target_ = target;
        const fs::path folder = folderOf(target);
        // An unnamed file vanishes by itself if the process dies before it gets its name, so a
        // crash while writing leaves nothing behind; not every file system offers it.
        if (unnamedAllowed.load()) {
            fd_.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        }
        removeStaleTemporaries(folder, target);
        temp_ = folder / (tempPrefix(target) + uniqueSuffix());
        unnamed_ = fd_.valid();
        if (!unnamed_) {
            fd_.reset(::open(temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            if (!fd_) {
                temp_.clear();
                return lastError();
            }
        }
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd_.get(), old.st_mode & 07777) != 0) {
            return lastError();
        }
        if (!writeAll(fd_.get(), bytes)) {
            return lastError();
        }
        return {};
    }

    std::error_code flush() { return ::fsync(fd_.get()) == 0 ? std::error_code() : lastError(); }

    // Gives an unnamed file its temporary name, ready for the rename.
    std::error_code name() {
        if (!unnamed_) {
            return {};
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const std::error_code error = lastError();
            temp_.clear();
            return error;
        }
        unnamed_ = false;
        return {};
    }

    std::error_code commit() {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            return lastError();
        }
        temp_.clear();
        return {};
    }

    const fs::path& target() const { return target_; }

private:
    fs::path target_;
    fs::path temp_;
    UniqueFd fd_;
    bool unnamed_ = false;
};

std::error_code syncFolder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0) {
        return lastError();
    }
    return {};
}

} // namespace

void setUnnamedTemporaryFiles(bool allowed) {
    unnamedAllowed.store(allowed);
}

std::error_code replaceFileDurably(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const FileReplacement one{path, bytes};
    return replaceFilesDurably(std::span(&one, 1));
}

std::error_code replaceFilesDurably(std::span<const FileReplacement> files, fs::path* failed) {
    fs::path failedHere;
    std::vector<std::unique_ptr<PendingFile>> pending;
    for (const auto& file : files) {
        pending.push_back(std::make_unique<PendingFile>());
        if (auto error = pending.back()->prepare(resolveTarget(file.path), file.bytes)) {
            if (failed) {
                *failed = file.path;
            }
            return error;
        }
    }
    // Flushes of several files run side by side: the file system can then commit them together
    // instead of one after another.
    std::vector<std::future<std::error_code>> flushes;
    std::error_code firstError;
    std::vector<std::size_t> flushed;
    for (std::size_t i = 1; i < pending.size(); ++i) {
        try {
            flushes.push_back(
                std::async(std::launch::async, [&file = *pending[i]] { return file.flush(); }));
            flushed.push_back(i);
        } catch (const std::system_error&) {
            // No thread to be had: flush here instead.
            if (auto error = pending[i]->flush(); error && !firstError) {
                firstError = error;
                failedHere = files[i].path;
            }
        }
    }
    if (auto error = pending.empty() ? std::error_code() : pending[0]->flush();
        error && !firstError) {
        firstError = error;
        failedHere = files[0].path;
    }
    for (std::size_t i = 0; i < flushes.size(); ++i) {
        if (auto error = flushes[i].get(); error && !firstError) {
            firstError = error;
            failedHere = files[flushed[i]].path;
        }
    }
    if (firstError) {
        if (failed) {
            *failed = failedHere;
        }
        return firstError;
    }
    // Naming and renaming one file after the other keeps at most one named temporary file in
    // existence at any moment.
    std::set<fs::path> folders;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        PendingFile* file = pending[i].get();
        std::error_code error = file->name();
        if (!error) {
            error = file->commit();
        }
        if (error && !firstError) {
            firstError = error;
            failedHere = files[i].path;
        } else if (!error) {
            folders.insert(folderOf(file->target()));
        }
    }
    for (const auto& folder : folders) {
        if (auto error = syncFolder(folder); error && !firstError) {
            firstError = error;
            failedHere = folder;
        }
    }
    if (firstError && failed) {
        *failed = failedHere;
    }
    return firstError;
}

} // namespace lumetta::os
