/*
 * Paints a skin window onto a Canvas with cairo and lays out its text with Pango. paint runs every
 * element of the window, then every element of the variant, through paintElement. paintElement
 * sends each element to a drawing method chosen by its kind and, for buttons, by its look. All
 * positions go through the Scaler s_, and all colours are looked up by name in the art's style.
 * drawText is shared by every method that shows words. It appends a message to the caller's
 * problems vector only while report_ is set, and paint sets report_ on each call.
 */
#include "WindowPainter.h"

#include "KeyboardPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace skinforge {
namespace {

// Lets a unique_ptr hand a Pango layout back through g_object_unref on every exit from drawText,
// including early ones.
struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Turns an integer box into a RectF with the same edges, so fills cover exactly the box's pixels.
RectF rectOf(const Box& b) {
    return {double(b.x), double(b.y), double(b.w), double(b.h)};
}

// The same rectangle shrunk by half a pixel on each side, where a one-pixel outline belongs.
RectF outlineOf(const Box& b) {
    // Example: box {10, 20, 30, 40} gives {10.5, 20.5, 29, 39}. A stroke of width 1 centred on
    // that path lights pixel columns 10 to 39 and rows 20 to 59, just inside the box.
    return {b.x + 0.5, b.y + 0.5, b.w - 1.0, b.h - 1.0};
}

// Shared pure white for the hover highlight line, the close mark in hot looks and the cross badge
// mark.
const Colour kWhite{255, 255, 255};

} // namespace

// Keeps references to art, fonts and problems, so all three must outlive the painter. Messages
// accumulate in the caller's vector. The scale starts at the skin's scale with rowPitch 0 until
// setScale changes it.
WindowPainter::WindowPainter(const Art& art, const FontSet& fonts,
                             std::vector<std::string>& problems)
    : art_(art), fonts_(fonts), problems_(problems), s_{art.skin.scale} {}

// Looks a colour up by name in the style. A name absent from the style yields the fixed magenta
// held in a function-local static, so the returned reference stays valid after the call.
const Colour& WindowPainter::colour(const std::string& name) const {
    static const Colour missing{255, 0, 255};
    auto it = art_.style.colours.find(name);
    return it == art_.style.colours.end() ? missing : it->second;
}

// Window elements are drawn first, so variant elements paint over them.
void WindowPainter::paint(Canvas& canvas, const Window& window, const Variant& variant, Look look,
                          bool progressFilled) {
    // Texts are checked on the first drawing of each variant only; the others repeat it.
    report_ = look == Look::Normal && !progressFilled;
    for (const Element& e : window.elements) {
        paintElement(canvas, e, look, progressFilled);
    }
    for (const Element& e : variant.elements) {
        paintElement(canvas, e, look, progressFilled);
    }
}

// The save/restore pair around each element keeps its transforms, clips, line caps and joins from
// leaking into the next element. paintGlyph's translate, scale and rotate rely on this.
void WindowPainter::paintElement(Canvas& c, const Element& e, Look look, bool progressFilled) {
    cairo_save(c.cr());
    switch (e.kind) {
    case ElementKind::Frame:
        paintFrame(c, e);
        break;
    case ElementKind::Button:
        // A button with an empty box is skipped entirely, so it gets no face and no text.
        if (e.box.empty()) {
            break;
        }
        if (e.look == "close") {
            paintCloseButton(c, e, look);
        } else if (e.look == "flat") {
            paintFlatButton(c, e, look);
        } else {
            paintPushButton(c, e, look);
        }
        break;
    case ElementKind::Text:
        paintText(c, e);
        break;
    case ElementKind::Panel:
        paintPanel(c, e);
        break;
    case ElementKind::Divider:
        paintDivider(c, e);
        break;
    case ElementKind::Progress:
        paintProgress(c, e, progressFilled);
        break;
    case ElementKind::Badge:
        paintBadge(c, e);
        break;
    case ElementKind::Keyboard:
        // A fresh KeyboardPainter is built for each keyboard element and shares this painter's
        // art, fonts and problems. The current report_ flag is passed on, so keyboard texts are
        // checked on the same drawings as the rest.
        KeyboardPainter(art_, fonts_, problems_).paint(c, e, look, report_);
        break;
    case ElementKind::Ground:
        // The ground covers the whole canvas in unscaled canvas pixels, whatever the element's
        // box.
        cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
        c.setVerticalGradient(0, c.height(), colour("ground-top"), colour("ground-bottom"));
        c.fill();
        break;
    case ElementKind::Shape:
        paintShape(c, e);
        break;
    case ElementKind::Glyph:
        paintGlyph(c, e);
        break;
    case ElementKind::ScrollGrid:
        paintScrollGrid(c, e);
        break;
    case ElementKind::Field:
    case ElementKind::Value:
    case ElementKind::Area:
        break; // the program draws these, or they are plain values
    }
    cairo_restore(c.cr());
}

// Draws the whole window chrome over the full canvas, in this order: ground, title bar, a
// one-pixel line under the bar, the accent mark, the title text and the outer outline. Each later
// step paints over the earlier ones.
void WindowPainter::paintFrame(Canvas& c, const Element& e) {
    cairo_t* cr = c.cr();
    // The canvas is already in output pixels, so this box is not passed through the Scaler.
    const Box all{0, 0, c.width(), c.height()};
    const int bar = s_.px(e.bar);
    const double radius = s_.len(art_.style.radius);

    cairo_rectangle(cr, 0, 0, all.w, all.h);
    c.setVerticalGradient(0, all.h, colour("ground-top"), colour("ground-bottom"));
    c.fill();
    cairo_rectangle(cr, 0, 0, all.w, bar);
    c.setVerticalGradient(0, bar, colour("bar-top"), colour("bar-bottom"));
    c.fill();
    // A line at y = bar - 0.5 with width 1 fills pixel row bar - 1, the bar's own bottom row,
    // rather than spilling into the ground.
    cairo_move_to(cr, 0, bar - 0.5);
    cairo_line_to(cr, all.w, bar - 0.5);
    c.setColour(colour("divider"));
    c.stroke(1);

    // The accent: a short upright crimson stroke before the title, softly lit.
    const double markH = std::round(bar * 0.42);
    // Example: bar 40 gives markH = round(16.8) = 17 and top = round(23 / 2) = 12, so the mark
    // spans rows 12 to 28. Its corner radius of half its width makes the ends round.
    const RectF mark{s_.len(20), std::round((bar - markH) / 2), s_.len(4), markH};
    // The mark's path is laid twice: once for the glow and once for the solid fill on top of it.
    c.roundedRect(mark, mark.w / 2);
    c.glow(colour("accent"), s_.len(4), 0.55);
    c.roundedRect(mark, mark.w / 2);
    c.setColour(colour("accent"));
    c.fill();

    const int titleX = s_.px(36);
    // The title box starts 36 base pixels in and stops 56 base pixels short of the right edge. The
    // text is left-aligned, unwrapped and centred vertically in the bar.
    const Box title{titleX, 0, all.w - titleX - s_.px(56), bar};
    drawText(c, e, e.font, s_.len(e.size), colour(e.colour), title, Align::Left, false);

    c.roundedRect(outlineOf(all), radius);
    c.setColour(colour("outline"));
    c.stroke(1);
}

void WindowPainter::paintPushButton(Canvas& c, const Element& e, Look look) {
    cairo_t* cr = c.cr();
    const Box b = s_.box(e.box);
    // Capping the radius at half the height turns a short button into a pill instead of letting
    // corners overlap.
    const double radius = std::min(s_.len(art_.style.radius), b.h / 2.0);
    Colour text = colour("face-text");
    switch (look) {
    case Look::Normal:
        c.roundedRect(rectOf(b), radius);
        c.setVerticalGradient(b.y, b.y + b.h, colour("face-top"), colour("face-bottom"));
        c.fill();
        // The outline path sits half a pixel inside the face, so its radius is reduced by the same
        // half pixel to stay parallel with the face's curve.
        c.roundedRect(outlineOf(b), radius - 0.5);
        c.setColour(colour("face-line"));
        c.stroke(1);
        break;
    case Look::Over:
    case Look::Down: {
        bool down = look == Look::Down;
        c.roundedRect(rectOf(b), radius);
        c.setVerticalGradient(b.y, b.y + b.h, colour(down ? "down-top" : "hot-top"),
                              colour(down ? "down-bottom" : "hot-bottom"));
        c.fill();
        if (!down) {
            // A faint light along the top edge lifts the hover face off the ground.
            cairo_move_to(cr, b.x + radius, b.y + 1.5);
            cairo_line_to(cr, b.x + b.w - radius, b.y + 1.5);
            c.setColour(kWhite, 0.22);
            c.stroke(1);
        }
        // Over and Down both switch the label to hot-text; only the face colours and the highlight
        // differ.
        text = colour("hot-text");
        break;
    }
    case Look::Disabled:
        c.roundedRect(rectOf(b), radius);
        c.setColour(colour("off-face"));
        c.fill();
        text = colour("off-text");
        break;
    }
    if (!e.text.empty()) {
        drawText(c, e, e.font, s_.len(e.size), text, b, Align::Center, false);
    }
}

// Tabs and list rows: no face of their own in the normal look, crimson when hot or pressed,
// with an accent line along the bottom when pressed.
void WindowPainter::paintFlatButton(Canvas& c, const Element& e, Look look) {
    // In the normal look nothing but the label is drawn, so the surrounding window shows through.
    const Box b = s_.box(e.box);
    Colour text = colour("text");
    if (look == Look::Over || look == Look::Down) {
        const bool down = look == Look::Down;
        c.roundedRect(rectOf(b), std::min(s_.len(6), b.h / 2.0));
        c.setVerticalGradient(b.y, b.y + b.h, colour(down ? "down-top" : "hot-top"),
                              colour(down ? "down-bottom" : "hot-bottom"));
        c.fill();
        text = colour("hot-text");
    } else if (look == Look::Disabled) {
        // The disabled label borrows the off-face colour; no face is drawn behind it.
        text = colour("off-face");
    }
    if (!e.text.empty()) {
        drawText(c, e, e.font, s_.len(e.size), text, b, Align::Center, false);
    }
}

void WindowPainter::paintShape(Canvas& c, const Element& e) {
    const Box b = s_.box(e.box);
    // A negative element radius selects the style's radius; zero or more is used as given, scaled.
    const double radius = e.radius < 0 ? s_.len(art_.style.radius) : s_.len(e.radius);
    c.roundedRect(rectOf(b), radius);
    c.setColour(colour(e.colour));
    c.fill();
    if (!e.outline.empty()) {
        // With radius 0 the outline radius would be -0.5, so it is clamped to 0.
        c.roundedRect(outlineOf(b), std::max(0.0, radius - 0.5));
        c.setColour(colour(e.outline));
        c.stroke(1);
    }
}

// Small line pictures for icons and arrows, drawn in a square box in the element's colour.
void WindowPainter::paintGlyph(Canvas& c, const Element& e) {
    cairo_t* cr = c.cr();
    const Box b = s_.box(e.box);
    // Glyphs are designed on a 24 by 24 grid and the box's shorter side sets the unit. Example:
    // box 48 x 32 gives u = 32 / 24 ≈ 1.33 and a shift of (48 - 32) / 2 = 8 to the right and 0
    // down, centring the square.
    const double u = std::min(b.w, b.h) / 24.0;
    cairo_translate(cr, b.x + (b.w - 24 * u) / 2, b.y + (b.h - 24 * u) / 2);
    cairo_scale(cr, u, u);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    c.setColour(colour(e.colour));
    // The line width is in grid units, so after the scale it grows with the box. A look that
    // matches no branch below draws nothing.
    cairo_set_line_width(cr, 2);
    const std::string& g = e.look;
    if (g == "led") { // a keyboard
        c.roundedRect({2, 6, 20, 12}, 2);
        cairo_stroke(cr);
        // The eight key rectangles, two rows of four, become one path and are filled together.
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k < 4; ++k) {
                cairo_rectangle(cr, 5 + k * 4, 9 + row * 3, 2, 1.5);
            }
        }
        cairo_fill(cr);
        cairo_move_to(cr, 8, 15.5);
        cairo_line_to(cr, 16, 15.5);
        cairo_stroke(cr);
    } else if (g == "profile") { // stacked sheets
        c.roundedRect({4, 8, 14, 12}, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 8, 5);
        cairo_line_to(cr, 20, 5);
        cairo_line_to(cr, 20, 15);
        cairo_stroke(cr);
    } else if (g == "about") {
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 7.5, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 12, 11);
        cairo_line_to(cr, 12, 17);
        cairo_stroke(cr);
    } else if (g == "default") { // a turning arrow
        cairo_arc(cr, 12, 12, 7, -M_PI * 0.35, M_PI * 1.45);
        cairo_stroke(cr);
        cairo_move_to(cr, 17, 3);
        cairo_line_to(cr, 17.5, 7.5);
        cairo_line_to(cr, 13, 8);
        cairo_stroke(cr);
    } else if (g == "export" || g == "import") {
        cairo_move_to(cr, 4, 14);
        cairo_line_to(cr, 4, 20);
        cairo_line_to(cr, 20, 20);
        cairo_line_to(cr, 20, 14);
        cairo_stroke(cr);
        cairo_move_to(cr, 12, 3);
        cairo_line_to(cr, 12, 15);
        cairo_stroke(cr);
        // Export puts the arrow tip at the top (3) with its wings lower (8). Import puts the tip
        // at the bottom (15) with its wings above (10).
        const double tip = g == "export" ? 3 : 15;
        const double back = g == "export" ? 8 : 10;
        cairo_move_to(cr, 7.5, back);
        cairo_line_to(cr, 12, tip);
        cairo_line_to(cr, 16.5, back);
        cairo_stroke(cr);
    } else if (g == "rename") { // a pencil
        cairo_move_to(cr, 5, 19);
        cairo_line_to(cr, 6, 15);
        cairo_line_to(cr, 16, 5);
        cairo_line_to(cr, 19, 8);
        cairo_line_to(cr, 9, 18);
        cairo_close_path(cr);
        cairo_stroke(cr);
    } else if (g == "chevron-right" || g == "chevron-up" || g == "chevron-down" ||
               g == "chevron-left") {
        // Every chevron is drawn pointing right about the grid centre and then rotated. In cairo's
        // downward y, half a turn of pi faces down, one pi faces left and 1.5 pi faces up.
        const double turn = g == "chevron-right"  ? 0
                            : g == "chevron-down" ? 0.5
                            : g == "chevron-left" ? 1
                                                  : 1.5;
        cairo_translate(cr, 12, 12);
        cairo_rotate(cr, turn * M_PI);
        cairo_move_to(cr, -3, -6);
        cairo_line_to(cr, 3, 0);
        cairo_line_to(cr, -3, 6);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    } else if (g == "minimise") {
        cairo_move_to(cr, 7, 12);
        cairo_line_to(cr, 17, 12);
        cairo_stroke(cr);
    } else if (g == "plus" || g == "minus") {
        cairo_move_to(cr, 6, 12);
        cairo_line_to(cr, 18, 12);
        if (g == "plus") {
            cairo_move_to(cr, 12, 6);
            cairo_line_to(cr, 12, 18);
        }
        cairo_stroke(cr);
    } else if (g == "check") {
        cairo_move_to(cr, 6, 12.5);
        cairo_line_to(cr, 10.5, 17);
        cairo_line_to(cr, 18, 8);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    } else if (g == "logo") { // the product's mark: a key cap lit from within
        // The mark is a filled square, with a smaller square over it in the ground-top colour.
        c.roundedRect({3, 3, 18, 18}, 4);
        cairo_fill(cr);
        c.setColour(colour("ground-top"));
        c.roundedRect({7, 6, 10, 9}, 2);
        cairo_fill(cr);
    }
}

// The parts of a scroll bar, one per cell: columns up and down arrow, thumb and track of the
// vertical bar, then left and right arrow, thumb and track of the horizontal one, one unused;
// rows normal, hover, pressed.
void WindowPainter::paintScrollGrid(Canvas& c, const Element& e) {
    cairo_t* cr = c.cr();
    // p is the side of one square cell in pixels, so the grid is 9p wide and 3p high.
    const int p = s_.px(e.part);
    const char* arrows[] = {"chevron-up", "chevron-down", "", "", "chevron-left", "chevron-right"};
    for (int row = 0; row < 3; ++row) {
        // Row 0 is normal, row 1 hover and row 2 pressed. Arrow faces and thumbs take the matching
        // colours, and the arrow ink is dim only in the normal row.
        const char* face = row == 0 ? "panel" : row == 1 ? "hot-top" : "down-top";
        const char* thumb = row == 0 ? "face-line" : row == 1 ? "hot-top" : "down-top";
        const char* ink = row == 0 ? "text-dim" : "hot-text";
        for (int column = 0; column < 9; ++column) {
            const Box cell{column * p, row * p, p, p};
            cairo_rectangle(cr, cell.x, cell.y, cell.w, cell.h);
            // Every cell, including track and unused cells, first gets the track colour, so empty
            // cells are not transparent.
            c.setColour(colour("track"));
            c.fill();
            // Example: column 6 gives 6 % 4 = 2, the horizontal thumb. Column 7 gives 3, its
            // track, which keeps only the plain fill.
            const int kind = column % 4; // 0, 1 arrows; 2 thumb; 3 track (column 8: unused)
            if (column == 8 || kind == 3) {
                continue;
            }
            // The inset is a ninth of the cell but never under one pixel. For example, p = 18
            // gives 2.
            const double inset = std::max(1.0, p / 9.0);
            const RectF inner{cell.x + inset, cell.y + inset, cell.w - 2 * inset,
                              cell.h - 2 * inset};
            if (kind == 2) {
                // The bar stretches its thumb from two-pixel ends and a repeated middle, so the
                // thumb runs the whole length of its cell with its rounding inside those ends.
                const bool vertical = column < 4;
                // The thumb is inset only across the bar and keeps the cell's full length along
                // it. The vertical bar's thumb is narrowed in x, and the horizontal one in y.
                const RectF bar = vertical
                                      ? RectF{inner.x, double(cell.y), inner.w, double(cell.h)}
                                      : RectF{double(cell.x), inner.y, double(cell.w), inner.h};
                c.roundedRect(bar, 2);
                c.setColour(colour(thumb));
                c.fill();
                continue;
            }
            c.roundedRect(inner, std::min(s_.len(4), inner.w / 2));
            c.setColour(colour(face));
            c.fill();
            // The arrow is drawn by reusing paintGlyph on a copy of the element that has the
            // arrow's look, ink and cell box.
            Element arrow = e;
            arrow.look = arrows[column < 4 ? column : column];
            arrow.colour = ink;
            arrow.box = {cell.x, cell.y, cell.w, cell.h};
            const double saved = s_.scale;
            // With scale 1, px is the identity and so is py, since v / pitch * pitch + v % pitch
            // equals v. The cell box therefore passes through unchanged instead of being scaled a
            // second time. The scale is put back afterwards.
            s_.scale = 1; // the cell is in pixels already
            // paintGlyph translates and scales the context, so it runs inside its own save/restore
            // to keep later cells in grid coordinates.
            cairo_save(cr);
            paintGlyph(c, arrow);
            cairo_restore(cr);
            s_.scale = saved;
        }
    }
}

void WindowPainter::paintCloseButton(Canvas& c, const Element& e, Look look) {
    cairo_t* cr = c.cr();
    const Box b = s_.box(e.box);
    Colour mark = colour("text-dim");
    if (look == Look::Over || look == Look::Down) {
        bool down = look == Look::Down;
        c.roundedRect(rectOf(b), std::min(s_.len(6), b.h / 2.0));
        c.setVerticalGradient(b.y, b.y + b.h, colour(down ? "down-top" : "hot-top"),
                              colour(down ? "down-bottom" : "hot-bottom"));
        c.fill();
        mark = kWhite;
    } else if (look == Look::Disabled) {
        mark = colour("off-mark");
    }
    // The cross is centred on the box with arms of 5 base pixels. At scale 2 each arm is 10, so
    // the mark spans 20 by 20 pixels with a stroke of 3.5.
    const double cx = b.x + b.w / 2.0;
    const double cy = b.y + b.h / 2.0;
    const double arm = s_.len(5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    c.setColour(mark);
    c.stroke(s_.len(1.75));
}

void WindowPainter::paintText(Canvas& c, const Element& e) {
    drawText(c, e, e.font, s_.len(e.size), colour(e.colour), s_.box(e.box), e.align, e.wrap);
}

// A panel is a style-radius rounded face in panel colour with a one-pixel panel-line outline just
// inside its edge.
void WindowPainter::paintPanel(Canvas& c, const Element& e) {
    const Box b = s_.box(e.box);
    const double radius = s_.len(art_.style.radius);
    c.roundedRect(rectOf(b), radius);
    c.setColour(colour("panel"));
    c.fill();
    c.roundedRect(outlineOf(b), radius - 0.5);
    c.setColour(colour("panel-line"));
    c.stroke(1);
}

void WindowPainter::paintDivider(Canvas& c, const Element& e) {
    const Box b = s_.box(e.box);
    // The line sits at y + 0.5 so that a width-1 stroke fills pixel row y exactly; only the box's
    // width is used.
    cairo_move_to(c.cr(), b.x, b.y + 0.5);
    cairo_line_to(c.cr(), b.x + b.w, b.y + 0.5);
    c.setColour(colour("divider"));
    c.stroke(1);
}

void WindowPainter::paintProgress(Canvas& c, const Element& e, bool filled) {
    cairo_t* cr = c.cr();
    const Box b = s_.box(e.box);
    // A radius of half the height makes the track a full pill.
    c.roundedRect(rectOf(b), b.h / 2.0);
    c.setColour(colour("track"));
    c.fill();
    if (filled) {
        const double inset = s_.len(3);
        const RectF bar{b.x + inset, b.y + inset, b.w - 2 * inset, b.h - 2 * inset};
        // The glow is clipped to the track's pill so it lights only the inside of the track.
        cairo_save(cr);
        c.roundedRect(rectOf(b), b.h / 2.0);
        cairo_clip(cr);
        c.roundedRect(bar, bar.h / 2);
        c.glow(colour("accent"), inset, 0.7);
        cairo_restore(cr);
        // The bar path is laid again after the restore, because the glow path was built inside the
        // saved state.
        c.roundedRect(bar, bar.h / 2);
        c.setVerticalGradient(bar.y, bar.y + bar.h, colour("accent-light"), colour("hot-bottom"));
        c.fill();
    }
    // The outline is stroked last so it stays crisp on top of the fill and its glow.
    c.roundedRect(outlineOf(b), b.h / 2.0 - 0.5);
    c.setColour(colour("panel-line"));
    c.stroke(1);
}

void WindowPainter::paintProgressIcon(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, c.width(), c.height());
    c.setColour(colour("track"));
    c.fill();
    // Example: height 20 gives r = 10, so the disc has radius 4.5, is centred at (width / 2, 10)
    // and glows over 5 pixels.
    const double r = c.height() / 2.0;
    cairo_arc(cr, c.width() / 2.0, r, r * 0.45, 0, 2 * M_PI);
    c.glow(colour("accent"), r * 0.5, 0.8);
    cairo_arc(cr, c.width() / 2.0, r, r * 0.45, 0, 2 * M_PI);
    c.setColour(colour("accent-light"));
    c.fill();
}

void WindowPainter::paintBadge(Canvas& c, const Element& e) {
    cairo_t* cr = c.cr();
    const Box b = s_.box(e.box);
    const double cx = b.x + b.w / 2.0;
    const double cy = b.y + b.h / 2.0;
    // The radius leaves 2 scaled pixels between the disc and the box's side for the stroke and
    // glow. Only the box's width sets it.
    const double r = b.w / 2.0 - s_.len(2);
    const double line = s_.len(3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The cross badge is a glowing hot-coloured disc with a white X whose arms reach 0.36 r from
    // the centre.
    if (e.look == "cross") {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        c.glow(colour("accent"), s_.len(2), 0.6);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        c.setVerticalGradient(cy - r, cy + r, colour("hot-top"), colour("hot-bottom"));
        c.fill();
        const double arm = r * 0.36;
        cairo_move_to(cr, cx - arm, cy - arm);
        cairo_line_to(cr, cx + arm, cy + arm);
        cairo_move_to(cr, cx + arm, cy - arm);
        cairo_line_to(cr, cx - arm, cy + arm);
        c.setColour(kWhite);
        c.stroke(line);
        return;
    }
    const Colour& ink = colour(e.look == "check" ? "text" : "text-dim");
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    c.setColour(colour("panel"));
    // fill_preserve keeps the circle path so the same circle can be stroked in the ink colour.
    cairo_fill_preserve(cr);
    c.setColour(ink);
    c.stroke(s_.len(2));
    if (e.look == "check") {
        cairo_move_to(cr, cx - r * 0.42, cy + r * 0.02);
        cairo_line_to(cr, cx - r * 0.12, cy + r * 0.32);
        cairo_line_to(cr, cx + r * 0.44, cy - r * 0.30);
        c.setColour(ink);
        c.stroke(line);
        return;
    }
    // Any look other than cross or check ends here: a dot above an upright stroke, both in
    // text-dim.
    cairo_arc(cr, cx, cy - r * 0.42, line * 0.75, 0, 2 * M_PI);
    c.setColour(ink);
    c.fill();
    cairo_move_to(cr, cx, cy - r * 0.12);
    cairo_line_to(cr, cx, cy + r * 0.46);
    c.setColour(ink);
    c.stroke(line);
}

void WindowPainter::drawText(Canvas& c, const Element& e, const std::string& role, double size,
                             const Colour& ink, const Box& box, Align align, bool wrap) {
    cairo_t* cr = c.cr();
    // The layout is made from the font set's context for this cairo context. The described font is
    // freed right after it is set on the layout.
    LayoutPtr layout(pango_layout_new(fonts_.context(cr)));
    PangoFontDescription* font = fonts_.describe(role, size);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), e.text.c_str(), int(e.text.size()));
    if (wrap) {
        // Wrapping needs a width, which Pango takes in its own units, so the box width is
        // multiplied by PANGO_SCALE.
        pango_layout_set_width(layout.get(), box.w * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    // The fit test uses the logical extents in pixels, checking both width and height against the
    // box.
    const bool fits = logical.width <= box.w && logical.height <= box.h;
    const bool complete = pango_layout_get_unknown_glyphs_count(layout.get()) == 0;
    // One message covers both tests. When glyphs are missing, that wording wins over the size
    // figures. Example: "name:12: text 'ref' needs 120 x 18 px but has 100 x 18".
    if (report_ && (!fits || !complete)) {
        problems_.push_back(art_.skin.name + ":" + std::to_string(e.line) + ": text '" + e.textRef +
                            "' " +
                            (complete ? "needs " + std::to_string(logical.width) + " x " +
                                            std::to_string(logical.height) + " px but has " +
                                            std::to_string(box.w) + " x " + std::to_string(box.h)
                                      : std::string("has characters its font lacks")));
    }
    double x = box.x;
    if (align == Align::Center) {
        // Example: box.w 100 and text 37 wide give floor(31.5) = 31. A text wider than its box
        // gets a negative offset, so it overflows on both sides.
        x = box.x + std::floor((box.w - logical.width) / 2.0);
    } else if (align == Align::Right) {
        x = box.x + box.w - logical.width;
    }
    // A wrapped block starts at the top of its box; a single line sits in its middle.
    double y = wrap ? box.y : box.y + std::floor((box.h - logical.height) / 2.0);
    // Subtracting the logical origin puts the layout's logical box, rather than its drawing
    // origin, at (x, y).
    cairo_move_to(cr, x - logical.x, y - logical.y);
    c.setColour(ink);
    pango_cairo_show_layout(cr, layout.get());
}

} // namespace skinforge
