#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

struct _cairo_surface;

namespace lumetta::gfx {

// The largest picture side any surface may have; larger requests give an empty surface.
inline constexpr int kMaxSurfaceSide = 16384;

// A 32-bit premultiplied picture (0xAARRGGBB words, see Color.h). Moves, never copies
// implicitly. An empty surface (no pixels) stands for "no picture" and is valid everywhere:
// drawing from it does nothing, reading from it gives transparent black.
//
// share() gives a second surface over the same pixels, so that many holders of one decoded
// picture keep one copy. Sharing is invisible to the holders: the first write through any of
// them (the mutable row(), setPixel, fill, a Painter) gives that one its own copy first.
class Surface {
    struct Pixels;

public:
    // Refers to a surface's pixels without keeping them alive.
    class Weak {
    public:
        // The pixels as a shared surface while any surface still holds them; empty after.
        Surface lock() const;

    private:
        friend class Surface;
        std::weak_ptr<Pixels> pixels_;
    };

    Surface() = default;
    // Transparent black pixels; empty when a side is not positive or above kMaxSurfaceSide,
    // or memory is short.
    Surface(int width, int height);
    // A surface over pixels it does not own, such as a display's framebuffer: stride counts
    // pixels, and the memory must outlive the surface. Empty when a size is out of range.
    static Surface over(Pixel* pixels, int width, int height, int stride);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Another surface over the same pixels (see the class comment).
    Surface share() const;
    Weak weak() const;
    // Whether other surfaces hold these pixels too.
    bool shared() const;
    // Gives this surface pixels of its own when they are shared; writers call it first.
    void detach();
    // Marks the pixels as an unchanged original (a picture as decoded, say). The first write
    // through any holder clears the mark, so whoever keeps a Weak to hand the original out
    // again can tell it still is one.
    void seal();
    bool sealed() const;

    bool empty() const { return surface_ == nullptr; }
    explicit operator bool() const { return !empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {width_, height_}; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    // Distance between rows, in pixels.
    int stride() const { return stride_; }

    // Whole-row access for loops. The mutable form tells the compositor the pixels changed.
    std::span<const Pixel> row(int y) const;
    std::span<Pixel> row(int y);

    // Out-of-range reads give 0; out-of-range writes are ignored.
    Pixel pixel(int x, int y) const;
    void setPixel(int x, int y, Pixel value);
    // The colour a pixel shows (alpha dropped), as the system's 0x00BBGGRR.
    SysColor colorAt(int x, int y) const;

    void fill(Pixel value);
    Surface clone() const;
    // A new surface of rect's size holding that part of this one; parts outside are
    // transparent. Empty when rect is empty or this surface is.
    Surface crop(const Rect& rect) const;

    bool savePng(const std::filesystem::path& path) const;
    std::vector<std::uint8_t> encodePng() const;

    // For the painter and the text engine only; a painter detaches its target first.
    _cairo_surface* native() const { return surface_; }

private:
    void adopt(std::shared_ptr<Pixels> pixels);

    std::shared_ptr<Pixels> pixels_;
    _cairo_surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0; // in pixels
    Pixel* data_ = nullptr;
};

} // namespace lumetta::gfx
