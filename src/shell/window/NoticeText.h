#pragma once

#include <string>

namespace lumetta {

// Why a keyboard could not be opened, as written for a terminal, made into the extra text of the
// "NO_KEYBOARD" notice: a sentence on a line of its own below the notice's text.
std::u16string noticeText(const std::string& reason);

} // namespace lumetta
