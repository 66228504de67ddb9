#include "skin/widgets/CColorBtn.h"

#include "platform/gfx/Painter.h"

#include <utility>

namespace lumetta {

void CColorBtn::SetSwatch(const gfx::Surface& shape, const gfx::Rect& source, int x, int y) {
    swatchShape_ = shape.crop(source);
    swatch_ = swatchShape_.clone();
    swatchX_ = x;
    swatchY_ = y;
    colorValid_ = false;
    invalidate();
}

void CColorBtn::SetSwatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const gfx::SysColor color = gfx::sysColor(red, green, blue);
    if (colorValid_ && color == swatchColor_) {
        return;
    }
    // Recoloured in place from the shape: a swatch is mostly runs of one coverage, so each pixel
    // reuses the last result until the coverage changes.
    if (swatch_.size() != swatchShape_.size()) {
        swatch_ = swatchShape_.clone();
    }
    unsigned lastCoverage = 0;
    gfx::Pixel lastPixel = 0;
    for (int y = 0; y < swatchShape_.height(); ++y) {
        std::span<const gfx::Pixel> shape = std::as_const(swatchShape_).row(y);
        std::span<gfx::Pixel> out = swatch_.row(y);
        for (std::size_t x = 0; x < shape.size(); ++x) {
            // Stored premultiplied, so the coverage c is both the alpha and the channels' scale.
            const unsigned c = gfx::pixelRed(shape[x]);
            if (c != lastCoverage) {
                lastCoverage = c;
                lastPixel =
                    gfx::makePixel(std::uint8_t(c), std::uint8_t(c * red / 255),
                                   std::uint8_t(c * green / 255), std::uint8_t(c * blue / 255));
            }
            out[x] = c == 0 ? shape[x] : lastPixel;
        }
    }
    swatchColor_ = color;
    colorValid_ = true;
    if (repaintOnChange_) {
        invalidate();
        update();
    }
}

void CColorBtn::SetShowSwatch(bool show) {
    if (show == showSwatch_) {
        return;
    }
    showSwatch_ = show;
    if (repaintOnChange_) {
        invalidate();
    }
}

void CColorBtn::SetSwatchAlpha(std::uint8_t alpha) {
    swatchAlpha_ = alpha;
    invalidate();
}

CBitmapBtn::LookChoice CColorBtn::ChooseLook(const DrawState& state) const {
    // A colour button has no check mode and no inverse hover.
    return PlainLook(state);
}

void CColorBtn::drawItem(gfx::Painter& painter, const DrawState& state) {
    painter.copy(LookPicture(ChooseLook(state).look), {0, 0});
    if (showSwatch_) {
        painter.blend(swatch_, swatch_.bounds(), {swatchX_, swatchY_}, swatchAlpha_);
    }
}

} // namespace lumetta
