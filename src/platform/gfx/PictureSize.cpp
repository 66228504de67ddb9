/*
 * Finds a picture's width and height cheaply: PNG and JPEG sizes come from their headers, and
 * anything else, or a header size out of range, falls back to a full decode through loadPicture
 * with default limits. pictureFileSize reads the file up to a fixed cap and passes the bytes on.
 */
#include "platform/gfx/Picture.h"

#include "platform/os/RegularFile.h"

#include <vector>

namespace lumetta::gfx {

namespace {

std::uint32_t bigEndian(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | b[at + std::size_t(i)];
    }
    return value;
}

std::optional<Size> pngSize(std::span<const std::uint8_t> b) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') {
        return std::nullopt;
    }
    // The 8-byte signature and the chunk's length and type fill bytes 0 to 15, so width and height
    // are the 4-byte values at 16 and 20.
    return Size{int(bigEndian(b, 16, 4)), int(bigEndian(b, 20, 4))};
}

std::optional<Size> jpegSize(std::span<const std::uint8_t> b) {
    std::size_t at = 2; // after the start of image
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the step of 2 + length
        // below.
        const std::size_t length = bigEndian(b, at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) {
                return std::nullopt;
            }
            // A frame header is length, precision, height, width: FF C0 00 11 08 01 E0 02 80 gives
            // height 480 and width 640.
            return Size{int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2))};
        }
        // End of image or start of scan before any frame header means no size here; a length under
        // 2 cannot cover itself.
        if (marker == 0xD9 || marker == 0xDA || length < 2) { // the image data came first
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<Size> pictureSize(std::span<const std::uint8_t> bytes) {
    std::optional<Size> size;
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
        bytes[3] == 'G') {
        size = pngSize(bytes);
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        size = jpegSize(bytes);
    }
    // Zero, negative or oversized header values are not returned; they fall through to a full
    // decode, whose failure gives none.
    if (size && size->width > 0 && size->height > 0 && size->width <= kMaxSurfaceSide &&
        size->height <= kMaxSurfaceSide) {
        return size;
    }
    // Anything else: the size of what decoding gives.
    LoadedPicture decoded = loadPicture(bytes);
    if (!decoded.ok() || decoded.surface.empty()) {
        return std::nullopt;
    }
    return decoded.surface.size();
}

std::optional<Size> pictureFileSize(const std::filesystem::path& path) {
    // Far beyond any picture the programs show.
    constexpr std::size_t MAX_BYTES = std::size_t(256) << 20;
    const os::FileContent content = os::readFileLimited(path, MAX_BYTES);
    if (content.status != os::FileContent::Status::Ok) {
        return std::nullopt;
    }
    return pictureSize(content.bytes);
}

} // namespace lumetta::gfx
