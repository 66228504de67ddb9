/*
 * Keeps one decoded copy of each picture file per process, keyed by normalised path and checked
 * against the file's stat identity, so loads of an unchanged file share pixels. load() looks up
 * the entry under the mutex, decodes outside it on a miss, then stores a weak handle and, for
 * small pictures, a strong one; counts are kept under the same mutex.
 */
#include "platform/gfx/PictureCache.h"

#include <sys/stat.h>

namespace lumetta::gfx {

PictureCache& PictureCache::process() {
    static PictureCache cache;
    return cache;
}

// Purely lexical: a/./b.png and a/b.png share one key, but the file system is not consulted.
std::string PictureCache::keyOf(const std::filesystem::path& path) {
    return path.lexically_normal().string();
}

LoadedPicture PictureCache::load(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        // Nothing to keep: the loader says what is wrong.
        return loadPictureFile(path);
    }
    const Identity identity{info.st_dev, info.st_ino, std::uint64_t(info.st_size),
                            info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    const std::string key = keyOf(path);
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        if (found != entries_.end() && found->second.identity == identity) {
            Surface pixels = found->second.weak.lock();
            // Only a live, still-sealed surface is shared; anything else falls through to a fresh
            // decode.
            if (pixels.sealed()) {
                ++stats_.shares;
                LoadedPicture out;
                out.surface = std::move(pixels);
                return out;
            }
        }
    }
    // Decoded outside the lock: pictures of different files may be read at the same time.
    LoadedPicture loaded = loadPictureFile(path);
    std::lock_guard lock(mutex_);
    ++stats_.decodes;
    // Two loads of the same uncached file may both decode here; the later one replaces the entry.
    Entry& entry = entries_[key];
    ++entry.decodes;
    entry.identity = identity;
    // Emptied before the result is checked, so a failed or empty decode leaves nothing to share
    // while its decode is still counted.
    entry.weak = {};
    entry.kept = {};
    if (!loaded.ok() || loaded.surface.empty()) {
        return loaded;
    }
    loaded.surface.seal();
    entry.weak = loaded.surface.weak();
    const std::size_t bytes = std::size_t(loaded.surface.stride()) * 4 * loaded.surface.height();
    // 256 KiB is 262144 bytes; with a stride of 256, a picture 256 rows tall is kept and one of
    // 257 rows is not.
    if (bytes <= kKeptBytes) {
        entry.kept = loaded.surface.share();
    }
    return loaded;
}

PictureCache::Stats PictureCache::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::size_t PictureCache::decodes(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(keyOf(path));
    return found == entries_.end() ? 0 : found->second.decodes;
}

void PictureCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    stats_ = {};
}

} // namespace lumetta::gfx
