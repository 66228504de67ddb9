#pragma once

#include "platform/gfx/Surface.h"
#include "skin/files/XmlDoc.h"

#include <cstdint>

namespace lumetta {

class DeferredLooks;

// A dialog's pictures and offset, handed to every helper that creates one of its controls. The
// pictures are borrowed from the dialog; a null picture is a look the controls go without.
struct SkinContext {
    const gfx::Surface* normal = nullptr;
    // Non-white pixels give each control's shape; none for ordinary dialogs.
    const gfx::Surface* mask = nullptr;
    const gfx::Surface* over = nullptr;
    const gfx::Surface* down = nullptr;
    const gfx::Surface* disabled = nullptr;
    // false: a control cuts its looks at its own rectangle from dialog-sized pictures;
    // true: the pictures are the control's own and are cut from (0, 0).
    bool wholeImage = false;
    // The layout document entries are read from; null means the process's skin layout.
    const XmlDoc* layout = nullptr;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // Set while the dialog has not read its pictures yet: controls hand their cuts of the
    // pictures above to it, to run once the pictures are there.
    DeferredLooks* deferred = nullptr;
    // Set while the dialog has its normal and disabled pictures but not yet its hover and
    // pressed ones (CBaseDlg::stateLooksLater): controls cut their normal and disabled looks at
    // once and hand the cuts of the others to it, to run once those pictures are there.
    DeferredLooks* stateLooks = nullptr;
};

} // namespace lumetta
