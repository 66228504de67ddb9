// Tests watch the skin lookups a window makes: every section/key asked of a skin document, and
// whether it was there. Nothing watches in the program.
#pragma once

#include "skin/files/XmlDoc.h"

#include <string_view>

namespace lumetta {

using SkinLookupObserver = void (*)(const XmlDoc& document, std::u16string_view section,
                                    std::u16string_view key, bool found);

// Sets the observer (null: none); returns the one set before. User-interface thread only.
SkinLookupObserver SetSkinLookupObserver(SkinLookupObserver observer);

} // namespace lumetta
