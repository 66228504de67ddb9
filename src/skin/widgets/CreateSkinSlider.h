#pragma once

#include "skin/files/SkinRect.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/SkinContext.h"

#include <filesystem>
#include <string_view>

namespace lumetta {

// The pictures of a slider's thumb: the thumb, an unused second picture, the thumb while hovered
// or dragged.
struct SliderThumbFiles {
    std::filesystem::path normal;
    std::filesystem::path second;
    std::filesystem::path hot;
};

// Places slider from the layout entry section/key (the context's layout, else the process's),
// moved by the context's offset; loads the thumbs, cuts the empty track from the context's normal
// picture, the filled track from its down picture and the disabled track from its disabled one;
// range 0 to max. Returns the parsed entry.
SkinRect CreateSkinSlider(CPngHSliderBar& slider, int id, const SkinContext& context,
                          std::u16string_view section, std::u16string_view key, int max,
                          ui::Window& parent, const SliderThumbFiles& thumbs, bool thumbTopAligned);

} // namespace lumetta
