/*
 * A table-driven CRC-32. The 256-entry table is built at compile time, and update folds bytes into
 * a running value one at a time. imageCrc runs the firmware and then the version block as one
 * stream, between an all-ones start and a final inversion. The stored value is packed into and out
 * of an entry's Reserved bytes little-endian.
 */
#include "updater/package/ImageCrc.h"

#include <array>

namespace lumetta {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

} // namespace

std::uint32_t imageCrc(std::span<const std::uint8_t> firmware,
                       std::span<const std::uint8_t> version) {
    return update(update(0xFFFFFFFFu, firmware), version) ^ 0xFFFFFFFFu;
}

std::uint32_t storedImageCrc(const ImageEntry& image) {
    const auto& r = image.Reserved;
    return std::uint32_t(r[0]) | std::uint32_t(r[1]) << 8 | std::uint32_t(r[2]) << 16 |
           std::uint32_t(r[3]) << 24;
}

void storeImageCrc(ImageEntry& image, std::uint32_t crc) {
    for (std::size_t i = 0; i < image.Reserved.size(); ++i) {
        // Byte i takes bits 8i to 8i+7, e.g. 0x11223344 is stored as 44, 33, 22, 11.
        image.Reserved[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
}

} // namespace lumetta
