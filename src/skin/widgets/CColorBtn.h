#pragma once

#include "skin/widgets/CBitmapBtn.h"

namespace lumetta {

// A picture button carrying a colour swatch: the swatch is coloured from a shape picture whose
// red byte gives each pixel's coverage, and drawn with that per-pixel alpha over the look. No
// caption is drawn.
class CColorBtn : public CBitmapBtn {
public:
    // Cuts the swatch and its shape at source from shape, to be drawn at (x, y); the colour has to
    // be set again.
    void SetSwatch(const gfx::Surface& shape, const gfx::Rect& source, int x, int y);
    // Colours the swatch; nothing happens when it already shows this colour.
    void SetSwatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void SetShowSwatch(bool show);
    void SetSwatchAlpha(std::uint8_t alpha);
    void SetRepaintOnChange(bool repaint) { repaintOnChange_ = repaint; }

    const gfx::Surface& Swatch() const { return swatch_; }
    gfx::SysColor SwatchColor() const { return swatchColor_; }
    bool ColorValid() const { return colorValid_; }
    bool ShowSwatch() const { return showSwatch_; }
    int SwatchX() const { return swatchX_; }
    int SwatchY() const { return swatchY_; }

    LookChoice ChooseLook(const DrawState& state) const override;

protected:
    void drawItem(gfx::Painter& painter, const DrawState& state) override;

private:
    gfx::Surface swatch_;
    gfx::Surface swatchShape_;
    int swatchX_ = 0;
    int swatchY_ = 0;
    std::uint8_t swatchAlpha_ = 255;
    gfx::SysColor swatchColor_ = 0;
    bool colorValid_ = false;
    bool showSwatch_ = true;
    bool repaintOnChange_ = true;
};

} // namespace lumetta
