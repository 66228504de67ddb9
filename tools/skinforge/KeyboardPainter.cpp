#include "KeyboardPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace skinforge {
namespace {

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

RectF rectOf(const Box& b) {
    return {double(b.x), double(b.y), double(b.w), double(b.h)};
}

Box shrink(const Box& b, int left, int top, int right, int bottom) {
    return {b.x + left, b.y + top, b.w - left - right, b.h - top - bottom};
}

} // namespace

KeyboardPainter::KeyboardPainter(const Art& art, const FontSet& fonts,
                                 std::vector<std::string>& problems)
    : art_(art), fonts_(fonts), problems_(problems), s_{art.skin.scale} {}

const Colour& KeyboardPainter::colour(const std::string& name) const {
    static const Colour missing{255, 0, 255};
    auto it = art_.style.colours.find(name);
    return it == art_.style.colours.end() ? missing : it->second;
}

const KeyboardLayout* KeyboardPainter::layoutOf(const Element& e) const {
    auto it = art_.keyboards.layouts.find(e.layout);
    return it == art_.keyboards.layouts.end() ? nullptr : &it->second;
}

KeyPlacement KeyboardPainter::place(const Element& e, const KeyboardLayout& layout) const {
    const int quarter = art_.keyboards.unit / 4;
    const int gap = art_.keyboards.gap;
    const int width = layout.width * quarter;
    const int height = layout.height * quarter;
    const int baseX = e.box.x + (e.box.w - width) / 2;
    const int baseY = e.box.y + (e.box.h - height) / 2;
    KeyPlacement p;
    p.originX = s_.px(baseX);
    p.originY = s_.px(baseY);
    p.width = s_.px(baseX + width) - p.originX;
    p.height = s_.px(baseY + height) - p.originY;
    for (const KeyCap& key : layout.keys) {
        const int left = s_.px(baseX + key.x * quarter + gap);
        const int top = s_.px(baseY + key.y * quarter + gap);
        const int right = s_.px(baseX + (key.x + key.w) * quarter - gap);
        const int bottom = s_.px(baseY + (key.y + key.h) * quarter - gap);
        // An L-shaped key's rectangle takes in its upper part's reach to the left.
        const int reach = key.topLeft > 0 ? s_.px(key.topLeft * quarter) : 0;
        p.keys.push_back(
            {left - reach - p.originX, top - p.originY, right - left + reach, bottom - top});
    }
    return p;
}

// The flat top the finger rests on: the cap's side shows more at the bottom, as seen slightly
// from the front.
Box KeyboardPainter::capTop(const Box& b) const {
    return shrink(b, s_.px(2), s_.px(1), s_.px(2), s_.px(4));
}

void KeyboardPainter::paint(Canvas& c, const Element& e, Look look, bool report) {
    const KeyboardLayout* layout = layoutOf(e);
    if (!layout) {
        return;
    }
    const Box area = s_.box(e.box);
    const double radius = s_.len(art_.style.radius);
    c.roundedRect(rectOf(area), radius);
    c.setVerticalGradient(area.y, area.y + area.h, colour("plate-top"), colour("plate-bottom"));
    c.fill();
    c.roundedRect({area.x + 0.5, area.y + 0.5, area.w - 1.0, area.h - 1.0}, radius - 0.5);
    c.setColour(colour("outline"));
    c.stroke(1);

    const KeyPlacement p = place(e, *layout);
    for (std::size_t i = 0; i < layout->keys.size(); ++i) {
        Box b = p.keys[i];
        b.x += p.originX;
        b.y += p.originY;
        paintKey(c, layout->keys[i], b, look, report);
    }
}

void KeyboardPainter::paintKey(Canvas& c, const KeyCap& key, const Box& b, Look look, bool report) {
    // Side and top gradients of the cap in each look: hovered and pressed caps take the crimson
    // of every other control's hover and pressed faces.
    const bool hot = look == Look::Over || look == Look::Down;
    const bool down = look == Look::Down;
    const Colour& sideTop = colour(!hot ? "cap-side-top" : down ? "down-bottom" : "hot-bottom");
    const Colour& sideBottom = colour(!hot ? "cap-side-bottom" : "down-bottom");
    const Colour& faceTop = colour(!hot ? "cap-top-light" : down ? "down-top" : "hot-top");
    const Colour& faceBottom = colour(!hot ? "cap-top" : down ? "down-bottom" : "hot-bottom");
    const double radius = s_.len(4);
    const KeyShape shape = shapeOf(key, b);
    const Box top = capTop(shape.lower);
    const Box upperTop = capTop(shape.upper);
    for (const Box& body : {shape.lower, shape.upper}) {
        c.roundedRect(rectOf(body), radius);
        c.setVerticalGradient(body.y, body.y + body.h, sideTop, sideBottom);
        c.fill();
    }
    for (const Box& face : {top, upperTop}) {
        c.roundedRect(rectOf(face), radius * 0.75);
        c.setVerticalGradient(face.y, face.y + face.h, faceTop, faceBottom);
        c.fill();
    }
    // The light legend sits in a dark keyline: whatever colour lights the key top around it, the
    // mask leaves both unlit, so the legend reads light on dark on every key colour.
    cairo_t* cr = c.cr();
    if (legendPath(c, key, upperTop, report)) {
        c.setColour(colour("legend-halo"));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, legendHalo());
        cairo_stroke_preserve(cr);
        c.setColour(colour("legend"));
        cairo_fill(cr);
    }
}

// The width of the dark line drawn around a legend's strokes, half of it outside them.
double KeyboardPainter::legendHalo() const {
    return s_.len(3);
}

// The legend's outline as the current path: the arrow, or the text lines from the face's top
// left corner. False when the key has no legend.
bool KeyboardPainter::legendPath(Canvas& c, const KeyCap& key, const Box& face, bool report) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    if (!key.arrow.empty()) {
        arrowPath(c, key.arrow, face);
        return true;
    }
    const int pad = s_.px(1);
    const Box room = shrink(face, pad, s_.px(1), pad, 0);
    std::string text;
    for (std::size_t i = 0; i < key.lines.size(); ++i) {
        text += (i ? "\n" : "") + key.lines[i];
    }
    if (text.empty()) {
        return false;
    }
    LayoutPtr layout(pango_layout_new(fonts_.context(cr)));
    PangoFontDescription* font = fonts_.describe("body", s_.len(art_.keyboards.legend));
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_spacing(layout.get(), -int(s_.len(2) * PANGO_SCALE));
    pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    const bool fits = logical.width <= room.w && ink.y + ink.height - logical.y <= room.h;
    const bool complete = pango_layout_get_unknown_glyphs_count(layout.get()) == 0;
    if (report && (!fits || !complete)) {
        problems_.push_back(art_.skin.name + ": the legend of key '" + key.name + "' " +
                            (complete ? "does not fit its key at scale " + std::to_string(s_.scale)
                                      : std::string("has characters its font lacks")));
    }
    cairo_move_to(cr, room.x - logical.x, room.y - logical.y);
    pango_cairo_layout_path(cr, layout.get());
    return true;
}

KeyShape KeyboardPainter::shapeOf(const KeyCap& key, const Box& keyRect) const {
    if (key.topLeft <= 0) {
        return {keyRect, keyRect};
    }
    const int reach = s_.px(key.topLeft * art_.keyboards.unit / 4);
    const int rowHeight = s_.px(art_.keyboards.unit - 2 * art_.keyboards.gap);
    return {{keyRect.x + reach, keyRect.y, keyRect.w - reach, keyRect.h},
            {keyRect.x, keyRect.y, keyRect.w, rowHeight}};
}

// A small solid triangle in the middle of the key top.
void KeyboardPainter::arrowPath(Canvas& c, const std::string& direction, const Box& face) {
    cairo_t* cr = c.cr();
    const double cx = face.x + face.w / 2.0;
    const double cy = face.y + face.h / 2.0;
    const double r = s_.len(5);
    const double turn = direction == "up"      ? 0
                        : direction == "right" ? 0.5
                        : direction == "down"  ? 1
                                               : 1.5;
    const double cosT = std::cos(turn * M_PI);
    const double sinT = std::sin(turn * M_PI);
    const auto corner = [&](double x, double y) {
        cairo_line_to(cr, cx + x * cosT - y * sinT, cy + x * sinT + y * cosT);
    };
    corner(0, -r);
    corner(r * 0.9, r * 0.6);
    corner(-r * 0.9, r * 0.6);
    cairo_close_path(cr);
}

std::unique_ptr<Canvas> KeyboardPainter::mask(const Element& e, const KeyboardLayout& layout) {
    const KeyPlacement p = place(e, layout);
    auto owned = std::make_unique<Canvas>(p.width, p.height);
    Canvas& m = *owned;
    cairo_t* cr = m.cr();
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    auto grey = [&](double v) { cairo_set_source_rgb(cr, v / 255, v / 255, v / 255); };
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const Box& b = p.keys[i];
        const KeyCap& key = layout.keys[i];
        const KeyShape shape = shapeOf(key, b);
        // Everything of a key stays inside its rectangle: the colour of the gaps is never drawn.
        // An L-shaped key's rectangle holds gap beside its parts, which stays at 1 too.
        cairo_save(cr);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_clip(cr);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        grey(1);
        cairo_fill(cr);
        for (const Box& body : {shape.lower, shape.upper}) {
            m.roundedRect(rectOf(body), s_.len(4));
        }
        grey(96);
        cairo_fill(cr);
        // The glow: the key top lit fully, fading over its edge down the cap's side. Each step
        // covers both parts of an L-shaped key at once, so that one never dims the other.
        const int steps = std::max(2, s_.px(3));
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double out = s_.len(2) * (1 - t);
            for (const Box& part : {shape.lower, shape.upper}) {
                const Box top = capTop(part);
                m.roundedRect({top.x - out, top.y - out, top.w + 2 * out, top.h + 2 * out},
                              s_.len(3) + out);
            }
            grey(140 + 115 * t);
            cairo_fill(cr);
        }
        // The legend and its keyline stay unlit.
        // Their shape is gathered first, so that where line and strokes overlap the mask is
        // set once and never rounds down to 0 (black, which blacks out the key's look).
        if (legendPath(m, key, capTop(shape.upper), false)) {
            cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(cr, legendHalo());
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
            cairo_pattern_t* shapeOfLegend = cairo_pop_group(cr);
            grey(1);
            cairo_mask(cr, shapeOfLegend);
            cairo_pattern_destroy(shapeOfLegend);
        }
        cairo_restore(cr);
    }
    return owned;
}

std::vector<LayoutEntry> KeyboardPainter::keyMap(const Element& e,
                                                 const KeyboardLayout& layout) const {
    const KeyPlacement p = place(e, layout);
    std::vector<LayoutEntry> entries;
    entries.push_back({"KEYBOARD", "KEY_NUM", std::to_string(layout.keys.size()), {}});
    entries.push_back({"KEYBOARD",
                       "BUTTON_KEY_COLOR",
                       "KEY_COLOR," + std::to_string(p.originX) + "," + std::to_string(p.originY) +
                           "," + std::to_string(p.width) + "," + std::to_string(p.height) + ",,0",
                       {}});
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const Box& b = p.keys[i];
        const KeyCap& key = layout.keys[i];
        entries.push_back({"KEYBOARD",
                           "BUTTON_" + std::to_string(i + 1),
                           key.name + "," + std::to_string(b.x) + "," + std::to_string(b.y) + "," +
                               std::to_string(b.w) + "," + std::to_string(b.h) + ",," +
                               std::to_string(key.led),
                           {}});
    }
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const KeyCap& key = layout.keys[i];
        entries.push_back({"LED",
                           "BUTTON_" + std::to_string(i + 1),
                           key.name + "," + std::to_string(key.row) + "," +
                               std::to_string(key.column) + ",0,0,,0",
                           {}});
    }
    return entries;
}

} // namespace skinforge
