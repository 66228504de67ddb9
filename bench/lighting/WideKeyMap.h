// A keyboard of the full 112 keys for the benchmarks: the largest layout the skin ships (JP, 109
// keys) with three more keys in free places of its picture, and a stage whose JP folder is that
// layout while everything else links to the real stage.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace lumetta::bench {

namespace fs = std::filesystem;

inline std::u16string readUtf16(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) { // after the byte-order mark
        text += char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    }
    return text;
}

inline void writeUtf16(const fs::path& file, std::u16string_view text) {
    std::ofstream out(file, std::ios::binary);
    out.put(char(0xFF)).put(char(0xFE));
    for (const char16_t unit : text) {
        out.put(char(unit & 0xFF)).put(char(unit >> 8));
    }
}

inline void insertBefore(std::u16string& text, std::u16string_view mark, std::u16string_view add) {
    const std::size_t at = text.find(mark);
    if (at != std::u16string::npos) {
        text.insert(at, add);
    }
}

// Copies the layout folder `from` (109 keys) into `to` with keys 110 to 112 added: beside Esc
// and on both sides of the up arrow, on LEDs no key of the layout uses.
inline bool widenLayout(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to, error);
    for (const char* name : {"KeyboardMask.bmp", "LED.jpg"}) {
        fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing, error);
    }
    std::u16string xml = readUtf16(from / "KeyboardButtons.xml");
    const std::u16string count = u"<KEY_NUM>109</KEY_NUM>";
    const std::size_t at = xml.find(count);
    if (at == std::u16string::npos) {
        return false;
    }
    xml.replace(at, count.size(), u"<KEY_NUM>112</KEY_NUM>");
    insertBefore(xml, u"  </KEYBOARD>",
                 u"    <BUTTON_110>X1,75,4,65,65,,110</BUTTON_110>\r\n"
                 u"    <BUTTON_111>X2,1101,328,65,65,,111</BUTTON_111>\r\n"
                 u"    <BUTTON_112>X3,1245,328,65,65,,112</BUTTON_112>\r\n");
    insertBefore(xml, u"  </LED>",
                 u"    <BUTTON_110>X1,1,2,0,0,,0</BUTTON_110>\r\n"
                 u"    <BUTTON_111>X2,5,17,0,0,,0</BUTTON_111>\r\n"
                 u"    <BUTTON_112>X3,5,19,0,0,,0</BUTTON_112>\r\n");
    writeUtf16(to / "KeyboardButtons.xml", xml);
    return !error;
}

// Makes `to` look like `stage` by symbolic links, except that the JP folder of `sizeFolder` is
// the widened layout.
inline bool stageWith112Keys(const fs::path& stage, const std::string& sizeFolder,
                             const fs::path& to) {
    std::error_code error;
    fs::remove_all(to, error);
    const auto linkAllBut = [&](const fs::path& from, const fs::path& into, const fs::path& keep) {
        fs::create_directories(into, error);
        for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
            if (entry.path().filename() != keep) {
                fs::create_symlink(entry.path(), into / entry.path().filename(), error);
            }
        }
    };
    const fs::path size = fs::path("Skins") / sizeFolder;
    linkAllBut(stage, to, "Skins");
    linkAllBut(stage / "Skins", to / "Skins", sizeFolder);
    linkAllBut(stage / size, to / size, "JP");
    return widenLayout(stage / size / "JP", to / size / "JP") && !error;
}

} // namespace lumetta::bench
