/*
 * Converts between UTF-8 and UTF-16 through code points, using the UTF-8 decoder and encoder. It
 * also cuts UTF-16 text without splitting a surrogate pair.
 */
#include "platform/os/Utf16.h"

#include "platform/os/Utf8.h"

namespace lumetta::os {

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    // U+1F600 becomes 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // A UTF-8 byte never yields more than one UTF-16 unit, so this reserve always suffices.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        appendUtf16(out, decodeUtf8(text, pos));
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t code =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, code);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(out, kReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string_view cutUtf16(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) {
        return text;
    }
    std::size_t end = maxUnits;
    // With maxUnits 3 and a pair at units 2 and 3, the cut falls at 2, so the high half is not
    // left alone.
    if (end > 0 && isHighSurrogate(text[end - 1]) && isLowSurrogate(text[end])) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace lumetta::os
