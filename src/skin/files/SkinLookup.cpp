#include "skin/files/SkinLookup.h"

namespace lumetta {

uint32_t SkinEntry(const XmlDoc& document, std::u16string_view section, std::u16string_view key) {
    return document.Entries().Find(document, section, key);
}

std::u16string SkinValue(const XmlDoc& document, std::u16string_view section,
                         std::u16string_view key) {
    return document.ElementText(SkinEntry(document, section, key));
}

std::u16string SkinAttribute(const XmlDoc& document, std::u16string_view section,
                             std::u16string_view key, std::u16string_view attribute) {
    return document.ElementAttribute(SkinEntry(document, section, key), attribute);
}

} // namespace lumetta
