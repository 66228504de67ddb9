// Records every skin lookup made while it lives, for tests that check a set of windows against
// the staged skin: each document by its file name, with the section, the key and whether the
// entry was there.
#pragma once

#include "skin/files/SkinLookupObserver.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>

namespace lumetta::test {

struct SkinLookup {
    std::string document;
    std::string section;
    std::string key;
    bool found;
    auto operator<=>(const SkinLookup&) const = default;
};

class SkinLookupRecording {
public:
    SkinLookupRecording() : before_(SetSkinLookupObserver(record)) { active() = this; }
    ~SkinLookupRecording() {
        SetSkinLookupObserver(before_);
        active() = nullptr;
    }
    SkinLookupRecording(const SkinLookupRecording&) = delete;
    SkinLookupRecording& operator=(const SkinLookupRecording&) = delete;

    const std::set<SkinLookup>& lookups() const { return lookups_; }

    // Each of these (document, section, key) was looked up and found: the recording saw the
    // windows at work.
    void expectFound(
        std::initializer_list<std::tuple<const char*, const char*, const char*>> entries) const {
        for (const auto& [document, section, key] : entries) {
            EXPECT_TRUE(lookups_.count({document, section, key, true}))
                << document << " " << section << "/" << key;
        }
    }

    // The lookups that found nothing, one a line, leaving out those the windows may make
    // without an entry.
    std::string missing(const std::function<bool(const SkinLookup&)>& optional) const {
        std::string out;
        for (const SkinLookup& lookup : lookups_) {
            if (!lookup.found && !optional(lookup)) {
                out += lookup.document + " " + lookup.section + "/" + lookup.key + "\n";
            }
        }
        return out;
    }

private:
    static SkinLookupRecording*& active() {
        static SkinLookupRecording* recording = nullptr;
        return recording;
    }

    static std::string documentName(const XmlDoc& document) {
        SkinStore& store = SkinStore::Process();
        if (&document == &store.Strings()) {
            return "Strings.xml";
        }
        if (&document == &store.Skins()) {
            return "Skins.xml";
        }
        if (&document == &store.Layout()) {
            return "Buttons.xml";
        }
        return "KeyboardButtons.xml";
    }

    static void record(const XmlDoc& document, std::u16string_view section, std::u16string_view key,
                       bool found) {
        if (SkinLookupRecording* recording = active()) {
            recording->lookups_.insert(
                {documentName(document), Utf16ToUtf8(section), Utf16ToUtf8(key), found});
        }
    }

    SkinLookupObserver before_;
    std::set<SkinLookup> lookups_;
};

} // namespace lumetta::test
