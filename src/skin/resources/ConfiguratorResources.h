// The configurator's built-in pictures, looked up by resource type and number as the program's
// resources are.
#pragma once

#include "platform/os/EmbeddedResource.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace lumetta {

namespace configurator_res {
inline constexpr int kProgramIcon = 128;  // "ICO": 256, 48, 32 and 16 pixels
inline constexpr int kScrollBar36 = 131;  // "BMP": scroll-bar parts, 9 x 3 cells of 36 pixels
inline constexpr int kScrollBar13 = 133;  // "BMP": the same with 13-pixel cells
inline constexpr int kScrollBar18 = 134;  // "BMP": the same with 18-pixel cells
inline constexpr int kSubMenuArrow = 136; // "BMP": the arrow of a row that opens a sub-menu
} // namespace configurator_res

// Type "BMP" or "ICO".
using ConfiguratorResource = os::EmbeddedResource;

// The bytes of a resource (type compared without regard to case); empty when there is none.
std::span<const std::uint8_t> findConfiguratorResource(std::string_view type, int id);

std::span<const ConfiguratorResource> configuratorResources();

} // namespace lumetta
