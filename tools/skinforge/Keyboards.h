// The keyboards the LED page shows: for each layout every key with its place in key units, the
// text printed on it, the LED it drives and its row and column of the colour palette. Places are
// kept in quarter units so that every edge is a whole number of pixels at the base size.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace skinforge {

struct KeyCap {
    std::string name;               // as printed on the key, unique in its layout
    std::vector<std::string> lines; // the legend, top line first
    int x = 0;                      // quarter units from the left of the keyboard
    int y = 0;                      // quarter units from the top
    int w = 4;                      // quarter units
    int h = 4;
    int topLeft = 0;   // an L-shaped key (ISO enter): how far its upper part reaches left of x
    int led = -1;      // 0..119 once laid out
    int row = 0;       // palette row 1..6
    int column = 0;    // palette column 1..24
    std::string arrow; // up, down, left, right: the legend is an arrow
    int line = 0;      // in the source, for messages
};

struct KeyboardLayout {
    std::string name;
    int width = 0;  // quarter units
    int height = 0; // quarter units
    std::vector<KeyCap> keys;
};

struct Keyboards {
    int unit = 36;   // pixels per key unit at the base size; a multiple of 4
    int gap = 2;     // pixels between a key's cell and its cap, on each side
    int legend = 12; // legend size in pixels
    std::map<std::string, KeyboardLayout> layouts;
};

inline constexpr int kMaxLed = 119;
inline constexpr int kPaletteColumns = 24;

// Reads keyboards.xml. Keys without a given LED take the lowest numbers no other key of their
// layout claims, in reading order; palette columns follow each key's centre across the full
// width. Problems are "file:line: message" and name duplicate names or LEDs, overlapping keys,
// LEDs out of range and layouts whose key count differs from the declared one.
Keyboards parseKeyboards(const std::string& xml, const std::string& fileName,
                         std::vector<std::string>& problems);

} // namespace skinforge
