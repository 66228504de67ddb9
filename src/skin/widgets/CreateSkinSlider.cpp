/*
 * Builds a horizontal slider from a layout entry. It places the slider at the entry's rectangle
 * moved by the context offset, gives it three thumb pictures loaded from files, then adds three
 * track pictures through WithLooks. The tracks are cut at the slider's rectangle from the
 * context's normal, down and disabled pictures. Last, it sets the range 0 to max.
 */
#include "skin/widgets/CreateSkinSlider.h"

#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/DeferredLooks.h"
#include "skin/widgets/SkinPictures.h"

namespace lumetta {

SkinRect CreateSkinSlider(CPngHSliderBar& slider, int id, const SkinContext& context,
                          std::u16string_view section, std::u16string_view key, int max,
                          ui::Window& parent, const SliderThumbFiles& thumbs,
                          bool thumbTopAligned) {
    const XmlDoc& layout = context.layout ? *context.layout : SkinStore::Process().Layout();
    SkinRect entry = ParseSkinRect(SkinValue(layout, section, key));
    const gfx::Rect rect{entry.left + context.dx, entry.top + context.dy, entry.right + context.dx,
                         entry.bottom + context.dy};
    // The thumbs are loaded before the window exists and moved into it right after Create.
    gfx::Surface normal, second, hot;
    LoadPictureFile(thumbs.normal, normal);
    LoadPictureFile(thumbs.second, second);
    LoadPictureFile(thumbs.hot, hot);
    slider.Create(parent, rect, id);
    slider.SetThumbs(std::move(normal), std::move(second), std::move(hot));
    slider.SetThumbTopAligned(thumbTopAligned);
    // The context and rect are captured by value because the cut may run later, once the dialog
    // has its pictures. The tracks are always cut at the moved rectangle; there is no whole-image
    // case.
    WithLooks(context, [&slider, context, rect] {
        gfx::Surface trackNormal, trackFilled, trackDisabled;
        CutImage(trackNormal, context.normal, rect);
        CutImage(trackFilled, context.down, rect);
        CutImage(trackDisabled, context.disabled, rect);
        slider.SetTracks(std::move(trackNormal), std::move(trackFilled), std::move(trackDisabled));
    });
    slider.SetRange(0, max);
    return entry;
}

} // namespace lumetta
