/*
 * Reads keyboards.xml into a Keyboards value through the Reader class, which parses the text with
 * pugixml, checks the root's unit, gap and legend size and then reads each layout row by row.
 * Every problem goes to the caller's list as "file:line: message", and reading carries on past
 * most of them, so one pass reports as many faults as it can. Within a layout the steps run in a
 * fixed order: rows first, then the size taken from the keys, then the checks and the LED and
 * column numbering that depend on them.
 */
#include "Keyboards.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace skinforge {
namespace {

// Keeps a reference to the caller's XML text for turning node offsets into line numbers, so it
// must not outlive that string; parseKeyboards only ever uses a temporary.
class Reader {
public:
    Reader(const std::string& xml, const std::string& fileName, std::vector<std::string>& problems)
        : xml_(xml), fileName_(fileName), problems_(problems) {}

    Keyboards read() {
        Keyboards boards;
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(xml_.data(), xml_.size());
        if (!parsed) {
            // A parse failure gives a byte offset rather than a node, so the offset overload turns
            // it into a line.
            add(std::size_t(parsed.offset),
                std::string("not well-formed XML: ") + parsed.description());
            return boards;
        }
        pugi::xml_node root = doc.child("keyboards");
        if (!root) {
            add(doc.first_child(), "the root element must be <keyboards>");
            return boards;
        }
        boards.unit = root.attribute("unit").as_int(36);
        boards.gap = root.attribute("gap").as_int(2);
        boards.legend = root.attribute("legend").as_int(12);
        // An invalid unit is reset to 36 so that unit / 4 stays a whole pixel count for the
        // painter; for example 30 is reported and then replaced.
        if (boards.unit < 8 || boards.unit % 4 != 0) {
            add(root, "the unit must be a multiple of 4 pixels");
            boards.unit = 36;
        }
        // The gap is only reported, not reset; with unit 36, a gap of 9 already fails because 4 *
        // 9 >= 36.
        if (boards.gap < 0 || 4 * boards.gap >= boards.unit) {
            add(root, "the gap must leave room for the key");
        }
        for (pugi::xml_node node : root.children("layout")) {
            KeyboardLayout layout = readLayout(node);
            // With a duplicate name, emplace keeps the first layout and drops the later one.
            if (!boards.layouts.emplace(layout.name, layout).second) {
                add(node, "layout '" + layout.name + "' is given twice");
            }
        }
        return boards;
    }

private:
    KeyboardLayout readLayout(const pugi::xml_node& node) {
        KeyboardLayout layout;
        layout.name = node.attribute("name").value();
        if (layout.name.empty()) {
            add(node, "a layout needs a name");
        }
        for (pugi::xml_node row : node.children("row")) {
            readRow(row, layout);
        }
        // Width and height are the furthest right and bottom key edges in quarters; topLeft reach
        // is not counted.
        for (const KeyCap& key : layout.keys) {
            layout.width = std::max(layout.width, key.x + key.w);
            layout.height = std::max(layout.height, key.y + key.h);
        }
        // A missing keys attribute reads as -1, which no key count can equal, so it is always
        // reported.
        const int declared = node.attribute("keys").as_int(-1);
        if (declared != int(layout.keys.size())) {
            add(node, "layout '" + layout.name + "' declares " + std::to_string(declared) +
                          " keys but has " + std::to_string(layout.keys.size()));
        }
        checkNames(layout);
        // LEDs are numbered only after every key is read, and columns need the width computed
        // above.
        assignLeds(layout);
        assignColumns(layout);
        checkOverlaps(layout);
        return layout;
    }

    void readRow(const pugi::xml_node& row, KeyboardLayout& layout) {
        const int palette = row.attribute("palette").as_int(0);
        // An out-of-range palette row is reported, but the keys still take the value as their row.
        if (palette < 1 || palette > 6) {
            add(row, "a row's palette row lies between 1 and 6");
        }
        int y = 0;
        // A row whose y cannot be read is dropped with all its keys.
        if (!quarters(row, "y", y, 0)) {
            return;
        }
        int x = 0;
        // x is a cursor in quarters: a key without its own x starts where the previous key or skip
        // ended, and a key with an explicit x moves the cursor there.
        for (pugi::xml_node item : row.children()) {
            if (item.type() != pugi::node_element) {
                continue;
            }
            const std::string kind = item.name();
            if (kind == "skip") {
                int w = 0;
                if (quarters(item, "w", w, 4)) {
                    x += w;
                }
                continue;
            }
            if (kind != "key") {
                add(item, "unknown element <" + kind + "> in a row");
                continue;
            }
            KeyCap key;
            key.line = lineOf(item);
            key.name = item.attribute("name").value();
            const std::string legend =
                item.attribute("legend") ? item.attribute("legend").value() : key.name;
            if (item.attribute("top")) {
                key.lines.push_back(item.attribute("top").value());
            }
            key.lines.push_back(legend);
            // The || chain stops at the first bad length, so only that one is reported; the key is
            // dropped and the cursor does not move.
            if (!quarters(item, "x", key.x, x) || !quarters(item, "w", key.w, 4) ||
                !quarters(item, "h", key.h, 4) || !quarters(item, "topleft", key.topLeft, 0)) {
                continue;
            }
            key.y = y;
            key.row = palette;
            // Keys without an led attribute keep -1 until assignLeds gives them a number.
            key.led = item.attribute("led") ? parseLed(item) : -1;
            key.arrow = item.attribute("arrow").value();
            if (!key.arrow.empty() && key.arrow != "up" && key.arrow != "down" &&
                key.arrow != "left" && key.arrow != "right") {
                add(item, "an arrow points up, down, left or right");
            }
            if (key.name.empty() || key.name.find_first_of(",<>&\"") != std::string::npos) {
                add(item, "a key needs a name without commas or markup characters");
            }
            x = key.x + key.w;
            layout.keys.push_back(key);
        }
    }

    int parseLed(const pugi::xml_node& item) {
        const std::string text = item.attribute("led").value();
        std::size_t used = 0;
        int led = -1;
        try {
            // Base 0 lets the value be written in hex or octal as well as decimal; trailing text
            // such as "12a" leaves used short of the length and is reported, and non-numbers or
            // overflow throw and are reported the same way.
            led = std::stoi(text, &used, 0);
        } catch (...) {
            used = 0;
        }
        if (used != text.size() || led < 0 || led > kMaxLed) {
            add(item, "LED '" + text + "' is not a number from 0 to " + std::to_string(kMaxLed));
            return -1;
        }
        return led;
    }

    void checkNames(const KeyboardLayout& layout) {
        std::set<std::string> names;
        for (const KeyCap& key : layout.keys) {
            if (!names.insert(key.name).second) {
                add(key.line,
                    "key name '" + key.name + "' is used twice in layout '" + layout.name + "'");
            }
        }
    }

    void assignLeds(KeyboardLayout& layout) {
        std::set<int> used;
        for (const KeyCap& key : layout.keys) {
            if (key.led >= 0 && !used.insert(key.led).second) {
                add(key.line, "LED " + std::to_string(key.led) + " is given twice in layout '" +
                                  layout.name + "'");
            }
        }
        // Free numbers are handed out in reading order; for example, with 0 and 2 given, three
        // unnumbered keys get 1, 3 and 4.
        int next = 0;
        for (KeyCap& key : layout.keys) {
            if (key.led >= 0) {
                continue;
            }
            while (used.contains(next)) {
                ++next;
            }
            if (next > kMaxLed) {
                // Once the numbers run out, the remaining keys keep -1 and only one message is
                // added.
                add(key.line, "layout '" + layout.name + "' runs out of LED numbers");
                return;
            }
            key.led = next;
            used.insert(next);
        }
    }

    // The palette spreads its columns evenly over the whole width, numeric pad included.
    void assignColumns(KeyboardLayout& layout) {
        if (layout.width <= 0) {
            return;
        }
        for (KeyCap& key : layout.keys) {
            // The centre is in quarters; for a width of 88, a key at x 84 with w 4 has centre 86,
            // 86 * 24 / 88 = 23.45, so its column is 1 + 23 = 24, while a key at x 0 lands in
            // column 1.
            const double centre = key.x + key.w / 2.0;
            key.column =
                std::clamp(1 + int(centre * kPaletteColumns / layout.width), 1, kPaletteColumns);
        }
    }

    void checkOverlaps(const KeyboardLayout& layout) {
        for (std::size_t i = 0; i < layout.keys.size(); ++i) {
            for (std::size_t j = i + 1; j < layout.keys.size(); ++j) {
                const KeyCap& a = layout.keys[i];
                const KeyCap& b = layout.keys[j];
                // This is a strict rectangle test, so keys that only share an edge pass, and the
                // message is tied to the later key's line; an L-shaped key's upper reach is not
                // tested.
                if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
                    add(b.line, "key '" + b.name + "' overlaps '" + a.name + "'");
                }
            }
        }
    }

    // A length in key units that must be a whole number of quarters.
    bool quarters(const pugi::xml_node& node, const char* name, int& out, int fallback) {
        pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) {
            out = fallback;
            return true;
        }
        // The classic locale makes the decimal point a dot whatever the process locale, and eof
        // requires the whole text to be a number.
        std::istringstream in(attribute.value());
        in.imbue(std::locale::classic());
        double units = 0;
        in >> units;
        const double q = units * 4;
        // For example, "1.25" gives 5 quarters and is accepted, while "1.3" gives 5.2 and is
        // rejected.
        if (in.fail() || !in.eof() || q < 0 || std::abs(q - std::round(q)) > 1e-9) {
            add(node, std::string(name) + " must be a whole number of quarter units");
            return false;
        }
        out = int(std::lround(q));
        return true;
    }

    int lineOf(const pugi::xml_node& node) const {
        // The offset is clamped to the text's size before counting the newlines in front of it,
        // giving a 1-based line.
        const std::size_t offset = std::min(std::size_t(node.offset_debug()), xml_.size());
        return 1 + int(std::count(xml_.begin(), xml_.begin() + std::ptrdiff_t(offset), '\n'));
    }
    void add(const pugi::xml_node& node, const std::string& message) { add(lineOf(node), message); }
    void add(std::size_t offset, const std::string& message) {
        offset = std::min(offset, xml_.size());
        add(1 + int(std::count(xml_.begin(), xml_.begin() + std::ptrdiff_t(offset), '\n')),
            message);
    }
    void add(int line, const std::string& message) {
        problems_.push_back(fileName_ + ":" + std::to_string(line) + ": " + message);
    }

    const std::string& xml_;
    std::string fileName_;
    std::vector<std::string>& problems_;
};

} // namespace

Keyboards parseKeyboards(const std::string& xml, const std::string& fileName,
                         std::vector<std::string>& problems) {
    return Reader(xml, fileName, problems).read();
}

} // namespace skinforge
