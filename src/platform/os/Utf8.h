#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetta::os {

// UTF-8 decoding and encoding, shared by every text conversion. Decoding accepts any input: a
// malformed sequence (a stray continuation byte, a cut-off sequence, an overlong form, a
// surrogate or a value above U+10FFFF) becomes U+FFFD, consumes one byte, and decoding goes on.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at text[pos] (pos < text.size()); advances pos past it.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t code);

std::u32string utf8ToCodePoints(std::string_view text);
std::string codePointsToUtf8(std::u32string_view text);

} // namespace lumetta::os
