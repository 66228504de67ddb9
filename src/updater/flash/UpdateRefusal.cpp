/*
 * Turns a package and the keyboard's firmware information block into one-line refusal reasons.
 * imageRefusal checks, in order, the block size, the slot number, the length of the slot's version
 * block, and whether the image fits the firmware area, and returns the first failure.
 * selectionRefusal explains selectImage's failure codes. Sixteen-bit fields of the block are read
 * low byte first by infoU16.
 */
#include "updater/flash/UpdateRefusal.h"

#include "updater/package/ImageSelection.h"
#include "updater/package/VersionBlock.h"

#include <cstdio>

namespace lumetta::flash {

namespace {

// The model id as text when it is printable, else in hexadecimal.
std::string modelText(std::span<const std::uint8_t> id) {
    // Zero bytes are skipped. A single byte outside 0x20 to 0x7E switches to hexadecimal of every
    // byte, zeros included, e.g. {0x41, 0x00} gives "A" in quotes while {0x41, 0x01} gives 4101.
    std::string text;
    bool printable = true;
    for (const std::uint8_t byte : id) {
        if (byte == 0) {
            continue;
        }
        printable = printable && byte >= 0x20 && byte < 0x7F;
        text.push_back(static_cast<char>(byte));
    }
    if (printable) {
        return "\"" + text + "\"";
    }
    std::string hex;
    for (const std::uint8_t byte : id) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

} // namespace

std::uint16_t infoU16(const FirmwareInfoBlock& info, std::size_t offset) {
    // Low byte first: bytes 0x00, 0x02 give 512. offset + 1 must lie inside the block.
    return static_cast<std::uint16_t>(info[offset] | info[offset + 1] << 8);
}

std::uint32_t firmwareAreaSize(const FirmwareInfoBlock& info) {
    // Widened before multiplying, so 65535 times 65535 cannot overflow int; 512-byte pages times
    // 256 pages gives 131072.
    return std::uint32_t{infoU16(info, INFO_PAGE_SIZE)} *
           std::uint32_t{infoU16(info, INFO_PAGE_COUNT)};
}

std::optional<std::string> imageRefusal(const FirmwarePackage& package, int slot,
                                        const FirmwareInfoBlock& info) {
    const int blockSize = package.header.BlockSize;
    if (blockSize == 0 || blockSize > MAX_BLOCK_SIZE) {
        return "the firmware package is damaged: its block size is " + std::to_string(blockSize) +
               " (1 to 60 allowed)";
    }
    if (slot < 0 || slot >= IMAGE_SLOTS) {
        return "no image was chosen";
    }
    const auto index = static_cast<std::size_t>(slot);
    const std::size_t version = package.version[index].size();
    if (version < VERSION_BLOCK_SIZE) {
        return "the firmware package is damaged: the version block of slot " +
               std::to_string(slot) + " has " + std::to_string(version) +
               " bytes (at least 120 needed)";
    }
    const std::size_t image = package.firmware[index].size();
    const std::uint32_t area = firmwareAreaSize(info);
    // An image exactly the size of the area passes, e.g. 131072 bytes against 512 times 256.
    if (image > area) {
        return "the image of slot " + std::to_string(slot) + " (" + std::to_string(image) +
               " bytes) is larger than the keyboard's firmware area (" + std::to_string(area) +
               " bytes)";
    }
    return std::nullopt;
}

std::string selectionRefusal(const PackageHeader& header, int selectedImage,
                             const FirmwareInfoBlock& info) {
    // The layout case reports the id read from the information block; the model case shows both
    // ids through modelText.
    switch (selectedImage) {
    case SELECT_LAYOUT_ERROR:
        return "the firmware package has no image for layout " +
               std::to_string(infoU16(info, INFO_LAYOUT_ID));
    case SELECT_HARDWARE_MISMATCH:
        return "the keyboard's model " +
               modelText(std::span(info).subspan(INFO_MODEL_ID, MODEL_ID_SIZE)) +
               " differs from the firmware package's " + modelText(header.ModelId);
    default:
        return "the keyboard's information could not be read";
    }
}

} // namespace lumetta::flash
