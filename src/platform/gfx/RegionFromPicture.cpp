/*
 * Turns a picture into the region of its non-white pixels. Each row becomes a list of runs of
 * inside pixels. regionFromRows merges consecutive rows with equal runs into bands and hands one
 * rectangle per run per band to Region::fromRects. Pictures in memory take their runs from Surface
 * rows. Picture files go first to the row-by-row palette bitmap reader, which keeps only each
 * row's runs; anything it does not take is decoded whole into a surface.
 */
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoders.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Surface.h"

#include <functional>
#include <optional>
#include <vector>

namespace lumetta::gfx {
namespace {

bool isOutside(Pixel p) {
    // White in premultiplied form is 0xFFFFFFFF; anything with alpha 0 is transparent.
    return p == 0xFFFFFFFFu || pixelAlpha(p) == 0 ||
           sysColorFromPixel(p) == sysColor(255, 255, 255);
}

// A half-open span [left, right) of inside pixels within one row.
struct Run {
    int left;
    int right;
    friend bool operator==(const Run&, const Run&) = default;
};

// Replaces runs with the row's runs, left to right; right is the first outside pixel after the
// run. A 5-pixel row with only pixels 1 and 2 inside gives {1, 3}.
void runsOfRow(std::span<const Pixel> row, std::vector<Run>& runs) {
    runs.clear();
    int n = int(row.size());
    int x = 0;
    while (x < n) {
        while (x < n && isOutside(row[std::size_t(x)])) {
            ++x;
        }
        if (x == n) {
            break;
        }
        int start = x;
        while (x < n && !isOutside(row[std::size_t(x)])) {
            ++x;
        }
        runs.push_back({start, x});
    }
}

void emitBand(const std::vector<Run>& runs, int top, int bottom, std::vector<Rect>& out) {
    for (const Run& r : runs) {
        out.push_back({r.left, top, r.right, bottom});
    }
}

// Rows with the same runs as the row above widen its band.
Region regionFromRows(int height, const std::function<void(int, std::vector<Run>&)>& runsOf) {
    std::vector<Rect> rects;
    std::vector<Run> band;
    std::vector<Run> current;
    int bandTop = 0;
    for (int y = 0; y < height; ++y) {
        runsOf(y, current);
        // Example: rows with runs {2,5}, {2,5}, {0,3}. Row 1 joins row 0's band. Row 2 emits
        // {2,0,5,2} and starts a band, and the final emit gives {0,2,3,3}. At y == 0 the starting
        // band is empty and emits nothing.
        if (y > 0 && current == band) {
            continue;
        }
        emitBand(band, bandTop, y, rects);
        // After the swap current holds the old band, so runsOf must replace its contents rather
        // than append to them.
        band.swap(current);
        bandTop = y;
    }
    emitBand(band, bandTop, height, rects);
    return Region::fromRects(rects);
}

} // namespace

Region regionFromPicture(const Surface& picture) {
    return regionFromRows(picture.height(), [&picture](int y, std::vector<Run>& runs) {
        runsOfRow(picture.row(y), runs);
    });
}

std::optional<Region> regionFromPictureFile(const std::filesystem::path& file) {
    const PictureLimits limits;
    LoadedPicture unreadable;
    const auto bytes = detail::readPictureFile(file, limits, unreadable);
    if (!bytes) {
        return std::nullopt;
    }
    // Palette bitmaps come a row at a time (bottom-up ones last row first): only their runs are
    // kept, never the pixels of the whole picture.
    std::vector<std::vector<Run>> rows;
    const auto keepRuns = [&rows](int y, std::span<const Pixel> pixels) {
        // Growing to y + 1 lets rows arrive in any order; rows never delivered stay without runs.
        if (std::size_t(y) >= rows.size()) {
            rows.resize(std::size_t(y) + 1);
        }
        runsOfRow(pixels, rows[std::size_t(y)]);
    };
    if (detail::paletteBitmapRows(*bytes, limits, keepRuns)) {
        return regionFromRows(int(rows.size()), [&rows](int y, std::vector<Run>& runs) {
            runs = rows[std::size_t(y)];
        });
    }
    const LoadedPicture picture = loadPicture(*bytes, limits);
    if (!picture.ok() || picture.surface.empty()) {
        return std::nullopt;
    }
    return regionFromPicture(picture.surface);
}

} // namespace lumetta::gfx
