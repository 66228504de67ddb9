/*
 * Writes a byte block as uppercase hex pairs followed by one checksum pair, and reads such text
 * back. The checksum is the block's byte sum modulo 256: {0x01, 0xFF} becomes "01FF00", as 0x100
 * wraps to 0x00.
 */
#include "profiles/StructValue.h"

#include "platform/os/HexDigit.h"

#include <vector>

namespace lumetta {

namespace {

constexpr char16_t HEX_DIGITS[] = u"0123456789ABCDEF";

void appendByte(std::u16string& out, std::uint8_t byte) {
    out.push_back(HEX_DIGITS[byte >> 4]);
    out.push_back(HEX_DIGITS[byte & 0x0F]);
}

} // namespace

std::u16string encodeStructValue(std::span<const std::uint8_t> block) {
    std::u16string out;
    out.reserve(2 * block.size() + 2);
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : block) {
        appendByte(out, byte);
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    appendByte(out, sum);
    return out;
}

bool decodeStructValue(std::u16string_view value, std::span<std::uint8_t> block) {
    // Two digits per byte plus two for the checksum; a wrong length fails before any digit is
    // read.
    if (value.size() != 2 * block.size() + 2) {
        return false;
    }
    std::vector<std::uint8_t> bytes(block.size() + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = os::hexDigitValue(value[2 * i]);
        const int low = os::hexDigitValue(value[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    if (sum != bytes.back()) {
        return false;
    }
    // The block is written only after every check passed, so a failed decode leaves it as it was.
    std::copy(bytes.begin(), bytes.end() - 1, block.begin());
    return true;
}

} // namespace lumetta
