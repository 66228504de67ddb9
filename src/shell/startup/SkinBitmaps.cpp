/*
 * Loads the four widget bitmaps from the built-in resources one by one and registers each that
 * decodes, counting them.
 */
#include "shell/startup/SkinBitmaps.h"

#include "platform/gfx/Picture.h"
#include "skin/resources/ConfiguratorResources.h"
#include "skin/widgets/SkinBitmapResources.h"

namespace lumetta {

int registerSkinBitmaps() {
    int registered = 0;
    for (const int id : {skinbitmap::ScrollBar, skinbitmap::ScrollBarSmall,
                         skinbitmap::ScrollBarMedium, skinbitmap::SubMenuArrow}) {
        gfx::LoadedPicture picture = gfx::loadPicture(findConfiguratorResource("BMP", id));
        // A failed load is skipped without stopping the rest, so the count can be below four.
        if (picture.ok()) {
            RegisterSkinBitmapResource(id, std::move(picture.surface));
            ++registered;
        }
    }
    return registered;
}

} // namespace lumetta
