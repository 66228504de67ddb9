/*
 * Decodes a version record's text as little-endian UTF-16 from byte 4 on.
 */
#include "shell/dialogs/FirmwareVersionText.h"

namespace lumetta {

namespace {
constexpr std::size_t TEXT_OFFSET = 4;
constexpr char16_t ERASED = 0xFFFF;
} // namespace

std::u16string firmwareVersionText(const FirmwareRecordBlock& record) {
    std::u16string text;
    // i + 1 < size keeps a trailing odd byte from being read.
    for (std::size_t i = TEXT_OFFSET; i + 1 < record.size(); i += 2) {
        const auto unit = static_cast<char16_t>(record[i] | record[i + 1] << 8);
        if (unit == 0 || unit == ERASED) {
            break;
        }
        text += unit;
    }
    return text;
}

} // namespace lumetta
