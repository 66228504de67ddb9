// Section/key lookups in a skin document: root element, sections under it, entries under those.
// Lenient by design: every miss is an empty string, never an error. Lookups never move the
// document's cursor, so one may run while a caller is walking the same document; they answer
// from the document's entry index when it has one (XmlDoc::IndexEntries).
#pragma once

#include "skin/files/XmlDoc.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetta {

// The element index of entry `key` in section `section`, or 0.
uint32_t SkinEntry(const XmlDoc& document, std::u16string_view section, std::u16string_view key);

// The text of entry `key` in section `section`, or an empty string.
std::u16string SkinValue(const XmlDoc& document, std::u16string_view section,
                         std::u16string_view key);

// The value of attribute `attribute` on entry `key` in section `section`, or an empty string.
std::u16string SkinAttribute(const XmlDoc& document, std::u16string_view section,
                             std::u16string_view key, std::u16string_view attribute);

} // namespace lumetta
