// Every skin lookup the lighting pages really make, recorded while they are used at each size:
// each one must find its entry. Only the optional mask of a window may be missing.
#include "LedPageFixture.h"

#include "skin/files/SkinLookupObserver.h"
#include "skin/files/Utf16Text.h"

#include <set>
#include <tuple>

namespace lumetta::test {
namespace {

struct Lookup {
    std::string document;
    std::string section;
    std::string key;
    bool found;
    auto operator<=>(const Lookup&) const = default;
};

std::set<Lookup>* recorded = nullptr;

std::string documentName(const XmlDoc& document) {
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

void record(const XmlDoc& document, std::u16string_view section, std::u16string_view key,
            bool found) {
    if (recorded) {
        recorded->insert({documentName(document), Utf16ToUtf8(section), Utf16ToUtf8(key), found});
    }
}

// Uses every part of the pages once: each effect and its page, the customization presets, the
// multi-layer page with a layer, the profile drop-down, the value editor, the new-effect dialog.
void useEverything(LedPage& f) {
    for (EffectCode code : f.page->modeItems()) {
        f.chooseInList(code);
    }
    f.page->confirmPreset = [] { return true; };
    f.click(f.page->memory2Button);
    f.click(f.page->customization.presetButtons[3]);
    f.chooseInList(EffectCode::MULTILAYER);
    f.click(f.page->profileButton);
    f.click(f.page->profileButton);
    f.click(f.page->editG);
    f.h.key(display::key::Return);
    f.h.pump();
    f.page->runNewEffect = [&](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        f.h.pump();
        return CNewEffectDlg::END_CANCEL;
    };
    f.click(f.page->multiLayer.addButton);
}

TEST(LedPageSkinLookups, EveryLookupFindsItsEntryAtEverySize) {
    for (const char* size : {"1366x768/", "1800x1125/", "2500x1563/"}) {
        SCOPED_TRACE(size);
        std::set<Lookup> lookups;
        recorded = &lookups;
        const SkinLookupObserver before = SetSkinLookupObserver(record);
        {
            LedPage f(LedPage::Keyboard::NONE, size, [](ProfileStore& store) {
                LayerRecord& base = store.profiles[0].baseLayer;
                const EffectCode all[] = {
                    EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
                    EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
                    EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE,
                    EffectCode::MULTILAYER, EffectCode::OFF};
                std::copy(std::begin(all), std::end(all), base.effectList);
                store.profiles[0].multiLayer.effectList[0] = EffectCode::RIPPLE;
                store.profiles[0].multiLayer.effectList[1] = EffectCode::OFF;
            });
            for (const LayoutCase& layout : kLayouts) {
                f.page->loadKeyMap(layout.type);
            }
            useEverything(f);
        }
        SetSkinLookupObserver(before);
        recorded = nullptr;

        // The recording saw the pages at work.
        for (const auto& [document, section, key] :
             std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"Buttons.xml", "LED", "RECT_KEYBOARD"},
                 {"Buttons.xml", "LED", "LIST_FUNC"},
                 {"Buttons.xml", "SnakeDlg", "BUTTON_DIRECTION_2"},
                 {"Buttons.xml", "Multi_RippleDlg", "SLIDER_SPEED"},
                 {"Buttons.xml", "LED_CUSTOMIZATION", "BUTTON_COLOR_PALETTE"},
                 {"Buttons.xml", "NewEffectDlg", "BUTTON_NEW"},
                 {"Strings.xml", "MAIN", "STR_PROFILE"},
                 {"KeyboardButtons.xml", "KEYBOARD", "BUTTON_109"}}) {
            EXPECT_TRUE(lookups.count({document, section, key, true}))
                << document << " " << section << "/" << key;
        }
        std::string missing;
        for (const Lookup& lookup : lookups) {
            const bool optional = lookup.document == "Skins.xml" && lookup.key == "MASK";
            if (!lookup.found && !optional) {
                missing += lookup.document + " " + lookup.section + "/" + lookup.key + "\n";
            }
        }
        EXPECT_TRUE(missing.empty()) << "not found:\n" << missing;
    }
}

} // namespace
} // namespace lumetta::test
