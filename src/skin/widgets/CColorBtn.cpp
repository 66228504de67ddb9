#include "skin/widgets/CColorBtn.h"

#include "platform/gfx/Painter.h"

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
    gfx::Surface coloured = swatchShape_.clone();
    for (int y = 0; y < coloured.height(); ++y) {
        std::span<gfx::Pixel> row = coloured.row(y);
        for (gfx::Pixel& px : row) {
            const unsigned c = gfx::pixelRed(px);
            if (c == 0) {
                continue;
            }
            // Stored premultiplied, so the coverage c is both the alpha and the channels' scale.
            px = gfx::makePixel(std::uint8_t(c), std::uint8_t(c * red / 255),
                                std::uint8_t(c * green / 255), std::uint8_t(c * blue / 255));
        }
    }
    swatch_ = std::move(coloured);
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
