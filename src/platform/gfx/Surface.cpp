/*
 * Backs Surface with cairo ARGB32 image surfaces held through a shared Pixels block. Constructors,
 * share() and Weak::lock() all go through adopt, which caches the cairo surface, size, stride in
 * pixels and data pointer. Copy-on-write rests on the use count: the mutable row() calls detach(),
 * which clones when others hold the block and otherwise clears the sealed flag. setPixel, fill and
 * crop's copying write through that row(). Readers flush cairo first so its drawing is in memory.
 */
#include "platform/gfx/Surface.h"

#include <cairo.h>

#include <cstring>
#include <utility>

namespace lumetta::gfx {

// The pixels one or more surfaces share; the cairo surface goes when the last of them does.
struct Surface::Pixels {
    explicit Pixels(cairo_surface_t* s) : surface(s) {}
    ~Pixels() { cairo_surface_destroy(surface); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    cairo_surface_t* surface;
    // Lives in the shared block, so a seal set through one holder is seen through all of them.
    bool sealed = false;
};

Surface::Surface(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    adopt(std::make_shared<Pixels>(s));
}

Surface Surface::over(Pixel* pixels, int width, int height, int stride) {
    Surface out;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide || stride < width) {
        return out;
    }
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, stride * 4);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return out;
    }
    out.adopt(std::make_shared<Pixels>(s));
    return out;
}

void Surface::adopt(std::shared_ptr<Pixels> pixels) {
    cairo_surface_t* s = pixels->surface;
    pixels_ = std::move(pixels);
    surface_ = s;
    width_ = cairo_image_surface_get_width(s);
    height_ = cairo_image_surface_get_height(s);
    // cairo reports bytes per row, which may exceed width * 4; stride_ keeps that distance in
    // pixels.
    stride_ = cairo_image_surface_get_stride(s) / 4;
    data_ = reinterpret_cast<Pixel*>(cairo_image_surface_get_data(s));
}

Surface::~Surface() = default;

Surface::Surface(Surface&& other) noexcept
    : pixels_(std::move(other.pixels_)), surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)), data_(std::exchange(other.data_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        // The old pixels move into gone and are released when this block ends, after the new ones
        // are taken over.
        Surface gone(std::move(*this));
        pixels_ = std::move(other.pixels_);
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

Surface Surface::share() const {
    Surface out;
    if (pixels_) {
        out.adopt(pixels_);
    }
    return out;
}

Surface::Weak Surface::weak() const {
    Weak out;
    out.pixels_ = pixels_;
    return out;
}

Surface Surface::Weak::lock() const {
    Surface out;
    if (std::shared_ptr<Pixels> pixels = pixels_.lock()) {
        out.adopt(std::move(pixels));
    }
    return out;
}

bool Surface::shared() const {
    return pixels_ && pixels_.use_count() > 1;
}

void Surface::detach() {
    if (shared()) {
        *this = clone();
    } else if (pixels_) {
        pixels_->sealed = false;
    }
}

void Surface::seal() {
    if (pixels_) {
        pixels_->sealed = true;
    }
}

bool Surface::sealed() const {
    return pixels_ && pixels_->sealed;
}

std::span<const Pixel> Surface::row(int y) const {
    if (empty() || y < 0 || y >= height_) {
        return {};
    }
    // Makes pending cairo drawing land in memory before the caller reads it.
    cairo_surface_flush(surface_);
    return {data_ + std::size_t(y) * std::size_t(stride_), std::size_t(width_)};
}

std::span<Pixel> Surface::row(int y) {
    if (empty() || y < 0 || y >= height_) {
        return {};
    }
    detach();
    cairo_surface_flush(surface_);
    // Tells cairo its memory is being changed outside it.
    cairo_surface_mark_dirty(surface_);
    return {data_ + std::size_t(y) * std::size_t(stride_), std::size_t(width_)};
}

Pixel Surface::pixel(int x, int y) const {
    if (x < 0 || x >= width_) {
        return 0;
    }
    auto r = row(y);
    return r.empty() ? 0 : r[std::size_t(x)];
}

void Surface::setPixel(int x, int y, Pixel value) {
    if (x < 0 || x >= width_) {
        return;
    }
    auto r = row(y);
    if (!r.empty()) {
        r[std::size_t(x)] = value;
    }
}

SysColor Surface::colorAt(int x, int y) const {
    return sysColorFromPixel(pixel(x, y));
}

void Surface::fill(Pixel value) {
    // Only the first row() call can clone; after that the pixels belong to this surface alone.
    for (int y = 0; y < height_; ++y) {
        auto r = row(y);
        std::fill(r.begin(), r.end(), value);
    }
}

Surface Surface::clone() const {
    return crop(bounds());
}

Surface Surface::crop(const Rect& rect) const {
    if (empty() || rect.empty()) {
        return {};
    }
    Surface out(rect.width(), rect.height());
    if (out.empty()) {
        return out;
    }
    // Example: rect {-2, -2, 3, 3} on a 4 by 4 surface gives a 5 by 5 out and inside {0, 0, 3, 3}.
    // Source row 0 goes to out row 2 at column 2, and the rest of out stays transparent black.
    Rect inside = rect.intersected(bounds());
    for (int y = inside.top; y < inside.bottom; ++y) {
        auto src = row(y).subspan(std::size_t(inside.left), std::size_t(inside.width()));
        auto dst = out.row(y - rect.top);
        std::memcpy(dst.data() + (inside.left - rect.left), src.data(), src.size_bytes());
    }
    return out;
}

bool Surface::savePng(const std::filesystem::path& path) const {
    if (empty()) {
        return false;
    }
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> Surface::encodePng() const {
    std::vector<std::uint8_t> out;
    if (empty()) {
        return out;
    }
    auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface_, sink, &out) != CAIRO_STATUS_SUCCESS) {
        // An empty result thus means either an empty surface or a failed encode.
        out.clear();
    }
    return out;
}

} // namespace lumetta::gfx
