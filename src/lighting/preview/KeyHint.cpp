/*
 * Builds "R:r,G:g,B:b" as decimal text, then widens each char to one UTF-16 unit; this is exact
 * because the text is plain ASCII.
 */
#include "lighting/preview/KeyHint.h"

#include <string>

namespace lumetta {

std::u16string keyHint(Color color) {
    const std::string text = "R:" + std::to_string(colorRed(color)) +
                             ",G:" + std::to_string(colorGreen(color)) +
                             ",B:" + std::to_string(colorBlue(color));
    return std::u16string(text.begin(), text.end());
}

} // namespace lumetta
