// Draws a keyboard of keyboards.xml into the LED page and makes what the program reads beside
// it: the key map document (rectangles, LEDs, palette places) and the mask the key colours are
// laid over the keycaps through.
#pragma once

#include "ArtDescription.h"
#include "Canvas.h"
#include "FontSet.h"
#include "LayoutDocument.h"
#include "WindowPainter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skinforge {

// Where a keyboard element puts its keys: the origin of every key rectangle, in the page's
// pixels at the skin's scale, and each key's rectangle relative to it.
struct KeyPlacement {
    int originX = 0;
    int originY = 0;
    int width = 0; // of the key area (the mask)
    int height = 0;
    // In the layout's key order, relative to the origin: the rectangles of the key map. An
    // L-shaped key's takes in both its parts, and with them a corner of the key below its
    // upper part, whose own rectangle is the smaller one.
    std::vector<Box> keys;
};

// The two parts of a key's cap: the lower one, as tall as the key, and the upper one, one row
// tall and as wide as the key's rectangle. A plain key's parts are both its rectangle.
struct KeyShape {
    Box lower;
    Box upper;
};

class KeyboardPainter {
public:
    KeyboardPainter(const Art& art, const FontSet& fonts, std::vector<std::string>& problems);

    // The layout named by a keyboard element, or null (reported while loading).
    const KeyboardLayout* layoutOf(const Element& e) const;
    KeyPlacement place(const Element& e, const KeyboardLayout& layout) const;
    // Where the parts of a key lie, from its rectangle in the placement.
    KeyShape shapeOf(const KeyCap& key, const Box& keyRect) const;

    // The keyboard in one of the page's looks: dark keycaps in the normal one, crimson ones in the
    // hover and pressed ones, which the key buttons of this layout cut their faces from. Every
    // look keeps the legends, so a key names itself while the pointer is on it.
    void paint(Canvas& c, const Element& e, Look look, bool report);

    // Red channel: how strongly the key colour shows. 1 over the key's own rectangle, so that
    // nothing of the button's look is blacked out, up to 255 on the key top; the legend and the
    // dark keyline around it stay unlit so that it reads on every colour.
    std::unique_ptr<Canvas> mask(const Element& e, const KeyboardLayout& layout);

    // KEYBOARD: KEY_NUM, BUTTON_KEY_COLOR (origin and mask size), BUTTON_n "name,x,y,w,h,,led";
    // LED: BUTTON_n "name,row,column,0,0,,0".
    std::vector<LayoutEntry> keyMap(const Element& e, const KeyboardLayout& layout) const;

private:
    void paintKey(Canvas& c, const KeyCap& key, const Box& b, Look look, bool report);
    bool legendPath(Canvas& c, const KeyCap& key, const Box& face, bool report);
    void arrowPath(Canvas& c, const std::string& direction, const Box& face);
    double legendHalo() const;
    Box capTop(const Box& b) const;

    const Colour& colour(const std::string& name) const;

    const Art& art_;
    const FontSet& fonts_;
    std::vector<std::string>& problems_;
    Scaler s_;
};

} // namespace skinforge
