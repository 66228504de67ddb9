#include "skin/widgets/SkinPictures.h"

#include "platform/gfx/PictureCache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace lumetta {

namespace {

// A control whose picture is missing stays without its look; the file is named once, so that a
// damaged skin shows where it is damaged without a line at every repaint.
void reportMissingPicture(const std::filesystem::path& path, int error) {
    // A path that names no file is a picture the skin does not name at all.
    if (!path.has_filename()) {
        return;
    }
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard lock(mutex);
        if (!reported.insert(path.string()).second) {
            return;
        }
    }
    const std::string why =
        error == EINVAL ? "it is not a picture that can be decoded" : std::strerror(error);
    std::fprintf(stderr, "%s: skin picture %s cannot be used: %s\n", program_invocation_short_name,
                 path.c_str(), why.c_str());
}

} // namespace

int LoadPictureFile(const std::filesystem::path& path, gfx::Surface& picture, gfx::Size* size) {
    gfx::LoadedPicture loaded = gfx::PictureCache::process().load(path);
    if (loaded.error == gfx::PictureError::CannotOpen) {
        const int error = loaded.systemError != 0 ? loaded.systemError : ENOENT;
        reportMissingPicture(path, error);
        return error;
    }
    if (!loaded.ok() || loaded.surface.empty()) {
        reportMissingPicture(path, EINVAL);
        return EINVAL;
    }
    picture = std::move(loaded.surface);
    if (size) {
        *size = picture.size();
    }
    return 0;
}

std::optional<gfx::Region> RegionFromMask(const gfx::Surface& picture) {
    if (picture.empty()) {
        return std::nullopt;
    }
    return gfx::regionFromPicture(picture);
}

std::optional<gfx::Region> RegionFromMaskFile(const std::filesystem::path& path) {
    return gfx::regionFromPictureFile(path);
}

void CutImage(gfx::Surface& target, const gfx::Surface* source, const gfx::Rect& rect) {
    if (!source || source->empty()) {
        return;
    }
    target = source->crop(rect);
}

} // namespace lumetta
