/*
 * Picks a decoder by the leading bytes of a picture and reads picture files within size limits.
 * loadPicture tests each signature in turn and hands the bytes to the matching format decoder, or
 * fails with UnknownFormat; loadPictureFile reads the whole file first and prefixes the path to
 * any decoder failure. pictureFailure and checkDimensions give the decoders one way to report
 * errors and test sizes.
 */
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoders.h"
#include "platform/os/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace lumetta::gfx {
namespace detail {

LoadedPicture pictureFailure(PictureError error, std::string detail) {
    LoadedPicture out;
    out.error = error;
    out.detail = std::move(detail);
    return out;
}

PictureError checkDimensions(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
    // The product is evaluated only once both sides pass maxSide; e.g. maxSide 100 and maxPixels
    // 5000 refuse 80x80 (6400) but take 50x100.
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        return PictureError::TooLarge;
    }
    return PictureError::None;
}

} // namespace detail

namespace {

using detail::Bytes;

bool startsWith(Bytes bytes, std::initializer_list<std::uint8_t> prefix) {
    if (bytes.size() < prefix.size()) {
        return false;
    }
    return std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool looksLikeIco(Bytes bytes) {
    // Reserved 0, type 1 (icon) or 2 (cursor), at least one entry.
    return bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 &&
           (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0 && (bytes[4] != 0 || bytes[5] != 0);
}

} // namespace

LoadedPicture loadPicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return detail::decodePng(bytes, limits);
    }
    if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        return detail::decodeJpeg(bytes, limits);
    }
    // GIF8 alone is matched, so both GIF87a and GIF89a reach the decoder, which judges the rest of
    // the header.
    if (startsWith(bytes, {'G', 'I', 'F', '8'})) {
        return detail::decodeGif(bytes, limits);
    }
    if (startsWith(bytes, {'B', 'M'})) {
        return detail::decodeBmp(bytes, limits);
    }
    if (looksLikeIco(bytes)) {
        return detail::decodeIco(bytes, limits);
    }
    return detail::pictureFailure(PictureError::UnknownFormat, "no known picture signature");
}

namespace detail {

std::optional<std::vector<std::uint8_t>> readPictureFile(const std::filesystem::path& path,
                                                         const PictureLimits& limits,
                                                         LoadedPicture& failure) {
    // No picture within the limits needs more bytes than its raw pixels plus generous headers,
    // so a larger file is refused before it is read into memory. Only a regular file is read: a
    // pipe named like a picture would block for ever.
    const std::uint64_t limit = std::uint64_t(limits.maxPixels) * 4 + (1u << 20);
    os::FileContent content = os::readFileLimited(
        path, std::size_t(std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max())));
    if (content.status == os::FileContent::Status::TooLarge) {
        failure = pictureFailure(PictureError::TooLarge, path.string() + ": file too large");
        return std::nullopt;
    }
    if (content.status != os::FileContent::Status::Ok) {
        failure = pictureFailure(PictureError::CannotOpen, path.string());
        // When the reader gives no error code, EIO is reported, so systemError is non-zero for
        // every CannotOpen set here.
        failure.systemError = content.error ? content.error.value() : EIO;
        return std::nullopt;
    }
    return std::move(content.bytes);
}

} // namespace detail

LoadedPicture loadPictureFile(const std::filesystem::path& path, const PictureLimits& limits) {
    LoadedPicture out;
    // On failure readPictureFile has already written the reason into out, which is returned as it
    // is.
    const auto bytes = detail::readPictureFile(path, limits, out);
    if (!bytes) {
        return out;
    }
    out = loadPicture(*bytes, limits);
    if (!out.ok()) {
        // Decoder details name no file, so the path is prefixed here; readPictureFile's messages
        // already carry it.
        out.detail = path.string() + ": " + out.detail;
    }
    return out;
}

const char* pictureErrorName(PictureError error) {
    switch (error) {
    case PictureError::None:
        return "none";
    case PictureError::CannotOpen:
        return "cannot open";
    case PictureError::UnknownFormat:
        return "unknown format";
    case PictureError::Malformed:
        return "malformed";
    case PictureError::TooLarge:
        return "too large";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

} // namespace lumetta::gfx
