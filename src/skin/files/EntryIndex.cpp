#include "skin/files/EntryIndex.h"

#include "skin/files/XmlDoc.h"

namespace lumetta {
namespace {

char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

std::u16string Folded(std::u16string_view name, bool ignoreCase) {
    std::u16string out(name);
    if (ignoreCase) {
        for (char16_t& c : out) {
            c = LowerAscii(c);
        }
    }
    return out;
}

// A query name may carry a tail after one of these (an attribute, an index); the document then
// matches it by its leading name. Such queries are rare and are answered by the walk.
bool HasNameTail(std::u16string_view name) {
    return name.find_first_of(u" =/[]") != std::u16string_view::npos;
}

} // namespace

uint32_t EntryIndex::Walk(const XmlDoc& document, std::u16string_view section,
                          std::u16string_view key) {
    if (section.empty() || key.empty()) {
        return 0;
    }
    const uint32_t root = document.FindChild(0, {});
    if (root == 0) {
        return 0;
    }
    for (uint32_t level = document.FindChild(root, section); level != 0;
         level = document.FindChild(level, section)) {
        if (uint32_t entry = document.FindChild(level, key)) {
            return entry;
        }
    }
    return 0;
}

void EntryIndex::Clear() {
    sections_.clear();
    built_ = false;
}

void EntryIndex::Build(const XmlDoc& document) {
    Clear();
    ignoreCase_ = (document.Flags() & XmlDoc::FlagIgnoreCase) != 0;
    const ElementTable& table = document.Elements();
    const uint32_t root = document.FindChild(0, {});
    for (uint32_t section = root != 0 ? table[root].firstChild : 0; section != 0;
         section = table[section].nextSibling) {
        std::u16string name = Folded(document.ElementName(section), ignoreCase_);
        auto [at, added] = sections_.try_emplace(std::move(name));
        if (!added) {
            continue; // a later section of a name already seen is never consulted
        }
        // Down the chain of nested same-named elements: an entry found at a shallower level
        // answers first, so only the first sighting of each name counts.
        for (uint32_t level = section; level != 0;) {
            uint32_t next = 0;
            for (uint32_t child = table[level].firstChild; child != 0;
                 child = table[child].nextSibling) {
                std::u16string childName = Folded(document.ElementName(child), ignoreCase_);
                if (next == 0 && childName == at->first) {
                    next = child;
                }
                at->second.try_emplace(std::move(childName), child);
            }
            level = next;
        }
    }
    built_ = true;
}

uint32_t EntryIndex::Find(const XmlDoc& document, std::u16string_view section,
                          std::u16string_view key) const {
    const bool ignoreCase = (document.Flags() & XmlDoc::FlagIgnoreCase) != 0;
    if (!built_ || ignoreCase != ignoreCase_ || HasNameTail(section) || HasNameTail(key)) {
        return Walk(document, section, key);
    }
    if (section.empty() || key.empty()) {
        return 0;
    }
    if (ignoreCase) {
        return Find(Folded(section, true), Folded(key, true));
    }
    return Find(section, key);
}

uint32_t EntryIndex::Find(std::u16string_view section, std::u16string_view key) const {
    auto at = sections_.find(section);
    if (at == sections_.end()) {
        return 0;
    }
    auto entry = at->second.find(key);
    return entry == at->second.end() ? 0 : entry->second;
}

} // namespace lumetta
