#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace lumetta::os {

// A number as the C library reads one from a command-line word: leading blanks, an optional
// sign, then decimal digits up to the first other character; 0 without digits. Values beyond
// the int range stop at its ends, so an overlong number can never wrap into a small one.
constexpr int readDecimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), INT32_MAX + 1LL);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace lumetta::os
