/*
 * Turns a layout entry into the rectangle, text, font and colour a skinned text is drawn with,
 * reading the rectangle and attributes of section/key from the layout document. All rectangle
 * arithmetic goes through a saturating add, so offsets near the int32 limits clamp instead of
 * wrapping.
 */
#include "skin/files/SkinTextLayout.h"

#include "skin/files/SkinLookup.h"

#include <algorithm>
#include <limits>

namespace lumetta {
namespace {

constexpr std::u16string_view Marker = u"\\r\\n";

// The sum is formed in 64 bits and then clamped: INT32_MAX plus 10 stays INT32_MAX, and INT32_MIN
// minus 10 stays INT32_MIN.
int32_t Add(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

std::u16string ReplaceLineMarkers(std::u16string_view text) {
    std::u16string out;
    // Each four-unit marker becomes two units, so the output is never longer than the input and
    // one reservation suffices.
    out.reserve(text.size());
    size_t at = 0;
    size_t found;
    while ((found = text.find(Marker, at)) != std::u16string_view::npos) {
        out.append(text.substr(at, found - at));
        out += u"\r\n";
        at = found + Marker.size();
    }
    out.append(text.substr(at));
    return out;
}

SkinTextLayout PrepareSkinText(const XmlDoc& layout, std::u16string_view text,
                               std::u16string_view section, std::u16string_view key, int32_t dx,
                               int32_t dy, uint32_t format) {
    SkinTextLayout result;
    result.rect = ParseSkinRect(SkinValue(layout, section, key));
    result.rect.left = Add(result.rect.left, dx);
    result.rect.right = Add(result.rect.right, dx);
    result.rect.top = Add(result.rect.top, dy);
    result.rect.bottom = Add(result.rect.bottom, dy);
    result.text = ReplaceLineMarkers(text);
    result.format = format;

    std::u16string face = SkinAttribute(layout, section, key, u"FONT");
    std::u16string size = SkinAttribute(layout, section, key, u"SIZE");
    if (!face.empty() && !size.empty()) {
        // A missing WEIGHT falls back to 400, the same as SkinFont's default.
        std::u16string weight = SkinAttribute(layout, section, key, u"WEIGHT");
        result.font = SkinFont{face, SkinNumber(size), weight.empty() ? 400 : SkinNumber(weight)};
    }
    std::u16string color = SkinAttribute(layout, section, key, u"COLOR");
    if (!color.empty()) {
        result.color = static_cast<uint32_t>(SkinNumber(color));
    }
    return result;
}

SkinTextLayout PrepareSkinString(const XmlDoc& layout, const XmlDoc& strings,
                                 std::u16string_view section, std::u16string_view key, int32_t dx,
                                 int32_t dy, uint32_t format) {
    return PrepareSkinText(layout, SkinValue(strings, section, key), section, key, dx, dy, format);
}

SkinRect CentreVertically(SkinRect rect, int32_t textHeight) {
    // Rect top 10, bottom 50, text height 15: (40 - 15) / 2 = 12, so the rectangle becomes 22..38.
    // A text taller than the rectangle gives a negative inset, and the rectangle grows instead.
    int64_t inset = (int64_t(rect.bottom) - rect.top - textHeight) / 2;
    rect.top = Add(rect.top, inset);
    rect.bottom = Add(rect.bottom, -inset);
    return rect;
}

} // namespace lumetta
