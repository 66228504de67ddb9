/*
 * Sends every section/key lookup through the document's entry index and reports each one, with
 * whether it was found, to an optional process-wide observer. The value and attribute helpers then
 * turn the element index into text or an attribute value.
 */
#include "skin/files/SkinLookup.h"

#include "skin/files/SkinLookupObserver.h"

namespace lumetta {

namespace {

SkinLookupObserver observer_ = nullptr;

} // namespace

SkinLookupObserver SetSkinLookupObserver(SkinLookupObserver observer) {
    const SkinLookupObserver before = observer_;
    observer_ = observer;
    return before;
}

// Index 0 means not found; ElementText and ElementAttribute answer 0 with an empty string, which
// is how a miss becomes an empty result.
uint32_t SkinEntry(const XmlDoc& document, std::u16string_view section, std::u16string_view key) {
    const uint32_t entry = document.Entries().Find(document, section, key);
    if (observer_) {
        observer_(document, section, key, entry != 0);
    }
    return entry;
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
