#pragma once

namespace lumetta::os {

// The value of one hexadecimal digit of either case, or -1. Takes any character width, so the
// same rule reads UTF-16 document text and byte strings.
constexpr int hexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a' + 10);
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A' + 10);
    }
    return -1;
}

} // namespace lumetta::os
