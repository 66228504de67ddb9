#pragma once

#include "platform/gfx/Picture.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace lumetta::gfx {

// Decoded picture files, so that a file read by many holders is decoded once and its pixels
// are held once (Surface::share). A file is the same while its path, device, inode, size and
// modification time are; a changed file is read again. A picture stays in the cache while any
// holder keeps it; small ones also after that, for the next holder. Failures are not kept: a
// missing file is looked for again every time.
class PictureCache {
public:
    // Pictures of at most this many bytes of pixels stay after their last holder is gone.
    static constexpr std::size_t kKeptBytes = std::size_t(256) << 10;

    struct Stats {
        std::size_t decodes = 0; // files read and decoded
        std::size_t shares = 0;  // loads answered with pixels already decoded
    };

    // The process's cache.
    static PictureCache& process();

    // As loadPictureFile; the surface shares its pixels with every other load of the same file.
    // A holder that writes into the picture gets its own copy first.
    LoadedPicture load(const std::filesystem::path& path);

    Stats stats() const;
    // How often `path` was decoded.
    std::size_t decodes(const std::filesystem::path& path) const;
    // Forgets every picture (holders keep theirs) and the counts.
    void clear();

private:
    struct Identity {
        unsigned long long device = 0, inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        Surface::Weak weak;
        Surface kept; // small pictures only
        std::size_t decodes = 0;
    };

    static std::string keyOf(const std::filesystem::path& path);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    Stats stats_;
};

} // namespace lumetta::gfx
