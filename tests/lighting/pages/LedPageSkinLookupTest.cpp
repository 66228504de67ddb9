// Every skin lookup the lighting pages really make, recorded while they are used at each size:
// each one must find its entry. Only the optional mask of a window may be missing.
#include "LedPageFixture.h"

#include "SkinLookupRecording.h"

namespace lumetta::test {
namespace {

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
        const SkinLookupRecording recording;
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
        recording.expectFound({{"Buttons.xml", "LED", "RECT_KEYBOARD"},
                               {"Buttons.xml", "LED", "LIST_FUNC"},
                               {"Buttons.xml", "SnakeDlg", "BUTTON_DIRECTION_2"},
                               {"Buttons.xml", "Multi_RippleDlg", "SLIDER_SPEED"},
                               {"Buttons.xml", "LED_CUSTOMIZATION", "BUTTON_COLOR_PALETTE"},
                               {"Buttons.xml", "NewEffectDlg", "BUTTON_NEW"},
                               {"Strings.xml", "MAIN", "STR_PROFILE"},
                               {"KeyboardButtons.xml", "KEYBOARD", "BUTTON_109"}});
        const std::string missing = recording.missing([](const SkinLookup& lookup) {
            return lookup.document == "Skins.xml" && lookup.key == "MASK";
        });
        EXPECT_TRUE(missing.empty()) << "not found:\n" << missing;
    }
}

} // namespace
} // namespace lumetta::test
