#pragma once

namespace lumetta {

// Decodes the numbered bitmaps the widgets draw with (scroll-bar parts 131, 133, 134 and the
// sub-menu arrow 136) from the configurator's built-in pictures and registers them for the
// widgets. Returns how many were registered; one that is missing or does not decode is left out.
int registerSkinBitmaps();

} // namespace lumetta
