// How the desktop knows both programs' windows: the class it groups them by, which is the
// desktop entry's id, and the program icon at the sizes a desktop picks from.
#pragma once

#include "platform/gfx/Surface.h"

#include <vector>

namespace lumetta {

inline constexpr const char* DESKTOP_CLASS = "com.wrenfield.Lumetta";

// The program icon's pictures (resource 128), largest first; empty when it does not decode.
std::vector<gfx::Surface> programIconPictures();

} // namespace lumetta
