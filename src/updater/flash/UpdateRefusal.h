#pragma once

#include "device/channel/CommandCatalogue.h"
#include "updater/package/FirmwarePackage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumetta::flash {

// Offsets into the keyboard's firmware information (answer bytes 4 to 63 of 0x12/0x00).
inline constexpr std::size_t INFO_MODEL_ID = 4;
inline constexpr std::size_t INFO_LAYOUT_ID = 20;
inline constexpr std::size_t INFO_PAGE_SIZE = 32;
inline constexpr std::size_t INFO_PAGE_COUNT = 34;
inline constexpr std::size_t INFO_START_ADDRESS = 36;

std::uint16_t infoU16(const FirmwareInfoBlock& info, std::size_t offset);

// The size of the keyboard's firmware area: page size times pages.
std::uint32_t firmwareAreaSize(const FirmwareInfoBlock& info);

// What the chosen slot must be for the keyboard before anything that changes it is sent: a
// block size of 1 to 60, a version block holding both 60-byte records, and an image that fits
// in the keyboard's firmware area. The reason a slot fails, as one line, or nothing.
std::optional<std::string> imageRefusal(const FirmwarePackage& package, int slot,
                                        const FirmwareInfoBlock& info);

// Why no slot was chosen (selectImage's -1, -2, -3), as one line.
std::string selectionRefusal(const PackageHeader& header, int selectedImage,
                             const FirmwareInfoBlock& info);

} // namespace lumetta::flash
