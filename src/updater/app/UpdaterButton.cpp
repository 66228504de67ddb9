/*
 * Creates one skinned updater button from a layout entry and hands its ownership to the dialog.
 */
#include "updater/app/UpdaterButton.h"

#include "skin/widgets/CreateSkinButton.h"

#include <memory>

namespace lumetta {

CBitmapBtn* addUpdaterButton(ui::Dialog& window, const UpdaterButtonLooks& looks,
                             std::u16string_view section, std::u16string_view key) {
    SkinContext context;
    context.normal = &looks.background;
    context.over = &looks.over;
    // The pressed look reuses the hover picture.
    context.down = &looks.over;
    context.disabled = &looks.disabled;
    context.layout = &looks.layout;
    auto button = std::make_unique<CUpdaterBitmapBtn>();
    CreateSkinButton(*button, section, key, context, window);
    // The returned pointer stays valid as long as the window that adopted the button.
    return static_cast<CBitmapBtn*>(&window.adopt(std::move(button)));
}

} // namespace lumetta
