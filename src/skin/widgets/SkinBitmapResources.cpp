#include "skin/widgets/SkinBitmapResources.h"

#include <map>
#include <memory>

namespace lumetta {

namespace {

// Pictures keep their address for the process's life once registered: widgets hold pointers.
std::map<int, std::unique_ptr<gfx::Surface>>& table() {
    static std::map<int, std::unique_ptr<gfx::Surface>> pictures;
    return pictures;
}

} // namespace

const gfx::Surface* SkinBitmapResource(int id) {
    auto it = table().find(id);
    return it == table().end() || it->second->empty() ? nullptr : it->second.get();
}

void RegisterSkinBitmapResource(int id, gfx::Surface picture) {
    auto& slot = table()[id];
    if (!slot) {
        slot = std::make_unique<gfx::Surface>();
    }
    *slot = std::move(picture);
}

} // namespace lumetta
