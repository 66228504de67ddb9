#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/CustomParams.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

class XmlDoc;

// The names printed on the keys ("Esc", "F1", "W", "Num 7"), one per key index, from the name
// field of each key's entry in a key-map document. A key without a name has an empty one.
std::vector<std::string> readKeyNames(XmlDoc& document);

// The names of a layout's keys from its key map below the size folder; empty when the file
// cannot be read.
std::vector<std::string> loadKeyNames(const std::filesystem::path& sizeFolder, int layoutType);

// The key index of a name, ignoring ASCII case and spaces ("num7" finds "Num 7"); -1 when the
// layout has no such key.
int keyIndexNamed(const std::vector<std::string>& names, std::string_view name);

// Paints one key of a customization memory as the key picture does: the colour, lit, and the
// memory no longer holds a preset.
void paintKey(CustomParams& memory, int keyIndex, Color color);

} // namespace lumetta
