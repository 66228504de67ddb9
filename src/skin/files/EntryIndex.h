// The (section, key) → entry table of a skin document, built once after a parse so that lookups
// neither scan the document nor move its cursor. Its answers are those of the walk below: the
// first section of that name under the root, then the first entry of that name in it, else the
// same search one level down inside a nested element carrying the section's own name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumetta {

class XmlDoc;

class EntryIndex {
public:
    // The entry's element index by walking the document's element table; 0 when there is none.
    // The yardstick the index is held to, and the answer for names the index does not cover.
    static uint32_t Walk(const XmlDoc& document, std::u16string_view section,
                         std::u16string_view key);

    void Build(const XmlDoc& document);
    void Clear();
    bool Built() const { return built_; }

    // The entry's element index, or 0. `document` must be the one the index was built from.
    uint32_t Find(const XmlDoc& document, std::u16string_view section,
                  std::u16string_view key) const;

private:
    uint32_t Find(std::u16string_view section, std::u16string_view key) const;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const {
            return std::hash<std::u16string_view>()(name);
        }
    };
    using Entries = std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>>;
    using Sections = std::unordered_map<std::u16string, Entries, NameHash, std::equal_to<>>;

    Sections sections_;
    bool built_ = false;
    bool ignoreCase_ = false;
};

} // namespace lumetta
