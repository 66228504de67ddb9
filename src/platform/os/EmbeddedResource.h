// Resources built into a program file at build time, looked up by type and number as the
// program's own resources are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumetta::os {

struct EmbeddedResource {
    std::string_view type; // "XML", "JPG", "BMP", "ICO"
    int id = 0;
    std::span<const std::uint8_t> bytes;
};

// The bytes of resource type/id in table; empty when there is none. Types compare without regard
// to ASCII case, as resource types do.
std::span<const std::uint8_t> findEmbeddedResource(std::span<const EmbeddedResource> table,
                                                   std::string_view type, int id);

} // namespace lumetta::os
