/*
 * Converts byte spans to lowercase hex text and back, and parses unsigned 32-bit numbers written
 * in decimal or with a 0x prefix; each parser returns nullopt instead of a partial result when any
 * part of its input is malformed.
 */
#include "kbsim/HexText.h"

#include "platform/os/HexDigit.h"

#include <charconv>

namespace lumetta::kbsim {

namespace {} // namespace

std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High nibble first, so 0xA7 becomes "a7" and every byte yields exactly two characters.
        text.push_back(DIGITS[b >> 4]);
        text.push_back(DIGITS[b & 0x0F]);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text) {
    // Odd length can never split into whole bytes, so it is rejected before any digit is read.
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = os::hexDigitValue(text[i]);
        const int lo = os::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return bytes;
}

std::optional<std::uint32_t> parseNumber(std::string_view text) {
    int base = 10;
    // The size test keeps a bare "0x" in base 10, where from_chars stops after "0" and the end
    // check below rejects it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Rejects trailing characters ("12z"), a leading sign and values above 4294967295, which
    // from_chars reports as out of range.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace lumetta::kbsim
