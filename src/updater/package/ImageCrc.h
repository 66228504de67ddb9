#pragma once

#include "updater/package/PackageHeader.h"

#include <cstdint>
#include <span>

namespace lumetta {

// The integrity check of one slot: a CRC-32 (the reflected 0xEDB88320 polynomial, as zip and
// Ethernet use it) over the slot's plain firmware block followed by its plain version block.
// It lives in the four reserved bytes at offset 76 of the slot's entry, little-endian; 0 means
// "not recorded", which packages made by older packers have, so they stay valid.
std::uint32_t imageCrc(std::span<const std::uint8_t> firmware,
                       std::span<const std::uint8_t> version);

std::uint32_t storedImageCrc(const ImageEntry& image);
void storeImageCrc(ImageEntry& image, std::uint32_t crc);

} // namespace lumetta
