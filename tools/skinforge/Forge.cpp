/*
 * Turns a loaded art description into named output files held in memory, then writes them to disk.
 * render loads the art and fonts and lets SkinRenderer paint every window at its scale, encode
 * each picture by the extension of its output name, and build the layout, string and skins
 * documents as UTF-16LE; all bytes go into result.outputs and every failure into result.problems.
 * When a preview folder is given, each picture is also saved masked to the window shape and shrunk
 * onto a contact sheet, which writeSheet draws after run. forge writes the outputs only when
 * render is ok, and the manifest after them.
 */
#include "Forge.h"

#include "ArtDescription.h"
#include "Canvas.h"
#include "Encoders.h"
#include "FontSet.h"
#include "KeyboardPainter.h"
#include "LayoutDocument.h"
#include "WindowPainter.h"

#include <cairo.h>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace skinforge {
namespace {

namespace fs = std::filesystem;

// Look names as they appear in preview file names; preview leaves "normal" out of the name.
const char* lookName(Look look) {
    switch (look) {
    case Look::Normal:
        return "normal";
    case Look::Over:
        return "over";
    case Look::Down:
        return "down";
    case Look::Disabled:
        return "disabled";
    }
    return "";
}

// Paints one skin. The scale lives in s_ and is handed to painter_ through setScale, so each
// window's pictures, masks and layout entries come out at the same scale. run must come before
// writeSheet, because the sheet's thumbnails are gathered by preview during run.
class SkinRenderer {
public:
    SkinRenderer(const Art& art, const FontSet& fonts, ForgeResult& result,
                 const fs::path& previewDir)
        : art_(art), fonts_(fonts), result_(result), previewDir_(previewDir),
          painter_(art, fonts, result.problems), s_{art.skin.scale} {}

    void run() {
        std::vector<LayoutEntry> entries;
        for (const Window& window : art_.skin.windows) {
            // Pop-ups have one size whatever the size folder: their pictures and entries stay
            // at the base scale.
            s_.scale = window.fixed ? 1.0 : art_.skin.scale;
            s_.rowPitch = window.rowPitch;
            // painter_ gets the same scale and row pitch as s_ before the window is painted and
            // its entries collected, so pictures and coordinates agree.
            painter_.setScale(s_.scale, s_.rowPitch);
            renderWindow(window);
            collectEntries(window, entries);
        }
        // The documents written after the loop use the skin's own scale with no row pitch,
        // whatever the last window used.
        s_.scale = art_.skin.scale;
        s_.rowPitch = 0;
        painter_.setScale(s_.scale);
        writeStrings();
        writeSkins();
        if (!art_.skin.document.empty()) {
            std::vector<std::uint8_t> bytes;
            if (!encodeUtf16Le(layoutDocumentText(art_.skin.root, entries), bytes)) {
                result_.problems.push_back(art_.skin.name + ": the layout document is not UTF-8");
            }
            // The bytes are stored even when encoding fails; the problem list carries the failure.
            result_.outputs[art_.skin.document] = std::move(bytes);
        }
    }

private:
    // root is passed to layoutDocumentText as the document's root; output is the name the bytes
    // are stored under.
    void storeDocument(const std::string& output, const std::string& root,
                       const std::vector<LayoutEntry>& entries) {
        std::vector<std::uint8_t> bytes;
        if (!encodeUtf16Le(layoutDocumentText(root, entries), bytes)) {
            result_.problems.push_back(art_.skin.name + ": " + output + " is not UTF-8");
        }
        result_.outputs[output] = std::move(bytes);
    }

    // The string document is texts.xml as it stands: every section and text, in its order.
    void writeStrings() {
        if (art_.skin.strings.empty()) {
            return;
        }
        std::vector<LayoutEntry> entries;
        for (const auto& [section, key, text] : art_.textOrder) {
            // "{font:ROLE}" names the family of a role's file, as the programs know it.
            std::string value = text;
            // substr(6, size - 7) drops the six characters of "{font:" and the closing brace:
            // "{font:title}" gives "title". An unknown role gives an empty value.
            if (text.starts_with("{font:") && text.ends_with("}")) {
                const FaceInfo* face = fonts_.face(text.substr(6, text.size() - 7));
                value = face ? face->family : std::string();
            }
            entries.push_back({section, key, value, {}});
        }
        storeDocument(art_.skin.strings, "Strings", entries);
    }

    // Every listed window's pictures by its section, relative to its picture folder; the icons;
    // the program's version.
    void writeSkins() {
        if (art_.skin.skins.empty()) {
            return;
        }
        std::vector<LayoutEntry> entries;
        // Strips the window's picture folder from the front of an output name when it matches, so
        // folder "main/" and output "main/bg.jpg" give "bg.jpg"; other names pass unchanged.
        auto relative = [](const Window& w, const std::string& output) {
            return output.starts_with(w.folder) ? output.substr(w.folder.size()) : output;
        };
        for (const Window& w : art_.skin.windows) {
            if (!w.listed) {
                continue;
            }
            // Only the first variant's looks are listed, so every listed window needs at least one
            // variant; an empty output name leaves its key out.
            const Looks& looks = w.variants.front().looks;
            const std::pair<const char*, const std::string*> keys[] = {{"NORMAL", &looks.normal},
                                                                       {"OVER", &looks.over},
                                                                       {"DOWN", &looks.down},
                                                                       {"DISABLE", &looks.disabled},
                                                                       {"MASK", &w.mask}};
            for (const auto& [key, output] : keys) {
                if (!output->empty()) {
                    entries.push_back({w.section, key, relative(w, *output), {}});
                }
            }
        }
        for (const IconEntry& icon : art_.skin.icons) {
            entries.push_back({icon.section, "ICON_NORMAL", icon.normal, {}});
            entries.push_back({icon.section, "ICON_DOWN", icon.down, {}});
        }
        if (!art_.skin.version.empty()) {
            entries.push_back({"INFO", "SW_VERSION", art_.skin.version, {}});
        }
        storeDocument(art_.skin.skins, "Skins", entries);
    }

    void renderWindow(const Window& window) {
        const int width = s_.px(window.width);
        const int height = s_.py(window.height);
        // One mask per window, at the scaled size with the scaled corner radius, serves both the
        // mask BMP and every preview of the window.
        const std::vector<std::uint8_t> inside =
            roundedMask(width, height, s_.len(art_.style.radius));
        if (!window.mask.empty()) {
            result_.outputs[window.mask] = encodeMaskBmp(inside, width, height);
        }
        for (const Variant& variant : window.variants) {
            const std::pair<Look, const std::string*> looks[] = {
                {Look::Normal, &variant.looks.normal},
                {Look::Over, &variant.looks.over},
                {Look::Down, &variant.looks.down},
                {Look::Disabled, &variant.looks.disabled},
            };
            for (const auto& [look, output] : looks) {
                if (output->empty()) {
                    continue;
                }
                // A fresh canvas for each look, so no look draws over another. The last argument
                // asks for the filled drawing only for Over with overFilled or Down with
                // downFilled.
                Canvas canvas(width, height);
                painter_.paint(canvas, window, variant, look,
                               (look == Look::Over && window.overFilled) ||
                                   (look == Look::Down && window.downFilled));
                store(*output, canvas);
                preview(window, variant, lookName(look), canvas, inside);
            }
        }
        renderProgress(window, inside);
        // Keyboards inside a variant are painted with that variant; keyboards on the window itself
        // use the first variant.
        for (const Variant& variant : window.variants) {
            for (const Element& e : variant.elements) {
                renderKeyboard(window, variant, e, inside);
            }
        }
        for (const Element& e : window.elements) {
            renderKeyboard(window, window.variants.front(), e, inside);
        }
    }

    // The key map and mask of a keyboard, and for the previews the keyboard lit through the
    // mask as the program shows it, hues spread by palette column.
    void renderKeyboard(const Window& window, const Variant& variant, const Element& e,
                        const std::vector<std::uint8_t>& inside) {
        if (e.kind != ElementKind::Keyboard) {
            return;
        }
        KeyboardPainter keyboard(art_, fonts_, result_.problems);
        // A keyboard whose layout cannot be found writes nothing; otherwise its key map and mask
        // are stored under the element's folder even when previews are off.
        const KeyboardLayout* layout = keyboard.layoutOf(e);
        if (!layout) {
            return;
        }
        std::vector<std::uint8_t> bytes;
        encodeUtf16Le(layoutDocumentText("Buttons", keyboard.keyMap(e, *layout)), bytes);
        result_.outputs[e.folder + "KeyboardButtons.xml"] = std::move(bytes);
        std::unique_ptr<Canvas> owned = keyboard.mask(e, *layout);
        const Canvas& mask = *owned;
        result_.outputs[e.folder + "KeyboardMask.bmp"] =
            encodeRgbBmp(mask.rgb(), mask.width(), mask.height());
        if (previewDir_.empty()) {
            return;
        }
        Canvas lit(s_.px(window.width), s_.py(window.height));
        painter_.paint(lit, window, variant, Look::Normal, false);
        const KeyPlacement p = keyboard.place(e, *layout);
        const auto within = [](const Box& b, int x, int y) {
            return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        };
        // Each key is tinted by its palette column: column 1 gets hue 0, red, and hues step by
        // 1/kPaletteColumns per column. Pixel positions are relative to the key map, so the lit
        // canvas is offset by the keyboard's origin.
        for (std::size_t i = 0; i < layout->keys.size(); ++i) {
            const Box& b = p.keys[i];
            const KeyShape shape = keyboard.shapeOf(layout->keys[i], b);
            const double hue = (layout->keys[i].column - 1) / double(kPaletteColumns);
            const Colour c = hueColour(hue);
            for (int y = 0; y < b.h; ++y) {
                for (int x = 0; x < b.w; ++x) {
                    // As the program cuts the key's button: only its own parts.
                    if (!within(shape.lower, b.x + x, b.y + y) &&
                        !within(shape.upper, b.x + x, b.y + y)) {
                        continue;
                    }
                    const std::uint32_t m = mask.pixel(b.x + x, b.y + y);
                    // The mask's red byte, bits 16 to 23 of the premultiplied ARGB word, becomes
                    // the tint's alpha, so black mask pixels leave the window as painted and white
                    // ones cover it fully.
                    const double a = ((m >> 16) & 0xFF) / 255.0;
                    cairo_rectangle(lit.cr(), p.originX + b.x + x, p.originY + b.y + y, 1, 1);
                    lit.setColour(c, a);
                    cairo_fill(lit.cr());
                }
            }
        }
        preview(window, variant, "lit", lit, inside);
    }

    // Fully saturated, full-value colour from a hue in [0, 1): six 60-degree sectors, f the
    // position within one. Hue 0.25 gives h = 1.5, sector 1, f = 0.5, so (128, 255, 0); a hue of
    // exactly 1 wraps to sector 0, red.
    static Colour hueColour(double hue) {
        const double h = hue * 6;
        const int sector = int(h) % 6;
        const double f = h - int(h);
        const auto v = [](double x) { return std::uint8_t(std::lround(x * 255)); };
        switch (sector) {
        case 0:
            return {255, v(f), 0};
        case 1:
            return {v(1 - f), 255, 0};
        case 2:
            return {0, 255, v(f)};
        case 3:
            return {0, v(1 - f), 255};
        case 4:
            return {v(f), 0, 255};
        default:
            return {255, 0, v(1 - f)};
        }
    }

    // The bar's pictures are cut from the window itself, empty and full, so that the program
    // drawing them over the background leaves no seam.
    void renderProgress(const Window& window, const std::vector<std::uint8_t>& inside) {
        for (const Element& e : window.elements) {
            if (e.kind != ElementKind::Progress || e.track.empty()) {
                continue;
            }
            const Variant& variant = window.variants.front();
            // The bar's box in window pixels; the empty and full pictures are whole windows so
            // that the parts cut from them match the background exactly.
            const Box b = s_.box(e.box);
            Canvas empty(s_.px(window.width), s_.py(window.height));
            painter_.paint(empty, window, variant, Look::Normal, false);
            Canvas full(empty.width(), empty.height());
            painter_.paint(full, window, variant, Look::Normal, true);
            Canvas track(b.w, b.h);
            track.copyFrom(empty, b.x, b.y);
            store(e.track, track);
            Canvas fill(b.w, b.h);
            fill.copyFrom(full, b.x, b.y);
            store(e.fill, fill);
            if (!e.icon.empty()) {
                // A square icon whose side is the bar's height.
                Canvas icon(b.h, b.h);
                painter_.paintProgressIcon(icon);
                store(e.icon, icon);
            }
            // What the running window shows part-way through, for the screenshots.
            Canvas moving(empty.width(), empty.height());
            moving.copyFrom(empty, 0, 0);
            cairo_t* cr = moving.cr();
            // Clips to the left 60% of the bar (120 of 200 pixels) before the full picture is
            // copied over the empty one, then resets so the clip does not stay on the canvas.
            cairo_rectangle(cr, b.x, b.y, b.w * 0.6, b.h);
            cairo_clip(cr);
            moving.copyFrom(full, 0, 0);
            cairo_reset_clip(cr);
            preview(window, variant, "progress", moving, inside);
        }
    }

    // A canvas whose drawing failed stores no bytes and adds a problem instead.
    void store(const std::string& output, const Canvas& canvas) {
        if (!canvas.ok()) {
            result_.problems.push_back(art_.skin.name + ": drawing " + output + " failed");
            return;
        }
        // The encoding follows the final file name, so a resource output of type PNG becomes
        // "PNG_id.png" and is stored as PNG; anything but .ico, .png or .bmp is written as JPEG.
        const std::string file = outputFileName(output);
        if (file.ends_with(".ico")) {
            result_.outputs[output] = iconFile(canvas);
        } else if (file.ends_with(".png")) {
            result_.outputs[output] = canvas.png();
        } else if (file.ends_with(".bmp")) {
            result_.outputs[output] = encodeRgbBmp(canvas.rgb(), canvas.width(), canvas.height());
        } else {
            result_.outputs[output] = encodeJpeg(canvas.rgb(), canvas.width(), canvas.height());
        }
    }

    // An icon file of PNG images: the picture as drawn and three smaller ones.
    static std::vector<std::uint8_t> iconFile(const Canvas& picture) {
        std::vector<std::vector<std::uint8_t>> images;
        std::vector<int> sides;
        // The first image keeps the picture's width as its side; each picture is scaled on both
        // axes to a square of its side.
        for (int side : {picture.width(), 48, 32, 16}) {
            Canvas small(side, side);
            cairo_t* cr = small.cr();
            cairo_scale(cr, double(side) / picture.width(), double(side) / picture.height());
            cairo_set_source_surface(cr, picture.surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            images.push_back(small.png());
            sides.push_back(side);
        }
        std::vector<std::uint8_t> out;
        auto put16 = [&](std::uint32_t v) {
            out.push_back(std::uint8_t(v));
            out.push_back(std::uint8_t(v >> 8));
        };
        auto put32 = [&](std::uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        // ICO header: reserved 0, type 1, image count; then one 16-byte directory entry per image,
        // so with four images the first starts at byte 6 + 64 = 70 and each later one right after
        // the previous.
        put16(0);
        put16(1); // icon
        put16(std::uint32_t(images.size()));
        std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            // Width and height bytes hold 0 for sides of 256 or more; colour count and reserved
            // are 0, then 1 plane and 32 bits per pixel.
            out.push_back(std::uint8_t(sides[i] >= 256 ? 0 : sides[i]));
            out.push_back(std::uint8_t(sides[i] >= 256 ? 0 : sides[i]));
            out.push_back(0);
            out.push_back(0);
            put16(1);
            put16(32);
            put32(std::uint32_t(images[i].size()));
            put32(offset);
            offset += std::uint32_t(images[i].size());
        }
        for (const auto& image : images) {
            out.insert(out.end(), image.begin(), image.end());
        }
        return out;
    }

    // Preview names are the window, then "-variant" when the variant is named, then "-look" unless
    // normal: window main, variant dark, look over gives "main-dark-over.png". The picture is
    // copied before masking, so the stored output stays as drawn.
    void preview(const Window& window, const Variant& variant, const std::string& look,
                 const Canvas& canvas, const std::vector<std::uint8_t>& inside) {
        if (previewDir_.empty()) {
            return;
        }
        std::string name = window.name;
        if (!variant.name.empty()) {
            name += "-" + variant.name;
        }
        if (look != "normal") {
            name += "-" + look;
        }
        Canvas shaped(canvas.width(), canvas.height());
        shaped.copyFrom(canvas, 0, 0);
        shaped.applyMask(inside);
        previews_.emplace_back(name + ".png");
        addToSheet(name, shaped);
        fs::create_directories(previewDir_);
        if (!shaped.savePng((previewDir_ / previews_.back()).string())) {
            result_.problems.push_back("cannot write preview " + previews_.back());
        }
    }

    // Boxes go through s_, so entries use the scale run set for this window. Window elements come
    // before each variant's elements; kinds other than the five handled give no entry.
    void collectEntries(const Window& window, std::vector<LayoutEntry>& entries) {
        auto add = [&](const Element& e) {
            LayoutEntry entry{e.section, e.key, {}, {}};
            const Box b = s_.box(e.box);
            switch (e.kind) {
            case ElementKind::Button:
            case ElementKind::Progress:
                entry.value = controlValue(e.key, b.x, b.y, b.w, b.h);
                break;
            case ElementKind::Field:
                entry.value = controlValue(e.key, b.x, b.y, b.w, b.h);
                fieldAttributes(e, entry);
                break;
            case ElementKind::Value:
                entry.value =
                    e.look == "px" ? std::to_string(s_.px(std::atoi(e.text.c_str()))) : e.text;
                break;
            case ElementKind::Area:
                entry.value = controlValue(e.key, b.x, b.y, b.w, listHeight(e, b.h));
                break;
            default:
                return;
            }
            passAttributes(e, entry);
            entries.push_back(std::move(entry));
        };
        std::for_each(window.elements.begin(), window.elements.end(), add);
        for (const Variant& v : window.variants) {
            std::for_each(v.elements.begin(), v.elements.end(), add);
        }
    }

    // A list's rows are ITEM_HEIGHT high, scaled and rounded on its own; its height is made of
    // them, so that its last row and its scroll bar end where the list does.
    int listHeight(const Element& e, int scaledHeight) const {
        // Rows are scaled one at a time, rows * s_.px(rowHeight), so the list height is an exact
        // multiple of the scaled row. A missing or non-positive ITEM_NUM or ITEM_HEIGHT falls back
        // to the scaled box height; when a name repeats, the last one counts.
        int rows = 0, rowHeight = 0;
        for (const auto& [name, value] : e.entryAttributes) {
            if (name == "ITEM_NUM") {
                rows = std::atoi(value.c_str());
            } else if (name == "ITEM_HEIGHT") {
                rowHeight = std::atoi(value.c_str());
            }
        }
        return rows > 0 && rowHeight > 0 ? rows * s_.px(rowHeight) : scaledHeight;
    }

    // Attributes written in the description go into the entry as the programs read them.
    void passAttributes(const Element& e, LayoutEntry& entry) {
        static const std::set<std::string> pixels = {"OFFSETX", "OFFSETY", "ITEM_HEIGHT",
                                                     "OFFSET_MENU_X", "SIZE"};
        for (const auto& [name, value] : e.entryAttributes) {
            std::string out = value;
            // FONT names a role and becomes its family, or stays as written when the role is
            // unknown; COLOR names a style colour and becomes its sysColor number; the listed
            // pixel attributes are scaled.
            if (name == "FONT") {
                const FaceInfo* face = fonts_.face(value);
                out = face ? face->family : value;
            } else if (name == "COLOR") {
                auto colour = art_.style.colours.find(value);
                out = colour == art_.style.colours.end()
                          ? value
                          : std::to_string(colour->second.sysColor());
            } else if (pixels.contains(name)) {
                out = std::to_string(s_.px(std::atoi(value.c_str())));
            }
            entry.attributes.emplace_back(name, out);
        }
    }

    // Adds COLOR, FONT and SIZE from the element's own fields, each only when known: a colour name
    // in the style, a font role with a face, a size above 0, truncated to int before scaling.
    void fieldAttributes(const Element& e, LayoutEntry& entry) {
        auto colour = art_.style.colours.find(e.colour);
        if (colour != art_.style.colours.end()) {
            entry.attributes.emplace_back("COLOR", std::to_string(colour->second.sysColor()));
        }
        if (!e.font.empty()) {
            if (const FaceInfo* face = fonts_.face(e.font)) {
                entry.attributes.emplace_back("FONT", face->family);
            }
        }
        if (e.size > 0) {
            entry.attributes.emplace_back("SIZE", std::to_string(s_.px(int(e.size))));
        }
    }

public:
    // Every preview on one page, in the order drawn, each shrunk to a thumbnail under its name.
    void writeSheet() {
        if (previewDir_.empty() || sheet_.empty()) {
            return;
        }
        // Four columns of cells kThumb + 16 = 436 wide, so the page is 4 * 436 + 16 = 1760 pixels;
        // each row is as tall as its tallest thumbnail plus 36 for the label and gap.
        const int columns = 4;
        const int cellW = kThumb + 16;
        int rowsHeight = 0;
        std::vector<int> rowTop;
        for (std::size_t i = 0; i < sheet_.size(); i += columns) {
            int tallest = 0;
            for (std::size_t k = i; k < std::min(sheet_.size(), i + columns); ++k) {
                tallest = std::max(tallest, sheet_[k].second->height());
            }
            rowTop.push_back(rowsHeight);
            rowsHeight += tallest + 36;
        }
        Canvas page(columns * cellW + 16, rowsHeight + 16);
        cairo_t* cr = page.cr();
        cairo_set_source_rgb(cr, 0.82, 0.83, 0.85);
        cairo_paint(cr);
        for (std::size_t i = 0; i < sheet_.size(); ++i) {
            const int x = 16 + int(i % columns) * cellW;
            const int y = 16 + rowTop[i / columns];
            cairo_save(cr);
            // The thumbnail sits 20 pixels below the cell top and the label's baseline at 13, so
            // each name sits above its picture.
            cairo_set_source_surface(cr, sheet_[i].second->surface(), x, y + 20);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_move_to(cr, x, y + 13);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, 12);
            cairo_show_text(cr, sheet_[i].first.c_str());
        }
        if (!page.savePng((previewDir_ / "contact-sheet.png").string())) {
            result_.problems.push_back("cannot write the contact sheet");
        }
    }

private:
    static constexpr int kThumb = 420;

    void addToSheet(const std::string& name, const Canvas& picture) {
        // Thumbnails only shrink: an 840-pixel-wide picture gets f = 0.5 and becomes 420 wide,
        // while a narrower one keeps its size; each side stays at least 1 pixel.
        const double f = std::min(1.0, double(kThumb) / picture.width());
        auto thumb = std::make_unique<Canvas>(std::max(1, int(picture.width() * f)),
                                              std::max(1, int(picture.height() * f)));
        cairo_t* cr = thumb->cr();
        cairo_scale(cr, f, f);
        cairo_set_source_surface(cr, picture.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        sheet_.emplace_back(name, std::move(thumb));
    }

    // Thumbnails with their names, in the order the previews were made; writeSheet lays them out
    // in this order.
    std::vector<std::pair<std::string, std::unique_ptr<Canvas>>> sheet_;
    const Art& art_;
    const FontSet& fonts_;
    ForgeResult& result_;
    fs::path previewDir_;
    WindowPainter painter_;
    Scaler s_;
    std::vector<std::string> previews_;
};

// Leaves a file whose bytes already match untouched, so its time stamp stays. Otherwise writes
// path + ".new" and renames it over path, so the path never holds partly written bytes; returns
// false when the flush or the rename fails.
bool writeIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        if (old == bytes) {
            return true;
        }
    }
    in.close();
    fs::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

// Resources first by type, then by number; files by name.
std::string manifestText(const std::map<std::string, std::vector<std::uint8_t>>& outputs) {
    std::vector<std::tuple<std::string, int, std::string>> resources;
    std::vector<std::string> files;
    for (const auto& [name, bytes] : outputs) {
        std::string type;
        int id = 0;
        if (isResourceOutput(name, &type, &id)) {
            resources.emplace_back(type, id, outputFileName(name));
        } else {
            files.push_back(name);
        }
    }
    // Tuples sort by type, then number, then file name; files keep the map's order, which is
    // already by name.
    std::sort(resources.begin(), resources.end());
    std::string text = "# made by skinforge: resource TYPE ID FILE, or file PATH\n";
    for (const auto& [type, id, file] : resources) {
        text += "resource " + type + " " + std::to_string(id) + " " + file + "\n";
    }
    for (const std::string& file : files) {
        text += "file " + file + "\n";
    }
    return text;
}

} // namespace

// Resource outputs become TYPE_ID, with the type lowercased as extension: type BMP, id 130 gives
// "BMP_130.bmp"; other outputs keep their name.
std::string outputFileName(const std::string& output) {
    std::string type;
    int id = 0;
    if (!isResourceOutput(output, &type, &id)) {
        return output;
    }
    std::string extension = type;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return type + "_" + std::to_string(id) + "." + extension;
}

ForgeResult render(const ForgeOptions& options) {
    ForgeResult result;
    LoadResult loaded = loadArt(options.artDir, options.skinFile, options.scale);
    // Either failure, loading the art or opening the fonts, returns at once with no outputs.
    if (!loaded.ok()) {
        result.problems = std::move(loaded.problems);
        return result;
    }
    std::string error;
    std::unique_ptr<FontSet> fonts =
        FontSet::open(options.fontsDir, loaded.art.style.fontFiles, error);
    if (!fonts) {
        result.problems.push_back(error);
        return result;
    }
    // fonts must outlive renderer; both last to the end of this function. writeSheet draws the
    // thumbnails that run collected.
    SkinRenderer renderer(loaded.art, *fonts, result, options.previewDir);
    renderer.run();
    renderer.writeSheet();
    return result;
}

ForgeResult forge(const ForgeOptions& options) {
    ForgeResult result = render(options);
    // When render is not ok, nothing is written, neither the outputs nor the manifest.
    if (!result.ok()) {
        return result;
    }
    std::error_code error;
    // Errors from creating folders are ignored here; a missing folder shows up as a failed write
    // below.
    fs::create_directories(options.outDir, error);
    // The manifest is built from the output names alone, before any file is written.
    std::string manifest = manifestText(result.outputs);
    for (const auto& [name, bytes] : result.outputs) {
        fs::path path = options.outDir / outputFileName(name);
        fs::create_directories(path.parent_path(), error);
        if (!writeIfChanged(path, bytes)) {
            result.problems.push_back("cannot write " + path.string());
        }
    }
    // The manifest goes last and always, as the build's mark that every file beside it is
    // whole and current.
    std::ofstream out(options.outDir / "manifest.txt", std::ios::binary | std::ios::trunc);
    out << manifest;
    if (!out.flush()) {
        result.problems.push_back("cannot write the manifest in " + options.outDir.string());
    }
    return result;
}

} // namespace skinforge
