#pragma once

// Private to the picture loader: one entry per format, all with the same contract.

#include "platform/gfx/Picture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lumetta::gfx::detail {

using Bytes = std::span<const std::uint8_t>;

LoadedPicture pictureFailure(PictureError error, std::string detail);
// TooLarge or None for the dimensions against the limits.
PictureError checkDimensions(std::int64_t width, std::int64_t height, const PictureLimits& limits);

LoadedPicture decodePng(Bytes bytes, const PictureLimits& limits);
LoadedPicture decodeJpeg(Bytes bytes, const PictureLimits& limits);
LoadedPicture decodeGif(Bytes bytes, const PictureLimits& limits);
LoadedPicture decodeBmp(Bytes bytes, const PictureLimits& limits);
LoadedPicture decodeIco(Bytes bytes, const PictureLimits& limits);

// A device-independent bitmap without the file header, as icons store them. In icon form the
// height covers the colour image and the transparency mask below it.
enum class DibForm { Plain, Icon };
LoadedPicture decodeDib(Bytes dib, Bytes whole, std::size_t pixelOffset, DibForm form,
                        const PictureLimits& limits);

// The bytes of a picture file, or none with the reason in `failure`: a file larger than any
// picture within the limits needs is not read.
std::optional<std::vector<std::uint8_t>> readPictureFile(const std::filesystem::path& path,
                                                         const PictureLimits& limits,
                                                         LoadedPicture& failure);

// For an uncompressed 1-, 4- or 8-bit bitmap file (the form window masks take): hands each row
// to `row` with its number from the top, decoded, and returns true. Any other file, or a damaged
// one, gets no rows and false: the caller decodes it whole instead.
bool paletteBitmapRows(Bytes bytes, const PictureLimits& limits,
                       const std::function<void(int, std::span<const Pixel>)>& row);

} // namespace lumetta::gfx::detail
