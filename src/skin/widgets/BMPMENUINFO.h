#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetta {

// One item of a list menu, copied by value into and out of the list. A new item is all zeros
// except iconFill, which is -1.
struct BMPMENUINFO {
    static constexpr std::size_t kTextUnits = 260; // including the terminator of the stored form

    std::u16string name; // an empty name hides the row
    std::uint8_t hasSubMenu = 0;
    std::uint8_t subMenuOpen = 0;
    std::uint8_t enabled = 0;
    std::int32_t itemData = 0; // reported in the high word of lParam
    std::int32_t iconId = 0;   // bitmap drawn at the row's right end; 0 none
    std::int32_t iconMask = 0;
    std::int64_t iconFill = -1;
    std::u16string tooltipText;
    std::vector<BMPMENUINFO> subItems; // the cascaded menu's items

    // Keeps a text within the record's fixed width.
    static std::u16string Fit(std::u16string text) {
        if (text.size() > kTextUnits - 1) {
            text.resize(kTextUnits - 1);
        }
        return text;
    }
};

} // namespace lumetta
