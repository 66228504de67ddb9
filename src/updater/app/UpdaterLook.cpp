/*
 * Loads the updater's embedded resources: the XML layout, pictures by type and ID, mask regions,
 * and text placements with their colors.
 */
#include "updater/app/UpdaterLook.h"

#include "platform/gfx/Picture.h"
#include "skin/files/SkinLookup.h"
#include "skin/widgets/SkinPictures.h"
#include "updater/resources/UpdaterResources.h"

namespace lumetta {

XmlDoc loadUpdaterLayout() {
    XmlDoc layout;
    const auto bytes = findResource("XML", updater_res::kLayout);
    // The layout must be loaded, parsed and indexed in this order before any SkinValue lookup can
    // use it.
    layout.LoadFromMemory(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    layout.ParseText();
    layout.IndexEntries();
    return layout;
}

gfx::Surface loadUpdaterPicture(std::string_view type, int id) {
    gfx::LoadedPicture picture = gfx::loadPicture(findResource(type, id));
    // A picture that fails to load comes back as an empty surface, which callers test with
    // empty().
    return picture.ok() ? std::move(picture.surface) : gfx::Surface{};
}

std::optional<gfx::Region> updaterMaskRegion(int id) {
    auto region = RegionFromMask(loadUpdaterPicture("BMP", id));
    // An empty region becomes nullopt, the same as no region, so callers' fallback to a
    // rectangular window covers both.
    if (region && region->empty()) {
        return std::nullopt;
    }
    return region;
}

TextPlace readTextPlace(XmlDoc& layout, std::u16string_view key) {
    const SkinRect entry = ParseSkinRect(SkinValue(layout, u"CONFIRM", key));
    TextPlace place;
    place.rect = {entry.left, entry.top, entry.right, entry.bottom};
    const std::u16string color = SkinAttribute(layout, u"CONFIRM", key, u"COLOR");
    // Without a COLOR attribute the place keeps TextPlace's default color.
    if (!color.empty()) {
        place.color = static_cast<gfx::SysColor>(SkinNumber(color));
    }
    return place;
}

} // namespace lumetta
