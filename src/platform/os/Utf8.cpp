/*
 * Decodes and encodes UTF-8 one code point at a time. The whole-string conversions here and in the
 * UTF-16 code loop over these two functions.
 */
#include "platform/os/Utf8.h"

#include <cstdint>

namespace lumetta::os {

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    // pos must be below text.size(), because text[pos] is read without a check.
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    // Fewer than extra bytes remain after the lead, so the sequence is cut off.
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<std::uint8_t>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacementCharacter;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, which is below the minimum of 0x80, so it is an overlong form. Leads F5
    // to F7 give values above 0x10FFFF.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += extra + 1;
    return code;
}

void appendUtf8(std::string& out, char32_t code) {
    // Values that cannot be encoded are written as U+FFFD rather than as ill-formed bytes.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = kReplacementCharacter;
    }
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::u32string utf8ToCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        out.push_back(decodeUtf8(text, pos));
    }
    return out;
}

std::string codePointsToUtf8(std::u32string_view text) {
    std::string out;
    // Each code point takes at least one byte, so this reserve is a lower bound.
    out.reserve(text.size());
    for (char32_t code : text) {
        appendUtf8(out, code);
    }
    return out;
}

} // namespace lumetta::os
