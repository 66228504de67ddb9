/*
 * Looks up the bytes of a resource in a table by its number and its type name, comparing the name
 * without regard to ASCII case.
 */
#include "platform/os/EmbeddedResource.h"

#include "platform/os/AsciiCase.h"

#include <algorithm>

namespace lumetta::os {

namespace {

bool sameType(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

std::span<const std::uint8_t> findEmbeddedResource(std::span<const EmbeddedResource> table,
                                                   std::string_view type, int id) {
    // This is a linear scan, and the first matching entry wins.
    for (const EmbeddedResource& r : table) {
        if (r.id == id && sameType(r.type, type)) {
            return r.bytes;
        }
    }
    return {};
}

} // namespace lumetta::os
