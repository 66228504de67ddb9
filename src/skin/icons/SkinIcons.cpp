/*
 * Paints a control's icon files into the dialog's state pictures so that the control's looks are
 * later cut with the icon already in them. PaintSkinIcon reads the control's layout rectangle and
 * moves it by the context offset. It then builds a lambda that loads one named icon file and
 * blends it onto a pair of pictures. Depending on the dialog's context, the work runs now, waits
 * until the deferred pictures are read, or is split so that the hover and pressed half waits for
 * LoadStateLooks.
 */
#include "skin/icons/SkinIcons.h"

#include "platform/gfx/Painter.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinPictures.h"

#include <filesystem>
#include <string>

namespace lumetta {

namespace {

// The result is true when at least one picture received the icon; empty pictures, such as ones not
// yet read or already released, are skipped rather than treated as failure.
bool paintOnto(const gfx::Surface& icon, gfx::Point at, std::initializer_list<gfx::Surface*> onto) {
    bool painted = false;
    for (gfx::Surface* picture : onto) {
        if (picture->empty()) {
            continue;
        }
        gfx::Painter painter(*picture);
        painter.blend(icon, at);
        painted = true;
    }
    return painted;
}

} // namespace

bool PaintSkinIcon(CBaseDlg& dlg, std::u16string_view key) {
    // An owned copy of the key is captured because the view may not outlive this call; the queued
    // call runs after context.deferred is cleared, so it paints instead of queuing again.
    if (dlg.context.deferred) {
        WithLooks(dlg.context, [&dlg, key = std::u16string(key)] { PaintSkinIcon(dlg, key); });
        return false;
    }
    SkinStore& store = SkinStore::Process();
    const std::u16string iconSection = std::u16string(key) + u"_ICON";
    // A layout document carried by the dialog's context takes precedence over the process's
    // layout.
    const XmlDoc& layout = dlg.context.layout ? *dlg.context.layout : store.Layout();
    const SkinRect rect = ParseSkinRect(SkinValue(layout, dlg.section, key));
    const gfx::Point at{rect.left + dlg.context.dx, rect.top + dlg.context.dy};
    const auto paint = [&dlg, iconSection, at](std::u16string_view iconKey,
                                               std::initializer_list<gfx::Surface*> onto) {
        SkinStore& store = SkinStore::Process();
        const std::filesystem::path folder =
            store.ProgramFolder() / "Skins" / dlg.skinFolder / "Icon";
        const std::u16string name = SkinValue(store.Skins(), iconSection, iconKey);
        gfx::Surface icon;
        // A missing entry or any nonzero result from LoadPictureFile counts as nothing painted.
        if (name.empty() || LoadPictureFile(folder / Utf16ToUtf8(name), icon) != 0) {
            return false;
        }
        return paintOnto(icon, at, onto);
    };
    if (dlg.context.stateLooks) {
        // The hover and pressed pictures come later; their icons with them.
        dlg.context.stateLooks->add([&dlg, paint] { paint(u"ICON_DOWN", {&dlg.over, &dlg.down}); });
        // Only the normal and disabled pictures exist now, so only ICON_NORMAL's result is
        // returned.
        return paint(u"ICON_NORMAL", {&dlg.background, &dlg.disabled});
    }
    // Both are attempted as separate statements, so a missing normal icon does not stop the down
    // icon from being painted.
    const bool normal = paint(u"ICON_NORMAL", {&dlg.background, &dlg.disabled});
    const bool down = paint(u"ICON_DOWN", {&dlg.over, &dlg.down});
    return normal || down;
}

} // namespace lumetta
