#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Dialog.h"
#include "skin/files/XmlDoc.h"
#include "skin/widgets/CBitmapBtn.h"

#include <string_view>

namespace lumetta {

// What an updater window cuts its buttons from: its background, one hover picture that is the
// pressed look too, a disabled picture and the embedded layout. Borrowed from the window.
struct UpdaterButtonLooks {
    const gfx::Surface& background;
    const gfx::Surface& over;
    const gfx::Surface& disabled;
    const XmlDoc& layout;
};

// The updater's skinned button from entry section/key, owned by `window`.
CBitmapBtn* addUpdaterButton(ui::Dialog& window, const UpdaterButtonLooks& looks,
                             std::u16string_view section, std::u16string_view key);

} // namespace lumetta
