/*
 * Loads a skin's art description from style, texts and skin XML, plus optional keyboard layouts,
 * and checks it, collecting every fault as "file:line: message" and carrying on after each.
 * parseArt reads keyboards, style and texts first, because SkinReader checks the skin's colours,
 * font roles, text references and keyboard layouts against them. While reading, SkinReader keeps
 * the current window for size and bounds checks and gathers every output name and entry key across
 * the whole skin, so duplicates are reported. loadArt reads the files from disk and parses only
 * once the three required files have been read. A result is always returned with whatever could be
 * parsed, so callers must check problems.
 */
#include "ArtDescription.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace skinforge {
namespace {

// Collects problems with their place; one per fault, loading goes on after each.
class Problems {
public:
    // Holds a reference to the source text, which must outlive this object; parseArt's arguments
    // do.
    Problems(std::vector<std::string>& out, std::string file, const std::string& source)
        : out_(out), file_(std::move(file)), source_(source) {}

    void add(const pugi::xml_node& node, const std::string& message) {
        out_.push_back(file_ + ":" + std::to_string(lineOf(node)) + ": " + message);
    }
    void add(int line, const std::string& message) {
        out_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }
    int lineOf(const pugi::xml_node& node) const {
        return lineAt(std::size_t(node.offset_debug()));
    }
    int lineAt(std::size_t offset) const {
        offset = std::min(offset, source_.size());
        return 1 + int(std::count(source_.begin(), source_.begin() + std::ptrdiff_t(offset), '\n'));
    }

private:
    std::vector<std::string>& out_;
    std::string file_;
    const std::string& source_;
};

bool parseDocument(pugi::xml_document& doc, const std::string& source, Problems& problems) {
    // On failure the problem is placed at the parser's error offset, and the caller stops reading
    // that file.
    pugi::xml_parse_result result = doc.load_buffer(source.data(), source.size());
    if (!result) {
        problems.add(problems.lineAt(std::size_t(result.offset)),
                     std::string("not well-formed XML: ") + result.description());
        return false;
    }
    return true;
}

// Rejects empty text and trailing characters, so "12px" fails; value may already hold 12 when
// false is returned.
bool parseInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The classic locale makes "." the decimal point whatever the user's locale. Leading whitespace is
// skipped by operator>>, but the text must be read to its end, so "1.5" passes and "1.5x" fails.
bool parseNumber(std::string_view text, double& value) {
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> value;
    return !text.empty() && !in.fail() && in.eof() && std::isfinite(value);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Accepts only "#" plus six hex digits in either case; "#1a2B3c" gives 26, 43, 60. colour is
// assigned only on success.
bool parseColour(std::string_view text, Colour& colour) {
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    std::uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hexDigit(text[1 + 2 * i]);
        int lo = hexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        parts[i] = std::uint8_t(hi * 16 + lo);
    }
    colour = {parts[0], parts[1], parts[2]};
    return true;
}

void loadStyle(const std::string& source, Problems& problems, Style& style) {
    pugi::xml_document doc;
    if (!parseDocument(doc, source, problems)) {
        return;
    }
    pugi::xml_node root = doc.child("style");
    if (!root) {
        problems.add(doc.first_child(), "the root element must be <style>");
        return;
    }
    // A repeated colour name is reported and the first value kept.
    for (pugi::xml_node c : root.child("colours").children("colour")) {
        Colour colour;
        std::string name = c.attribute("name").value();
        if (name.empty() || !parseColour(c.attribute("value").value(), colour)) {
            problems.add(c, "a colour needs a name and a value #RRGGBB");
            continue;
        }
        if (!style.colours.emplace(name, colour).second) {
            problems.add(c, "colour '" + name + "' is defined twice");
        }
    }
    // A repeated role silently replaces the earlier file; a name containing "/" is rejected so
    // fonts stay in one folder.
    for (pugi::xml_node f : root.child("fonts").children("font")) {
        std::string role = f.attribute("role").value();
        std::string file = f.attribute("file").value();
        if (role.empty() || file.empty() || file.find('/') != std::string::npos) {
            problems.add(f, "a font needs a role and a plain file name");
            continue;
        }
        style.fontFiles[role] = file;
    }
    // Metrics are optional, but once present both attributes are required, since a missing
    // attribute reads as empty text and fails parseInt.
    pugi::xml_node metrics = root.child("metrics");
    if (metrics) {
        if (!parseInt(metrics.attribute("radius").value(), style.radius) || style.radius < 0) {
            problems.add(metrics, "radius must be a whole number of pixels");
        }
        if (!parseInt(metrics.attribute("min-text").value(), style.minText) || style.minText < 1) {
            problems.add(metrics, "min-text must be a whole number of pixels");
        }
    }
}

// Ids are "section/key"; order keeps the first definition of each id in document order, and a
// repeated id goes into neither map nor order.
void loadTexts(const std::string& source, Problems& problems, Texts& texts,
               std::vector<TextEntry>& order) {
    pugi::xml_document doc;
    if (!parseDocument(doc, source, problems)) {
        return;
    }
    pugi::xml_node root = doc.child("texts");
    if (!root) {
        problems.add(doc.first_child(), "the root element must be <texts>");
        return;
    }
    for (pugi::xml_node section : root.children("section")) {
        std::string name = section.attribute("name").value();
        for (pugi::xml_node t : section.children("text")) {
            std::string id = name + "/" + t.attribute("key").value();
            if (!texts.emplace(id, t.child_value()).second) {
                problems.add(t, "text '" + id + "' is defined twice");
                continue;
            }
            order.push_back({name, t.attribute("key").value(), t.child_value()});
        }
    }
}

// Reads one skin description against the style and texts already loaded.
class SkinReader {
public:
    // The reader lives for one skin: the output and entry sets it fills detect duplicates across
    // all of that skin's windows.
    SkinReader(const Style& style, const Texts& texts, const Keyboards& keyboards,
               Problems& problems, double scale)
        : style_(style), texts_(texts), keyboards_(keyboards), problems_(problems),
          scaleOverride_(scale) {}

    // The range check runs whether or not a scale attribute exists; a positive override replaces
    // the scale afterwards and is not range-checked. scale_ keeps the final value for the
    // legibility checks.
    void read(const pugi::xml_node& root, Skin& skin) {
        skin.name = root.attribute("name").value();
        if (root.attribute("scale") && !parseNumber(root.attribute("scale").value(), skin.scale)) {
            problems_.add(root, "scale must be a number");
        }
        if (skin.scale <= 0 || skin.scale > 8) {
            problems_.add(root, "scale must lie above 0 and at most 8");
            skin.scale = 1;
        }
        if (scaleOverride_ > 0) {
            skin.scale = scaleOverride_;
        }
        scale_ = skin.scale;
        skin.document = root.attribute("document").value();
        if (root.attribute("root")) {
            skin.root = root.attribute("root").value();
        }
        // The document, strings and skins outputs join the same duplicate set as every picture and
        // keyboard file.
        claimOutput(root, skin.document);
        skin.strings = root.attribute("strings").value();
        skin.skins = root.attribute("skins").value();
        skin.version = root.attribute("version").value();
        claimOutput(root, skin.strings);
        claimOutput(root, skin.skins);
        for (pugi::xml_node w : root.children()) {
            if (w.type() != pugi::node_element) {
                continue;
            }
            if (std::string(w.name()) == "icon") {
                // The section is key plus "_ICON", so a missing key leaves exactly "_ICON"; the
                // icon is kept even when reported.
                IconEntry icon{std::string(w.attribute("key").value()) + "_ICON",
                               w.attribute("normal").value(), w.attribute("down").value()};
                if (icon.section == "_ICON" || icon.normal.empty() || icon.down.empty()) {
                    problems_.add(w, "an icon needs a key and its normal and down pictures");
                }
                skin.icons.push_back(icon);
                continue;
            }
            if (std::string(w.name()) != "window") {
                problems_.add(w, std::string("unknown element <") + w.name() + "> in a skin");
                continue;
            }
            skin.windows.push_back(readWindow(w));
        }
    }

private:
    // window_ points at the local window while its children are read, so boxes, frames, scroll
    // grids and badges can check against its width and height; it is cleared before returning, as
    // the copy returned is a different object.
    Window readWindow(const pugi::xml_node& node) {
        Window window;
        window.name = node.attribute("name").value();
        window.section = node.attribute("section").value();
        if (window.section.empty()) {
            problems_.add(node, "window '" + window.name + "' needs a section");
        }
        // Short-circuiting means a bad width leaves the height unread; both cases give the same
        // message.
        if (!readInt(node, "width", window.width) || !readInt(node, "height", window.height) ||
            window.width <= 0 || window.height <= 0) {
            problems_.add(node, "window '" + window.name + "' needs a positive width and height");
        }
        window.mask = node.attribute("mask").value();
        claimOutput(node, window.mask);
        // listed is on unless it reads exactly "no"; the three flags below are on only for exactly
        // "yes".
        window.listed = std::string(node.attribute("listed").value()) != "no";
        window.folder = node.attribute("folder").value();
        window.overFilled = std::string(node.attribute("over-filled").value()) == "yes";
        window.downFilled = std::string(node.attribute("down-filled").value()) == "yes";
        window.fixed = std::string(node.attribute("fixed").value()) == "yes";
        if (node.attribute("row") &&
            (!readInt(node, "row", window.rowPitch) || window.rowPitch <= 0)) {
            problems_.add(node, "window '" + window.name + "' needs a positive row height");
        }
        window_ = &window;
        // The window's own pictures are read and claimed before its children.
        Looks own = readLooks(node);
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (std::string(child.name()) == "variant") {
                window.variants.push_back(readVariant(child));
                continue;
            }
            readElement(child, window.section, window.elements);
        }
        // Without variants the window's own pictures become one unnamed variant that must have a
        // normal picture; with variants the window must carry none of its own.
        if (window.variants.empty()) {
            window.variants.push_back(Variant{"", own, {}});
            requireNormal(node, window.variants.back());
        } else if (!own.normal.empty() || !own.over.empty() || !own.down.empty() ||
                   !own.disabled.empty()) {
            problems_.add(node, "a window with variants takes its pictures from the variants");
        }
        window_ = nullptr;
        return window;
    }

    // Children of a variant use the window's section, since window_ is still set by readWindow.
    Variant readVariant(const pugi::xml_node& node) {
        Variant variant;
        variant.name = node.attribute("name").value();
        variant.looks = readLooks(node);
        requireNormal(node, variant);
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element) {
                readElement(child, window_->section, variant.elements);
            }
        }
        return variant;
    }

    void requireNormal(const pugi::xml_node& node, const Variant& variant) {
        if (variant.looks.normal.empty()) {
            problems_.add(node, "window '" + window_->name + "' has no normal picture");
        }
    }

    // The four pictures are claimed as outputs in this order; empty ones are skipped.
    Looks readLooks(const pugi::xml_node& node) {
        Looks looks{node.attribute("normal").value(), node.attribute("over").value(),
                    node.attribute("down").value(), node.attribute("disabled").value()};
        for (const std::string* o : {&looks.normal, &looks.over, &looks.down, &looks.disabled}) {
            claimOutput(node, *o);
        }
        return looks;
    }

    // Maps the tag to a kind, lets a section attribute override the window's section, runs the
    // kind's own reader, then copies each all-uppercase attribute, underscores allowed, into
    // entryAttributes, for example TEXT_ALIGN but not Font. FONT and COLOR values are also checked
    // against the style.
    void readElement(const pugi::xml_node& node, const std::string& section,
                     std::vector<Element>& out) {
        static const std::map<std::string, ElementKind> kinds = {
            {"frame", ElementKind::Frame},
            {"button", ElementKind::Button},
            {"text", ElementKind::Text},
            {"panel", ElementKind::Panel},
            {"divider", ElementKind::Divider},
            {"field", ElementKind::Field},
            {"value", ElementKind::Value},
            {"progress", ElementKind::Progress},
            {"badge", ElementKind::Badge},
            {"keyboard", ElementKind::Keyboard},
            {"area", ElementKind::Area},
            {"ground", ElementKind::Ground},
            {"shape", ElementKind::Shape},
            {"glyph", ElementKind::Glyph},
            {"scrollgrid", ElementKind::ScrollGrid},
        };
        auto kind = kinds.find(node.name());
        if (kind == kinds.end()) {
            problems_.add(node, std::string("unknown element <") + node.name() + ">");
            return;
        }
        Element e;
        e.kind = kind->second;
        e.line = problems_.lineOf(node);
        e.section = node.attribute("section") ? node.attribute("section").value() : section;
        e.key = node.attribute("key").value();
        e.look = node.attribute("look").value();
        switch (e.kind) {
        case ElementKind::Frame:
            readFrame(node, e);
            break;
        case ElementKind::Button:
            readButton(node, e);
            break;
        case ElementKind::Text:
            readText(node, e);
            break;
        case ElementKind::Panel:
            readBox(node, e.box, true);
            break;
        case ElementKind::Divider:
            readBox(node, e.box, false);
            // The height is forced after readBox, which treats h as optional for this kind.
            e.box.h = 1;
            break;
        case ElementKind::Field:
            readField(node, e);
            break;
        case ElementKind::Value:
            e.text = node.child_value();
            // unit="px": a length in pixels of the base size, scaled like every position.
            e.look = node.attribute("unit").value();
            requireKey(node, e);
            break;
        case ElementKind::Progress:
            readProgress(node, e);
            break;
        case ElementKind::Badge:
            readBadge(node, e);
            break;
        case ElementKind::Keyboard:
            readKeyboard(node, e);
            break;
        case ElementKind::Area:
            readBox(node, e.box, true);
            requireKey(node, e);
            break;
        case ElementKind::Ground:
            e.box = {0, 0, window_->width, window_->height};
            break;
        case ElementKind::ScrollGrid:
            e.box = {0, 0, window_->width, window_->height};
            // The window must be exactly 9 by 3 parts: part 10 needs a 90 × 30 window, and a part
            // below 8 is refused.
            if (!readInt(node, "part", e.part) || e.part < 8 || window_->width != 9 * e.part ||
                window_->height != 3 * e.part) {
                problems_.add(node, "a scroll grid fills a window of 9 x 3 parts of at least 8 px");
            }
            break;
        case ElementKind::Shape:
        case ElementKind::Glyph:
            readBox(node, e.box, true);
            // Shapes and glyphs share box, colour, outline and radius handling; only glyphs check
            // their look against the fixed set of names.
            if (e.kind == ElementKind::Glyph) {
                static const std::set<std::string> glyphs = {
                    "led",        "profile",      "about",        "default",
                    "export",     "import",       "rename",       "chevron-right",
                    "chevron-up", "chevron-down", "chevron-left", "minimise",
                    "plus",       "minus",        "check",        "logo"};
                if (!glyphs.contains(e.look)) {
                    problems_.add(node, "unknown glyph '" + e.look + "'");
                }
            }
            e.colour = node.attribute("colour").value();
            requireColour(node, e.colour);
            e.outline = node.attribute("outline").value();
            if (!e.outline.empty()) {
                requireColour(node, e.outline);
            }
            if (node.attribute("radius") &&
                !parseNumber(node.attribute("radius").value(), e.radius)) {
                problems_.add(node, "radius must be a number");
            }
            break;
        }
        for (pugi::xml_attribute a : node.attributes()) {
            const std::string name = a.name();
            if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || c == '_';
                })) {
                if (name == "FONT") {
                    requireFont(node, a.value());
                } else if (name == "COLOR") {
                    requireColour(node, a.value());
                }
                e.entryAttributes.emplace_back(name, a.value());
            }
        }
        out.push_back(std::move(e));
    }

    // A frame covers the whole window with a title from the texts in the title font at size 20;
    // the bar must lie between 24 and the window's height.
    void readFrame(const pugi::xml_node& node, Element& e) {
        e.box = {0, 0, window_->width, window_->height};
        e.text = resolveText(node, node.attribute("title").value(), e.textRef);
        e.font = "title";
        e.size = 20;
        e.colour = "text";
        if (!readInt(node, "bar", e.bar) || e.bar < 24 || e.bar > window_->height) {
            problems_.add(node, "a frame needs a title bar height of at least 24");
        }
        requireFont(node, e.font);
    }

    // The height is optional; a button with an empty box is only a key, so it must not have a
    // look. Push and flat buttons may take a caption and use the title font at 16 unless font and
    // size attributes say otherwise.
    void readButton(const pugi::xml_node& node, Element& e) {
        readBox(node, e.box, false);
        requireKey(node, e);
        if (e.box.empty()) {
            if (!e.look.empty()) {
                problems_.add(node, "an empty button is never drawn and takes no look");
            }
            return;
        }
        if (e.look != "push" && e.look != "close" && e.look != "flat") {
            problems_.add(node, "a button's look is push, flat or close");
        }
        if ((e.look == "push" || e.look == "flat") && node.attribute("caption")) {
            e.text = resolveText(node, node.attribute("caption").value(), e.textRef);
        }
        if (e.look == "push" || e.look == "flat") {
            e.font = node.attribute("font") ? node.attribute("font").value() : "title";
            e.size = 16;
            readSize(node, e);
            requireFont(node, e.font);
        }
    }

    // readSize leaves e.size alone when there is no size attribute, so a size still at 0 is
    // reported here.
    void readText(const pugi::xml_node& node, Element& e) {
        readBox(node, e.box, true);
        e.text = resolveText(node, node.child_value(), e.textRef);
        e.font = node.attribute("font").value();
        e.colour = node.attribute("colour").value();
        requireFont(node, e.font);
        requireColour(node, e.colour);
        readSize(node, e);
        if (e.size == 0) {
            problems_.add(node, "a text needs a size");
        }
        std::string align = node.attribute("align").value();
        if (align == "center") {
            e.align = Align::Center;
        } else if (align == "right") {
            e.align = Align::Right;
        } else if (!align.empty() && align != "left") {
            problems_.add(node, "align is left, center or right");
        }
        std::string wrap = node.attribute("wrap").value();
        e.wrap = wrap == "yes";
        if (!wrap.empty() && wrap != "yes" && wrap != "no") {
            problems_.add(node, "wrap is yes or no");
        }
    }

    // The font is optional here, but the text size may not exceed the rectangle's height.
    void readField(const pugi::xml_node& node, Element& e) {
        readBox(node, e.box, true);
        requireKey(node, e);
        e.colour = node.attribute("colour").value();
        requireColour(node, e.colour);
        e.font = node.attribute("font").value();
        if (!e.font.empty()) {
            requireFont(node, e.font);
        }
        readSize(node, e);
        if (e.size > e.box.h) {
            problems_.add(node, "the field's text is higher than its rectangle");
        }
    }

    // Track and fill come as a pair; the icon is optional, and every given picture is claimed as
    // an output.
    void readProgress(const pugi::xml_node& node, Element& e) {
        readBox(node, e.box, true);
        requireKey(node, e);
        e.track = node.attribute("track").value();
        e.fill = node.attribute("fill").value();
        e.icon = node.attribute("icon").value();
        if (e.track.empty() != e.fill.empty()) {
            problems_.add(node, "a progress bar has both track and fill pictures or neither");
        }
        for (const std::string* o : {&e.track, &e.fill, &e.icon}) {
            claimOutput(node, *o);
        }
    }

    // A keyboard writes its key map and mask into its folder; its box is the keyboard area.
    void readKeyboard(const pugi::xml_node& node, Element& e) {
        // Layout sizes count quarters of the keyboard unit, with integer division: unit 40 gives
        // 10 px per quarter, so a layout 60 quarters wide needs a box at least 600 wide. An empty
        // folder puts both files at the top of the output.
        readBox(node, e.box, true);
        e.layout = node.attribute("layout").value();
        e.folder = node.attribute("folder").value();
        auto layout = keyboards_.layouts.find(e.layout);
        if (layout == keyboards_.layouts.end()) {
            problems_.add(node, "unknown keyboard layout '" + e.layout + "'");
            return;
        }
        if (!e.folder.empty() && e.folder.back() != '/') {
            problems_.add(node, "a keyboard's folder ends with /");
        }
        const int quarter = keyboards_.unit / 4;
        if (layout->second.width * quarter > e.box.w || layout->second.height * quarter > e.box.h) {
            problems_.add(node, "keyboard '" + e.layout + "' does not fit its area");
        }
        requireFont(node, "body");
        // The legend is measured at the skin's final scale, like text sizes in readSize.
        if (keyboards_.legend * scale_ < style_.minText) {
            problems_.add(node, "key legends fall below the smallest legible size");
        }
        claimOutput(node, e.folder + "KeyboardButtons.xml");
        claimOutput(node, e.folder + "KeyboardMask.bmp");
    }

    // A badge is a square of the given size, at least 16, and must lie inside the window.
    void readBadge(const pugi::xml_node& node, Element& e) {
        int size = 0;
        if (!readInt(node, "x", e.box.x) || !readInt(node, "y", e.box.y) ||
            !readInt(node, "size", size) || size < 16) {
            problems_.add(node, "a badge needs x, y and a size of at least 16");
        }
        e.box.w = e.box.h = size;
        checkInside(node, e.box);
        if (e.look != "check" && e.look != "cross" && e.look != "info") {
            problems_.add(node, "a badge's look is check, cross or info");
        }
    }

    // Sizes are given at the base size and checked after scaling: 9 px at scale 1 fails a minimum
    // of 10, while at scale 2 it becomes 18 and passes.
    void readSize(const pugi::xml_node& node, Element& e) {
        if (!node.attribute("size")) {
            return;
        }
        if (!parseNumber(node.attribute("size").value(), e.size) || e.size <= 0) {
            problems_.add(node, "size must be a positive number of pixels");
            return;
        }
        if (e.size * scale_ < style_.minText) {
            problems_.add(node, "text of " + std::string(node.attribute("size").value()) +
                                    " px is below the smallest legible size of " +
                                    std::to_string(style_.minText) + " px");
        }
    }

    // With needArea all four values and a non-empty area are required; otherwise h is read only
    // when present. A box that fails here is not checked against the window.
    void readBox(const pugi::xml_node& node, Box& box, bool needArea) {
        bool ok = readInt(node, "x", box.x) && readInt(node, "y", box.y) &&
                  readInt(node, "w", box.w) && (!needArea || readInt(node, "h", box.h));
        if (!needArea && node.attribute("h")) {
            ok = ok && readInt(node, "h", box.h);
        }
        if (!ok || box.w < 0 || box.h < 0 || (needArea && box.empty())) {
            problems_.add(node, std::string("<") + node.name() + "> needs whole numbers x, y, w" +
                                    (needArea ? ", h and a non-empty area" : ""));
            return;
        }
        checkInside(node, box);
    }

    // Empty boxes are exempt; any other box must lie wholly within the current window.
    void checkInside(const pugi::xml_node& node, const Box& box) {
        if (box.empty()) {
            return;
        }
        if (box.x < 0 || box.y < 0 || box.x + box.w > window_->width ||
            box.y + box.h > window_->height) {
            problems_.add(node, std::string("<") + node.name() + "> reaches outside window '" +
                                    window_->name + "'");
        }
    }

    // entries_ spans the whole skin, so the same section/key in two windows is reported as well.
    void requireKey(const pugi::xml_node& node, const Element& e) {
        if (e.key.empty() || e.section.empty()) {
            problems_.add(node, std::string("<") + node.name() + "> needs a key");
            return;
        }
        if (!entries_.insert(e.section + "/" + e.key).second) {
            problems_.add(node, "entry " + e.section + "/" + e.key + " is given twice");
        }
    }

    void requireFont(const pugi::xml_node& node, const std::string& role) {
        if (!style_.fontFiles.contains(role)) {
            problems_.add(node, "unknown font role '" + role + "'");
        }
    }

    void requireColour(const pugi::xml_node& node, const std::string& name) {
        if (!style_.colours.contains(name)) {
            problems_.add(node, "unknown colour '" + name + "'");
        }
    }

    // out always receives the reference, even an unknown one; the returned text is empty for an
    // unknown reference.
    std::string resolveText(const pugi::xml_node& node, const std::string& ref, std::string& out) {
        out = ref;
        auto it = texts_.find(ref);
        if (it == texts_.end()) {
            problems_.add(node, "unknown text '" + ref + "'");
            return {};
        }
        if (it->second.empty()) {
            problems_.add(node, "text '" + ref + "' is empty");
        }
        return it->second;
    }

    // A missing attribute reads as empty text, which parseInt rejects.
    bool readInt(const pugi::xml_node& node, const char* name, int& value) {
        return parseInt(node.attribute(name).value(), value);
    }

    // One name can earn several reports: a colon without a valid TYPE:ID form, a ".." or leading
    // "/", and a second claim anywhere in the skin.
    void claimOutput(const pugi::xml_node& node, const std::string& output) {
        if (output.empty()) {
            return;
        }
        if (output.find(':') != std::string::npos && !isResourceOutput(output)) {
            problems_.add(node, "output '" + output + "' is neither TYPE:ID nor a file name");
        }
        if (output.find("..") != std::string::npos || output.front() == '/') {
            problems_.add(node, "output '" + output + "' leaves the output folder");
        }
        if (!outputs_.insert(output).second) {
            problems_.add(node, "output '" + output + "' is written twice");
        }
    }

    const Style& style_;
    const Texts& texts_;
    const Keyboards& keyboards_;
    Problems& problems_;
    double scaleOverride_ = 0;
    double scale_ = 1;
    Window* window_ = nullptr;
    std::set<std::string> outputs_;
    std::set<std::string> entries_;
};

// Reads the whole file unchanged; a failure adds one problem and returns empty text.
std::string readFile(const std::filesystem::path& path, std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path.string() + ": cannot be read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The part before the first colon must be uppercase letters and digits and the rest a decimal id
// from 1 to 65535: "ICON:7" passes, while "icon:7", "ICON:0" and "ICON:7:x" fail. type and id are
// written only on success and only when given.
bool isResourceOutput(const std::string& output, std::string* type, int* id) {
    auto colon = output.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string t = output.substr(0, colon);
    bool upper = std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    int number = 0;
    if (!upper || !parseInt(std::string_view(output).substr(colon + 1), number) || number <= 0 ||
        number > 65535) {
        return false;
    }
    if (type) {
        *type = t;
    }
    if (id) {
        *id = number;
    }
    return true;
}

// Style and texts are loaded even after keyboard problems; a skin that is not well-formed or has
// the wrong root returns early, with the problems already found and the style and texts loaded so
// far.
LoadResult parseArt(const std::string& styleXml, const std::string& textsXml,
                    const std::string& skinXml, const std::string& skinName, double scale,
                    const std::string& keyboardsXml) {
    LoadResult result;
    if (!keyboardsXml.empty()) {
        result.art.keyboards = parseKeyboards(keyboardsXml, "keyboards.xml", result.problems);
    }
    Problems styleProblems(result.problems, "style.xml", styleXml);
    loadStyle(styleXml, styleProblems, result.art.style);
    Problems textProblems(result.problems, "texts.xml", textsXml);
    loadTexts(textsXml, textProblems, result.art.texts, result.art.textOrder);

    Problems skinProblems(result.problems, skinName, skinXml);
    pugi::xml_document doc;
    if (!parseDocument(doc, skinXml, skinProblems)) {
        return result;
    }
    pugi::xml_node root = doc.child("skin");
    if (!root) {
        skinProblems.add(doc.first_child(), "the root element must be <skin>");
        return result;
    }
    // The reader is a temporary, so its duplicate sets start empty on every call.
    SkinReader(result.art.style, result.art.texts, result.art.keyboards, skinProblems, scale)
        .read(root, result.art.skin);
    return result;
}

// A relative skin path is taken from the art folder; if any required file cannot be read, only
// those read problems are returned. Problems in the skin are reported under its file name alone.
LoadResult loadArt(const std::filesystem::path& artDir, const std::filesystem::path& skinFile,
                   double scale) {
    std::vector<std::string> missing;
    std::string style = readFile(artDir / "style.xml", missing);
    std::string texts = readFile(artDir / "texts.xml", missing);
    std::filesystem::path skinPath = skinFile.is_absolute() ? skinFile : artDir / skinFile;
    std::string skin = readFile(skinPath, missing);
    if (!missing.empty()) {
        LoadResult result;
        result.problems = missing;
        return result;
    }
    std::string keyboards;
    if (std::filesystem::exists(artDir / "keyboards.xml")) {
        keyboards = readFile(artDir / "keyboards.xml", missing);
    }
    return parseArt(style, texts, skin, skinPath.filename().string(), scale, keyboards);
}

} // namespace skinforge
