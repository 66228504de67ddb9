// The LED page as people use it: effects chosen from the mode list, keys painted one by one and
// with rubber bands, colours typed and dragged, profiles switched and saved, with the simulated
// keyboard's report log as the witness of what reached the keyboard.
#include "LedPageFixture.h"

#include "lighting/model/CustomPreset.h"
#include "lighting/model/KeyMap.h"
#include "lighting/pages/ModeList.h"
#include "platform/display/Key.h"
#include "platform/gfx/PictureCache.h"
#include "skin/widgets/MessageWindowFlag.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"
#include "support/TempFolder.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace lumetta::test {
namespace {

using Names = std::vector<std::string>;

// Writes the codes into the current profile's base list from slot 0 on; slots after the last code
// keep whatever the store held.
void modes(ProfileStore& store, std::initializer_list<EffectCode> codes) {
    LayerRecord& base = store.profiles[store.currentProfile].baseLayer;
    int slot = 0;
    for (const EffectCode code : codes) {
        base.effectList[slot++] = code;
    }
}

// Seven effects ending with OFF: enough for the tests that switch between static, breathing, wave,
// ripple, colour cycle and the multi-layer.
void allModes(ProfileStore& store) {
    modes(store,
          {EffectCode::STATIC, EffectCode::BREATH, EffectCode::COLOR_WAVE, EffectCode::RIPPLE,
           EffectCode::COLOR_CYCLE, EffectCode::MULTILAYER, EffectCode::OFF});
}

// Surfaces of different sizes never match; otherwise rows are compared one at a time with
// std::equal, so any differing pixel gives false.
bool samePixels(const gfx::Surface& a, const gfx::Surface& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.row(y).begin(), a.row(y).end(), b.row(y).begin())) {
            return false;
        }
    }
    return true;
}

// The effect pages that are not shown read no picture until they are; shown, they look exactly
// as a page that read its pictures when it was made.
TEST(LedPage, HiddenEffectPagesReadTheirPicturesWhenFirstShown) {
    // Clearing the process-wide cache makes the decode counts below count only this page's reads.
    gfx::PictureCache& cache = gfx::PictureCache::process();
    cache.clear();
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        modes(store, {EffectCode::STATIC, EffectCode::RIPPLE});
    });
    const std::filesystem::path folder = kStage / "Skins" / "1366x768";
    // RIPPLE must not be the shown effect at start, or its page would have read its pictures
    // already and the checks below would prove nothing.
    ASSERT_NE(f.profile().shownEffect, EffectCode::RIPPLE);
    CEffectDlg* page = f.page->effectPage(EffectCode::RIPPLE);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->LooksLoaded());
    // Neither the ripple page's own files nor the multi-layer and aurora files it could share may
    // be decoded before the page is shown.
    for (const char* file : {"Ripple.jpg", "Ripple_Over.jpg", "Ripple_Down.jpg",
                             "Multi/Ripple_Over.jpg", "Aurora_Over.jpg"}) {
        EXPECT_EQ(cache.decodes(folder / file), 0u) << file << " read before it is shown";
    }
    // The page is placed from its size alone, so showing it later must not move it; placed is kept
    // to check that.
    EXPECT_FALSE(page->rect().empty()) << "the page knows its size without its pictures";
    const gfx::Rect placed = page->rect();

    f.chooseInList(EffectCode::RIPPLE);
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(page->LooksLoaded());
    // One decode of the hover picture shows the file was read on showing and not read twice.
    EXPECT_EQ(cache.decodes(folder / "Ripple_Over.jpg"), 1u);
    EXPECT_EQ(page->rect(), placed);

    // A second page of the same kind, created directly with its skin folder, reads its pictures
    // when made; pixel equality with it shows the late-loaded page ends up identical.
    CEffectDlg eager(page->page());
    eager.skinFolder = "1366x768/";
    eager.CreateAsChild(ui::templates::EmptyChild, f.page.get());
    EXPECT_TRUE(samePixels(page->background, eager.background));
    EXPECT_EQ(page->rect().size(), eager.rect().size());
    using Look = CBitmapBtn::Look;
    std::vector<std::pair<CBitmapBtn*, CBitmapBtn*>> buttons = {
        {&page->foreSwatch, &eager.foreSwatch}, {&page->backgroundLabel, &eager.backgroundLabel}};
    // Pairs every direction button of this page's shape; with the two fixed buttons, the ASSERT_GE
    // below needs at least one direction button.
    for (int i = 0; i < page->shape().directionButtons; ++i) {
        buttons.emplace_back(&page->directionButtons[std::size_t(i)],
                             &eager.directionButtons[std::size_t(i)]);
    }
    ASSERT_GE(buttons.size(), 3u);
    for (const auto& [lazy, made] : buttons) {
        for (const Look look : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
            // Each look must exist as well as match, so two empty pictures cannot pass as equal.
            EXPECT_FALSE(lazy->LookPicture(look).empty()) << lazy->GetText().size();
            EXPECT_TRUE(samePixels(lazy->LookPicture(look), made->LookPicture(look)))
                << "look " << int(look);
        }
    }
    EXPECT_FALSE(page->speedSlider.TrackDisabled().empty());
    EXPECT_TRUE(samePixels(page->speedSlider.TrackDisabled(), eager.speedSlider.TrackDisabled()));
    // The comparison page is destroyed here while f's page, its parent, still exists.
    eager.destroyWindow();
}

// Each row lists the report names the simulator logged after choosing one effect; sentSinceMark
// also moves the mark, so a row sees only its own reports.
TEST(LedPage, ChoosingAnEffectSendsItsCommandsInOrder) {
    LedPage f(LedPage::Keyboard::ATTACHED, "1366x768/", allModes);
    ASSERT_TRUE(f.connected());
    struct Row {
        EffectCode code;
        Names sent;
    };
    const Row rows[] = {
        {EffectCode::STATIC, {"mode 1", "select 0", "entries 1", "select 0"}},
        {EffectCode::BREATH, {"mode 1", "select 2", "entries 1", "select 2"}},
        {EffectCode::COLOR_WAVE, {"mode 1", "select 4", "entries 1", "select 4"}},
        {EffectCode::OFF, {"mode 1", "select 254"}},
    };
    for (const Row& row : rows) {
        f.chooseInList(row.code);
        EXPECT_EQ(f.sentSinceMark(), row.sent) << toInt(row.code);
        // Choosing from the list sets both the shown and the active effect.
        EXPECT_EQ(f.profile().shownEffect, row.code);
        EXPECT_EQ(f.profile().activeEffect, row.code);
    }
    // CUSTOMIZE: the memory twice (selection and refresh), 176 selected once; the running
    // effect stays.
    f.click(f.page->memory1Button);
    // Customization sends the memory twice and selects 176 once between them, as the comment above
    // the click says.
    EXPECT_EQ(f.sentSinceMark(),
              (Names{"mode 1", "memory 0", "colors x8", "select 176", "memory 0", "colors x8"}));
    EXPECT_EQ(f.profile().shownEffect, EffectCode::CUSTOMIZE);
    // Shown becomes CUSTOMIZE while active keeps the last chosen effect, OFF.
    EXPECT_EQ(f.profile().activeEffect, EffectCode::OFF);
    // The simulator's own state, not the host's log, is read to confirm the keyboard ended in LED
    // mode 1.
    EXPECT_EQ(f.keyboard->values("state")["led-mode"], "1");
}

TEST(LedPage, KeysAndColourControlsFollowTheShownEffect) {
    LedPage f(LedPage::Keyboard::ATTACHED, "1366x768/", allModes);
    struct Row {
        EffectCode code;
        bool keysVisible;
        bool controlsEnabled;
        bool animating;
    };
    // The row order walks every change between visible and hidden keys and between enabled and
    // disabled controls; only the colour cycle animates.
    const Row rows[] = {
        {EffectCode::STATIC, true, true, false},
        {EffectCode::RIPPLE, false, false, false}, // random colour by default
        {EffectCode::COLOR_CYCLE, false, false, true},
        {EffectCode::BREATH, true, true, false},
        {EffectCode::MULTILAYER, false, false, false}, // no layer yet
        {EffectCode::OFF, false, false, false},
    };
    for (const Row& row : rows) {
        f.chooseInList(row.code);
        EXPECT_EQ(f.page->keys().visible(), row.keysVisible) << toInt(row.code);
        EXPECT_EQ(f.keyButton(0).isVisible(), row.keysVisible) << toInt(row.code);
        // A value editor, a slider, the selector and the colour slider stand for the whole colour
        // panel.
        for (const ui::Window* control : std::initializer_list<const ui::Window*>{
                 &f.page->editR, &f.page->sliderG, &f.page->selector, &f.page->colorSlider}) {
            EXPECT_EQ(control->isEnabled(), row.controlsEnabled) << toInt(row.code);
        }
        EXPECT_EQ(f.page->animating(), row.animating) << toInt(row.code);
    }

    // The ripple page's background swatch makes the colours edit the background: enabled again.
    f.chooseInList(EffectCode::RIPPLE);
    CEffectDlg* ripple = f.page->effectPage(EffectCode::RIPPLE);
    ASSERT_NE(ripple, nullptr);
    EXPECT_TRUE(ripple->isVisible());
    // With the background swatch picked, the panel edits rippleParams.backColor, so currentColor
    // must equal it.
    f.click(ripple->backSwatch);
    EXPECT_TRUE(f.page->editR.isEnabled());
    EXPECT_EQ(f.page->currentColor(), f.profile().baseLayer.rippleParams.backColor);

    // Lit keys show their colour and a hint; the colour-cycle animation paints them over time.
    f.chooseInList(EffectCode::STATIC);
    // 40 ms lets the delayed key repaint run before the swatch is read.
    f.h.advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(f.keyButton(5).ShowSwatch());
    EXPECT_EQ(f.keyButton(5).SwatchColor(), COLOR_WHITE);
    f.chooseInList(EffectCode::COLOR_CYCLE);
    f.h.advance(std::chrono::milliseconds(120));
    EXPECT_FALSE(f.page->keys().visible());
    // After 120 ms of colour cycle the generator has left white, while the keys stay hidden.
    EXPECT_NE(f.page->generator().color(), COLOR_WHITE);
}

TEST(LedPage, RedSliderAndValueEditorWriteTheShownColour) {
    LedPage f(LedPage::Keyboard::ATTACHED, "1366x768/", allModes);
    f.chooseInList(EffectCode::STATIC);
    f.sentSinceMark();

    // wParam 10 is the new position and lParam 1000 picks the red slider; from the white the test
    // expects, red at 10 gives (10, 255, 255), shown as #0AFFFF.
    f.page->post(WM_SLIDER_MOVED, 10, 1000);
    f.h.pump();
    EXPECT_EQ(f.profile().baseLayer.staticParams.color, makeColor(10, 255, 255));
    EXPECT_EQ(f.page->sliderR.GetPos(), 10);
    EXPECT_EQ(f.page->editR.GetText(), u"10");
    EXPECT_EQ(f.page->editRGB.GetText(), u"#0AFFFF");
    // The mode is unchanged, so only the static colour's entries and select are sent, with no
    // "mode 1".
    EXPECT_EQ(f.sentSinceMark(), (Names{"entries 1", "select 0"}));

    struct Row {
        CBitmapBtn* button;
        std::string typed;
        Color expected;
    };
    // Each row starts from the colour the row before left: green typed as 300 is held to 255, an
    // empty blue reads 0, and red 7 then gives (7, 255, 0).
    const Row rows[] = {
        {&f.page->editG, "300", makeColor(10, 255, 255)}, // held to 255
        {&f.page->editB, "", makeColor(10, 255, 0)},      // nothing typed reads as 0
        {&f.page->editR, "7", makeColor(7, 255, 0)},
    };
    for (const Row& row : rows) {
        f.click(*row.button);
        ASSERT_NE(f.page->valueEditor(), nullptr);
        // The editor opens with its text selected, so Delete empties it and typing replaces it;
        // the empty row commits an empty field.
        f.h.key(display::key::Delete); // the text comes selected
        if (!row.typed.empty()) {
            f.h.type(row.typed);
        }
        f.h.key(display::key::Return);
        f.h.pump();
        EXPECT_EQ(f.profile().baseLayer.staticParams.color, row.expected) << row.typed;
    }
    // The editors show the held values, not what was typed.
    EXPECT_EQ(f.page->editB.GetText(), u"0");
    EXPECT_EQ(f.page->editG.GetText(), u"255");
}

TEST(LedPage, PaintingKeysOnEachLayout) {
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.simulated);
        // The simulator plays the same layout the page loads, so key numbers mean the same keys on
        // both sides.
        LedPage f(LedPage::Keyboard::ATTACHED, "1366x768/", {}, layout.simulated);
        f.page->loadKeyMap(layout.type);
        f.h.pump();
        // The page builds one button per key: 104, 105 and 109 for us, eu and jp.
        ASSERT_EQ(f.page->keys().keyCount(), layout.keys);

        // CUSTOMIZE: a click paints a key with the paint colour and makes the set a custom one.
        f.click(f.page->memory1Button);
        CustomParams& memory = f.profile().baseLayer.custom1;
        // A fresh custom memory starts on the WASD preset; painting any key turns it into a custom
        // set.
        EXPECT_EQ(memory.presetKind, PresetKind::WASD);
        f.sentSinceMark();
        f.clickKey(20);
        EXPECT_EQ(memory.keyColor[20], INITIAL_PAINT_COLOR);
        EXPECT_EQ(memory.presetKind, PresetKind::CUSTOM);
        EXPECT_EQ(f.page->customization.presetChoice(), PresetKind::CUSTOM);
        // One click sends the memory and its colours once.
        EXPECT_EQ(f.sentSinceMark(), (Names{"memory 0", "colors x8"}));
        // A right click blackens it; it stays lit.
        f.clickKey(20, display::MouseButton::Right);
        // A right click paints black but leaves the key lit, so black stays a shown colour rather
        // than an unlit key.
        EXPECT_EQ(memory.keyColor[20], 0u);
        EXPECT_EQ(memory.keyLit[20], 1);
        f.sentSinceMark();

        // A band from key 1 to key 3 (one row) paints all three and sends the memory once.
        f.band(1, 3);
        for (int key : {1, 2, 3}) {
            EXPECT_EQ(memory.keyColor[key], INITIAL_PAINT_COLOR) << key;
            EXPECT_TRUE(f.keyButton(key).ShowSwatch()) << key;
        }
        EXPECT_EQ(f.sentSinceMark(), (Names{"memory 0", "colors x8"}));
        // A right band from 3 back to 2 blackens key 2 and leaves key 1 painted, and the band
        // selection ends with the release.
        f.band(3, 2, display::MouseButton::Right);
        EXPECT_EQ(memory.keyColor[2], 0u);
        EXPECT_EQ(memory.keyColor[1], INITIAL_PAINT_COLOR);
        EXPECT_FALSE(f.page->selection().active());
    }
}

TEST(LedPage, PaintingLayersOfTheMultiLayer) {
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.simulated);
        LedPage f(
            LedPage::Keyboard::ATTACHED, "1366x768/",
            [](ProfileStore& store) {
                modes(store, {EffectCode::MULTILAYER, EffectCode::OFF});
                LayerRecord& multi = store.profiles[0].multiLayer;
                multi.effectList[0] = EffectCode::STATIC;
                multi.effectList[1] = EffectCode::OFF;
                // The single layer is STATIC with this colour; the key swatches must show exactly
                // this value.
                multi.staticParams.color = 0x0000FF00;
            },
            layout.simulated);
        f.page->loadKeyMap(layout.type);
        f.chooseInList(EffectCode::MULTILAYER);
        // With a layer in the list, the multi-layer opens on its first layer, so clicks join keys
        // to STATIC.
        ASSERT_EQ(f.page->multiLayer.currentLayer(), EffectCode::STATIC);
        LayerRecord& multi = f.profile().multiLayer;

        f.clickKey(10);
        EXPECT_EQ(keyEffectCode(multi, 10), EffectCode::STATIC);
        EXPECT_TRUE(f.keyButton(10).ShowSwatch());
        EXPECT_EQ(f.keyButton(10).SwatchColor(), 0x0000FF00u);
        // Key 11 has no layer yet and must show no swatch.
        EXPECT_FALSE(f.keyButton(11).ShowSwatch());

        f.band(11, 13);
        for (int key : {11, 12, 13}) {
            EXPECT_EQ(keyEffectCode(multi, key), EffectCode::STATIC) << key;
        }
        // A right band takes keys off their layer, giving NONE; key 11, outside this band, stays
        // on STATIC.
        f.band(13, 12, display::MouseButton::Right);
        EXPECT_EQ(keyEffectCode(multi, 12), EffectCode::NONE);
        EXPECT_EQ(keyEffectCode(multi, 11), EffectCode::STATIC);
        f.clickKey(10, display::MouseButton::Right);
        EXPECT_EQ(keyEffectCode(multi, 10), EffectCode::NONE);
        // Every change sent the per-key map: on choosing, two clicks and two bands.
        const Names sent = f.sentSinceMark();
        // The mark was last set by the fixture, so the five per-key maps come from choosing the
        // page (1), two key clicks (2) and two bands (2).
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "keymap x3"), 5)
            << ::testing::PrintToString(sent);
    }
}

TEST(LedPage, SwitchingFromUsToJpLeavesNoOldButtons) {
    LedPage f;
    // Counts the CColorBtn children of the page, so buttons of a previous layout left behind would
    // raise the count.
    const auto keyButtons = [&] {
        int count = 0;
        for (const ui::Window* child : f.page->children()) {
            count += dynamic_cast<const CColorBtn*>(child) != nullptr ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(keyButtons(), 104);
    // The page lets its hover, pressed and disabled pictures go once the keys are cut; a new
    // layout's keys are cut from them read again, and look like the first layout's.
    using Look = CBitmapBtn::Look;
    std::vector<gfx::Surface> usLooks;
    for (const Look look : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
        // Button 0 is rebuilt when the layout changes, so its looks are cloned to keep the first
        // layout's pixels for the comparison.
        usLooks.push_back(f.page->keys().button(0)->LookPicture(look).clone());
    }
    // Type 3 is the jp layout and type 1 is us, as in kLayouts; the global key map must follow the
    // page.
    f.page->loadKeyMap(3);
    f.h.pump();
    EXPECT_EQ(keyButtons(), 109);
    EXPECT_EQ(keyMap().keyCount, 109);
    f.page->loadKeyMap(1);
    f.h.pump();
    EXPECT_EQ(keyButtons(), 104);
    int lookIndex = 0;
    for (const Look look : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
        const gfx::Surface& again = f.page->keys().button(0)->LookPicture(look);
        const gfx::Surface& before = usLooks[std::size_t(lookIndex++)];
        ASSERT_FALSE(again.empty()) << int(look);
        ASSERT_EQ(again.size(), before.size());
        // Every pixel of every look must match; ASSERT stops at the first difference so one bad
        // look does not print thousands of failures.
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                ASSERT_EQ(again.pixel(x, y), before.pixel(x, y)) << int(look) << " " << x;
            }
        }
    }
}

TEST(LedPage, AnotherLayoutsKeysAreHoveredAndPressedOnItsOwnKeycaps) {
    LedPage f;
    f.page->loadKeyMap(3);
    f.h.pump();
    const std::filesystem::path size = kStage / "Skins" / "1366x768";
    using Look = CBitmapBtn::Look;
    for (const auto& [look, file] :
         {std::pair{Look::Over, "LED_Over.jpg"}, std::pair{Look::Down, "LED_Down.jpg"}}) {
        gfx::Surface layoutPicture, sizePicture;
        // LoadPictureFile returns 0 when the picture is read.
        ASSERT_EQ(LoadPictureFile(size / "JP" / file, layoutPicture), 0) << file;
        ASSERT_EQ(LoadPictureFile(size / file, sizePicture), 0) << file;
        // Each key's face is its rectangle of the layout's picture; the size folder's picture,
        // drawn for the other layout, differs under some of the keys.
        int keysUnlikeTheSizeFolders = 0;
        for (int key = 0; key < keyMap().keyCount; ++key) {
            const CColorBtn* button = f.page->keys().button(key);
            ASSERT_NE(button, nullptr) << key;
            // The button's rectangle indexes the layout picture directly, so each face must be the
            // picture's pixels under that rectangle.
            const gfx::Rect at = button->rect();
            const gfx::Surface& face = button->LookPicture(look);
            ASSERT_EQ(face.size(), at.size()) << key;
            bool likeSizeFolder = true;
            for (int y = 0; y < at.height(); ++y) {
                for (int x = 0; x < at.width(); ++x) {
                    ASSERT_EQ(face.pixel(x, y), layoutPicture.pixel(at.left + x, at.top + y))
                        << file << " key " << key << " at " << x << "," << y;
                    likeSizeFolder = likeSizeFolder &&
                                     face.pixel(x, y) == sizePicture.pixel(at.left + x, at.top + y);
                }
            }
            keysUnlikeTheSizeFolders += likeSizeFolder ? 0 : 1;
        }
        // More than ten keys must differ from the size folder's picture, which shows the jp faces
        // did not come from the other layout's keycaps.
        EXPECT_GT(keysUnlikeTheSizeFolders, 10) << file;
    }
}

TEST(LedPage, WithoutAKeyboardEveryChangeReachesTheRecordAndTheScreenAndNothingIsSent) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", allModes);
    // No simulated keyboard is exported, so the channel does not connect and every write stays off
    // the log.
    ASSERT_FALSE(f.connected());
    f.chooseInList(EffectCode::STATIC);
    EXPECT_EQ(f.profile().shownEffect, EffectCode::STATIC);
    // lParam 1001 picks the green slider: from white, green at 0 gives (255, 0, 255).
    f.page->post(WM_SLIDER_MOVED, 0, 1001);
    f.h.pump();
    EXPECT_EQ(f.profile().baseLayer.staticParams.color, makeColor(255, 0, 255));
    // After the repaint delay, key 0's swatch follows the new static colour even with no keyboard.
    f.h.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(f.keyButton(0).SwatchColor(), makeColor(255, 0, 255));
    f.click(f.page->memory2Button);
    f.clickKey(4);
    EXPECT_EQ(f.profile().baseLayer.custom2.keyColor[4], INITIAL_PAINT_COLOR);
    f.band(5, 7);
    EXPECT_EQ(f.profile().baseLayer.custom2.keyColor[6], INITIAL_PAINT_COLOR);
    // The simulator log holds no "out" line, so nothing was written during the whole test.
    EXPECT_TRUE(f.written().empty());
}

// The same without a keyboard for the effect pages, the multi-layer and the mode list: each
// change lands in the record and on the keys and controls, and the channel sends nothing.
TEST(LedPage, WithoutAKeyboardPagesLayersAndTheListStillWork) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        allModes(store);
        LayerRecord& multi = store.profiles[0].multiLayer;
        multi.effectList[0] = EffectCode::STATIC;
        multi.effectList[1] = EffectCode::OFF;
        multi.staticParams.color = 0x0000FF00;
    });
    ASSERT_FALSE(f.connected());
    ProfileRecord& p = f.profile();
    struct Row {
        const char* action;
        std::function<void()> act;
        std::function<bool()> recorded;
        std::function<bool()> shown;
    };
    // The rows run in order and build on each other: the up button moves the BREATH row chosen in
    // the first row, and the right click undoes a key joined by the band row.
    const Row rows[] = {
        {"breathing page: random colour",
         [&] {
             f.chooseInList(EffectCode::BREATH);
             // Switching random colour on hides the keys and disables the colour panel, as with
             // the breathing page's own default.
             f.click(f.page->effectPage(EffectCode::BREATH)->randomButton);
         },
         [&] { return p.baseLayer.breathParams.randomColor == 1; },
         [&] { return !f.page->keys().visible() && !f.page->editR.isEnabled(); }},
        {"wave page: a direction and the speed",
         [&] {
             f.chooseInList(EffectCode::COLOR_WAVE);
             CEffectDlg& wave = *f.page->effectPage(EffectCode::COLOR_WAVE);
             f.click(wave.directionButtons[2]);
             // lParam 1004 picks the wave page's speed slider; position 5 becomes
             // waveParams.speed.
             wave.post(WM_SLIDER_MOVED, 5, 1004);
             f.h.pump();
         },
         [&] { return p.baseLayer.waveParams.direction == 2 && p.baseLayer.waveParams.speed == 5; },
         [&] {
             return f.page->effectPage(EffectCode::COLOR_WAVE)->directionButtons[2].GetChecked();
         }},
        {"mode list: BREATH moved up",
         [&] {
             f.chooseInList(EffectCode::BREATH);
             // BREATH sits in slot 1 of allModes, so one up moves it to slot 0 in both the record
             // and the list.
             f.click(f.page->upButton);
         },
         [&] { return p.baseLayer.effectList[0] == EffectCode::BREATH; },
         [&] { return f.page->modeItems().front() == EffectCode::BREATH; }},
        {"multi-layer: a band joins keys to STATIC",
         [&] {
             f.chooseInList(EffectCode::MULTILAYER);
             f.band(20, 22);
         },
         [&] { return keyEffectCode(p.multiLayer, 21) == EffectCode::STATIC; },
         [&] {
             // The repaint delay runs before the swatches are read; key 30, outside the band, must
             // stay unpainted.
             f.h.advance(std::chrono::milliseconds(40));
             return f.keyButton(21).ShowSwatch() && f.keyButton(21).SwatchColor() == 0x0000FF00u &&
                    !f.keyButton(30).ShowSwatch();
         }},
        {"multi-layer: a right click takes a key off its layer",
         [&] { f.clickKey(21, display::MouseButton::Right); },
         [&] { return keyEffectCode(p.multiLayer, 21) == EffectCode::NONE; },
         [&] {
             f.h.advance(std::chrono::milliseconds(40));
             // Key 22, still on STATIC from the band, keeps its swatch.
             return !f.keyButton(21).ShowSwatch() && f.keyButton(22).ShowSwatch();
         }},
    };
    for (const Row& row : rows) {
        row.act();
        EXPECT_TRUE(row.recorded()) << row.action;
        EXPECT_TRUE(row.shown()) << row.action;
    }
    EXPECT_TRUE(f.written().empty());
}

// Each row of the mode list shows its effect's colour in a swatch, follows the colour as it
// changes, and shows no single colour while the effect's random colour is on.
TEST(LedPage, ModeListRowsShowTheirEffectsColour) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        modes(store, {EffectCode::STATIC, EffectCode::RIPPLE, EffectCode::OFF});
        LayerRecord& base = store.profiles[0].baseLayer;
        base.staticParams.color = makeColor(0x30, 0xB0, 0xD0);
        base.rippleParams.color = makeColor(0x10, 0xE0, 0x20); // random colour on by default
    });
    // Pumps first so the row repaints, then looks for any fully opaque pixel of exactly the given
    // colour in the row's snapshot.
    const auto rowShows = [&](int item, Color color) {
        f.h.pump();
        const gfx::Surface shot = f.h.snapshot(*f.page->modeList.Row(item));
        const gfx::Pixel wanted =
            gfx::makePixel(255, colorRed(color), colorGreen(color), colorBlue(color));
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) == wanted) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(rowShows(0, makeColor(0x30, 0xB0, 0xD0)));
    // RIPPLE starts with random colour on, so its row must not show its stored colour.
    EXPECT_FALSE(rowShows(1, makeColor(0x10, 0xE0, 0x20)));

    f.chooseInList(EffectCode::STATIC);
    // lParam 1000 is the red slider: 0x99 replaces the red of the static colour.
    f.page->post(WM_SLIDER_MOVED, 0x99, 1000);
    f.h.pump();
    EXPECT_TRUE(rowShows(0, makeColor(0x99, 0xB0, 0xD0)));
    // The old colour must be gone from the row, not just the new one added.
    EXPECT_FALSE(rowShows(0, makeColor(0x30, 0xB0, 0xD0)));

    f.chooseInList(EffectCode::RIPPLE);
    // The custom button switches random colour off, so the row shows the ripple's stored colour
    // again.
    f.click(f.page->effectPage(EffectCode::RIPPLE)->customButton);
    EXPECT_TRUE(rowShows(1, makeColor(0x10, 0xE0, 0x20)));
}

TEST(LedPage, ModeListButtons) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", [](ProfileStore& store) {
        modes(store, {EffectCode::STATIC, EffectCode::BREATH, EffectCode::OFF});
    });
    LayerRecord& base = f.profile().baseLayer;
    f.chooseInList(EffectCode::BREATH);
    // BREATH moves up to slot 0, then one down brings it back to slot 1.
    f.click(f.page->upButton);
    EXPECT_EQ(base.effectList[0], EffectCode::BREATH);
    EXPECT_EQ(f.page->modeItems()[0], EffectCode::BREATH);
    f.click(f.page->downButton);
    EXPECT_EQ(base.effectList[1], EffectCode::BREATH);
    // The second down would swap BREATH with OFF, which stays last, so nothing moves.
    f.click(f.page->downButton); // OFF stays last
    EXPECT_EQ(base.effectList[1], EffectCode::BREATH);
    f.chooseInList(EffectCode::OFF);
    // OFF cannot be deleted, so delete is disabled while it is selected.
    EXPECT_FALSE(f.page->delButton.isEnabled());

    // ADD: the new-effect dialog offers what is missing; the checked ones go after the
    // selection (before OFF) and the last one is shown.
    std::vector<EffectCode> offered;
    // The rows are found by their position in the offered list and clicked without scrolling, so
    // both must be visible; returning -1 would show the NEW button did not close the dialog.
    f.page->runNewEffect = [&](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        dialog.show();
        f.h.pump();
        offered = dialog.checks().codes();
        for (EffectCode code : {EffectCode::RIPPLE, EffectCode::GAME_SNAKE}) {
            const auto at = std::find(offered.begin(), offered.end(), code);
            CBitmapListBtn* row = dialog.list.Row(int(at - offered.begin()));
            f.click(*row);
        }
        f.click(dialog.newButton);
        return dialog.isVisible() ? -1 : CNewEffectDlg::END_NEW; // NEW ended it
    };
    f.chooseInList(EffectCode::BREATH);
    f.click(f.page->addButton);
    // The dialog offers ten effects when only OFF is listed; STATIC and BREATH are listed here,
    // leaving eight.
    EXPECT_EQ(offered.size(), 8u);
    // The checked effects go in after the selected BREATH in the dialog's order, GAME_SNAKE before
    // RIPPLE, and the last one added becomes the shown effect.
    EXPECT_EQ(base.effectList[2], EffectCode::GAME_SNAKE);
    EXPECT_EQ(base.effectList[3], EffectCode::RIPPLE);
    EXPECT_EQ(base.effectList[4], EffectCode::OFF);
    EXPECT_EQ(f.profile().shownEffect, EffectCode::RIPPLE);

    // Deleting the shown RIPPLE moves OFF up to slot 3 and leaves four items.
    f.click(f.page->delButton);
    EXPECT_EQ(base.effectList[3], EffectCode::OFF);
    EXPECT_EQ(f.page->modeItems().size(), 4u);
}

TEST(LedPage, ProfileDropDownSwitchesAndSaveWritesAndAsksTheMainWindow) {
    testing::TempFolder files{"lumetta-led-save"};
    LedPage f(LedPage::Keyboard::NONE);
    // Profiles are written under a temporary folder so the save below leaves no files behind.
    f.page->profileBase = files.path();
    EXPECT_EQ(f.page->profileButton.GetText(), u"Profile 1");
    f.click(f.page->profileButton);
    ASSERT_NE(f.page->profileMenu(), nullptr);
    ASSERT_EQ(f.page->profileMenu()->ItemCount(), PROFILE_COUNT);
    // Clearing the log makes last(2926) find only the message sent by this switch.
    f.main.log.clear();
    f.click(*f.page->profileMenu()->Row(2));
    EXPECT_EQ(f.store->currentProfile, 2);
    // Row 2 selects profile index 2, which the button labels "Profile 3".
    EXPECT_EQ(f.page->profileButton.GetText(), u"Profile 3");
    EXPECT_EQ(f.page->profileMenu(), nullptr);
    ASSERT_NE(f.main.last(2926), nullptr);
    // The main window is told which profile is now current.
    EXPECT_EQ(f.main.last(2926)->lParam, 2);

    // A press elsewhere on the page, an effect page included, closes the drop-down.
    f.click(f.page->memory1Button);
    ASSERT_TRUE(f.page->customization.isVisible());
    f.click(f.page->profileButton);
    ASSERT_NE(f.page->profileMenu(), nullptr);
    // Pressing on the customization page, a child page, closes the drop-down like a press on the
    // page itself.
    f.click(f.page->customization);
    EXPECT_EQ(f.page->profileMenu(), nullptr);

    f.click(f.page->saveButton);
    ASSERT_NE(f.main.last(WM_SAVE_TO_DEVICE), nullptr);
    // wParam 0 here differs from SAVE_DISK_FAILED in the failing save below, so it marks a save
    // whose disk writes all worked.
    EXPECT_EQ(f.main.last(WM_SAVE_TO_DEVICE)->lParam, 0);
    EXPECT_EQ(f.main.last(WM_SAVE_TO_DEVICE)->wParam, 0u);
    // Every profile is written, with file names counted from 0, unlike the one-based labels.
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        EXPECT_TRUE(
            std::filesystem::exists(files.path() / ("Profile" + std::to_string(i) + ".Prf")));
    }
}

TEST(LedPage, TheProfileButtonClosesItsOwnDropDown) {
    LedPage f(LedPage::Keyboard::NONE);
    f.click(f.page->profileButton);
    ASSERT_NE(f.page->profileMenu(), nullptr);
    // The second click must close the menu rather than close and reopen it on the same press and
    // release.
    f.click(f.page->profileButton);
    EXPECT_EQ(f.page->profileMenu(), nullptr) << "press and release closed it and opened it again";
    f.click(f.page->profileButton);
    EXPECT_NE(f.page->profileMenu(), nullptr);
}

TEST(LedPage, ASaveThatCannotWriteTheDiskSaysWhyAndStillWritesTheKeyboard) {
    testing::TempFolder files{"lumetta-led-save-fails"};
    LedPage f(LedPage::Keyboard::NONE);
    // A plain file stands where a folder of the profile path should be, so writing under it fails
    // with not_a_directory.
    std::ofstream(files.path() / "blocker") << "a file where a folder belongs";
    f.page->profileBase = files.path() / "blocker" / "profiles";
    std::vector<std::string> told;
    f.page->tellWriteFailure = [&](const std::string& text) { told.push_back(text); };
    f.click(f.page->saveButton);
    // Only one notice is given even though every profile is saved.
    ASSERT_EQ(told.size(), 1u);
    const std::string reason = std::make_error_code(std::errc::not_a_directory).message();
    // The notice must carry the first profile file's path followed by ": " and the system's
    // reason.
    EXPECT_NE(told[0].find((f.page->profileBase / "Profile0.Prf").string() + ": " + reason),
              std::string::npos)
        << told[0];
    ASSERT_NE(f.main.last(WM_SAVE_TO_DEVICE), nullptr) << "the keyboard is written all the same";
    // The main window is still asked to write the keyboard, with SAVE_DISK_FAILED in wParam.
    EXPECT_EQ(f.main.last(WM_SAVE_TO_DEVICE)->wParam, CLedDlg::SAVE_DISK_FAILED);
    EXPECT_EQ(f.main.last(WM_SAVE_TO_DEVICE)->lParam, 0);
}

} // namespace
} // namespace lumetta::test

namespace lumetta::test {
namespace {

// Answers the new-effect dialog by checking the given effects and confirming.
std::function<int(CNewEffectDlg&)> answerNewEffect(LedPage& f, std::vector<EffectCode> choose,
                                                   std::vector<EffectCode>* offered = nullptr) {
    // f is captured by reference and must outlive the hook; choose is copied, and offered, when
    // given, receives the dialog's list.
    return [&f, choose, offered](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        dialog.show();
        f.h.pump();
        const std::vector<EffectCode> codes = dialog.checks().codes();
        if (offered) {
            *offered = codes;
        }
        for (const EffectCode code : choose) {
            const auto at = std::find(codes.begin(), codes.end(), code);
            const int index = int(at - codes.begin());
            // An item below the visible rows is scrolled to the top; the click then uses its index
            // relative to the top row.
            if (index >= dialog.list.TopIndex() + dialog.list.VisibleRows()) {
                dialog.list.SetTopItem(index);
                f.h.pump();
            }
            f.click(*dialog.list.Row(index - dialog.list.TopIndex()));
        }
        f.click(dialog.newButton);
        // A still-visible dialog means NEW did not end it, which is answered as a cancel.
        return dialog.isVisible() ? CNewEffectDlg::END_CANCEL : CNewEffectDlg::END_NEW;
    };
}

void multiLayerShown(ProfileStore& store) {
    modes(store, {EffectCode::MULTILAYER, EffectCode::OFF});
    // The profile opens on the multi-layer page, so its page is shown from the start.
    store.profiles[0].shownEffect = EffectCode::MULTILAYER;
}

TEST(MultiLayerPage, LayersAreAddedSortedAndDeletedWithTheirKeys) {
    LedPage f(LedPage::Keyboard::ATTACHED, "1366x768/", multiLayerShown);
    CMultiLayerDlg& page = f.page->multiLayer;
    LayerRecord& multi = f.profile().multiLayer;
    ASSERT_TRUE(page.isVisible());
    // A fresh multi-layer [OFF]: no layer, no keys.
    EXPECT_EQ(page.list.ItemCount(), 0);
    EXPECT_EQ(page.currentLayer(), EffectCode::NONE);
    EXPECT_FALSE(f.page->keys().visible());

    std::vector<EffectCode> offered;
    f.page->runNewEffect = answerNewEffect(f, {EffectCode::RIPPLE}, &offered);
    f.click(page.addButton);
    // The multi-layer offers nine effects: every layer effect and OFF, never itself.
    EXPECT_EQ(offered.size(), 9u) << "every layer effect and OFF, no MULTILAYER";
    EXPECT_EQ(std::count(offered.begin(), offered.end(), EffectCode::MULTILAYER), 0);
    f.page->runNewEffect = answerNewEffect(f, {EffectCode::BREATH});
    f.click(page.addButton);
    // BREATH was added after RIPPLE yet comes first, so layers are kept in a fixed order, not the
    // order they were added, and the new layer becomes current.
    EXPECT_EQ(multi.effectList[0], EffectCode::BREATH);
    EXPECT_EQ(multi.effectList[1], EffectCode::RIPPLE);
    EXPECT_EQ(multi.effectList[2], EffectCode::OFF);
    EXPECT_EQ(page.list.ItemCount(), 2);
    EXPECT_EQ(page.currentLayer(), EffectCode::BREATH);
    EXPECT_TRUE(page.subPage(EffectCode::BREATH)->isVisible());
    EXPECT_FALSE(page.subPage(EffectCode::RIPPLE)->isVisible());

    // Keys joined to BREATH, then RIPPLE chosen from the list and painted.
    f.band(1, 3);
    f.click(*page.list.Row(1));
    EXPECT_EQ(page.currentLayer(), EffectCode::RIPPLE);
    EXPECT_TRUE(page.subPage(EffectCode::RIPPLE)->isVisible());
    f.clickKey(30);
    EXPECT_EQ(keyEffectCode(multi, 30), EffectCode::RIPPLE);
    // Only the current layer's keys show swatches; key 2 belongs to BREATH.
    EXPECT_FALSE(f.keyButton(2).ShowSwatch()) << "BREATH's keys are not shown under RIPPLE";

    // Deleting BREATH unassigns its keys; RIPPLE's key stays.
    f.click(*page.list.Row(0));
    f.click(page.delButton);
    EXPECT_EQ(multi.effectList[0], EffectCode::RIPPLE);
    EXPECT_EQ(keyEffectCode(multi, 2), EffectCode::NONE);
    EXPECT_EQ(keyEffectCode(multi, 30), EffectCode::RIPPLE);
    EXPECT_EQ(page.currentLayer(), EffectCode::RIPPLE);
    // The keyboard's per-key map says the same: its key 30 carries RIPPLE's number (6).
    const std::string map = f.keyboard->values("profile 0")["key-effect-map"];
    const auto ledByte = [&](int key) {
        return map.substr(2 * std::size_t(keyMap().keyLed[key]), 2);
    };
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(ledByte(30), "06");
    // Key 2 lost its layer with BREATH, so its byte is no longer an effect's number.
    EXPECT_EQ(ledByte(2), "fe");
}

TEST(MultiLayerPage, AddIsDisabledOnlyWhenEveryLayerAndOffAreListed) {
    const EffectCode nine[] = {
        EffectCode::STATIC,     EffectCode::BREATH,      EffectCode::COLOR_WAVE,
        EffectCode::GAME_SNAKE, EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
        EffectCode::RIPPLE,     EffectCode::AURORA_MODE, EffectCode::COLOR_CYCLE};
    for (const bool withOff : {true, false}) {
        LedPage f(LedPage::Keyboard::NONE, "1366x768/", [&](ProfileStore& store) {
            multiLayerShown(store);
            LayerRecord& multi = store.profiles[0].multiLayer;
            // Every slot is cleared first, so only the nine layers, and OFF when wanted, are
            // listed.
            std::fill(std::begin(multi.effectList), std::end(multi.effectList), EffectCode::NONE);
            std::copy(std::begin(nine), std::end(nine), multi.effectList);
            if (withOff) {
                multi.effectList[9] = EffectCode::OFF;
            }
        });
        // With every layer and OFF listed nothing is left to offer and add is disabled; missing
        // OFF alone keeps it enabled.
        EXPECT_EQ(f.page->multiLayer.addButton.isEnabled(), !withOff) << withOff;
        // OFF is not shown as a row, so both cases list nine.
        EXPECT_EQ(f.page->multiLayer.list.ItemCount(), 9);
    }
}

TEST(NewEffectDialog, OffersWhatIsMissingAndAddsOnlyCheckedItems) {
    LedPage f(LedPage::Keyboard::NONE);
    LayerRecord& base = f.profile().baseLayer;
    std::vector<EffectCode> offered;
    int answered = 0;
    // Clicking an item twice leaves it unchecked: confirming adds nothing.
    f.page->runNewEffect = [&](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        dialog.show();
        f.h.pump();
        offered = dialog.checks().codes();
        // A checked row looks checked: its check box and its band, to the far right of this
        // list wider than the list pictures, stand out from the unchecked look, and go back
        // when it is clicked again.
        const auto look = [&](int row) {
            // The pointer is moved to the dialog's corner so no row shows its hover look in the
            // snapshot.
            f.h.move(dialog, {1, 1}); // no row under the pointer
            f.h.pump();
            const gfx::Surface shot = f.h.snapshot(*dialog.list.Row(row));
            const int h = shot.height();
            // The pixel half a height in from the left lies on the check box, the one three
            // quarters across on the row's band.
            return std::array<gfx::Pixel, 2>{shot.pixel(h / 2, h / 2),
                                             shot.pixel(shot.width() * 3 / 4, h / 2)};
        };
        // Sums the absolute differences of the three 8-bit channels at shifts 0, 8 and 16; for
        // example channels that each differ by 20 give 60, just enough.
        const auto stands = [](gfx::Pixel a, gfx::Pixel b) {
            int distance = 0;
            for (int shift : {0, 8, 16}) {
                distance += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            }
            return distance >= 60;
        };
        const auto unchecked = look(2);
        f.click(*dialog.list.Row(2));
        EXPECT_TRUE(dialog.checks().checked(2));
        const auto checked = look(2);
        EXPECT_TRUE(stands(checked[0], unchecked[0])) << "check box";
        EXPECT_TRUE(stands(checked[1], unchecked[1])) << "row band";
        f.click(*dialog.list.Row(2));
        // Clicking again restores exactly the unchecked pixels.
        EXPECT_EQ(look(2), unchecked);
        EXPECT_FALSE(dialog.checks().checked(2));
        // The clicked row stays current although it is unchecked again.
        EXPECT_EQ(dialog.checks().currentCode(), offered[2]);
        ++answered;
        f.click(dialog.newButton);
        return CNewEffectDlg::END_NEW;
    };
    f.click(f.page->addButton);
    EXPECT_EQ(answered, 1);
    const std::vector<EffectCode> expected = {EffectCode::STATIC,      EffectCode::BREATH,
                                              EffectCode::COLOR_WAVE,  EffectCode::GAME_SNAKE,
                                              EffectCode::RAIN_DROP,   EffectCode::SINGLE_KEY,
                                              EffectCode::RIPPLE,      EffectCode::AURORA_MODE,
                                              EffectCode::COLOR_CYCLE, EffectCode::MULTILAYER};
    // With only OFF listed, every effect is offered in this order, including MULTILAYER, which the
    // multi-layer's own list leaves out.
    EXPECT_EQ(offered, expected);
    // Nothing was checked when NEW was pressed, so the list still holds OFF alone.
    EXPECT_EQ(modeCount(base), 1);

    // Cancel adds nothing either, even with items checked.
    f.page->runNewEffect = [&](CNewEffectDlg& dialog) {
        dialog.create(f.page.get());
        dialog.show();
        f.h.pump();
        // Row 0 is checked before cancelling, so the check shows cancel ignores checked items.
        f.click(*dialog.list.Row(0));
        f.click(dialog.cancelButton);
        return dialog.isVisible() ? -1 : CNewEffectDlg::END_CANCEL;
    };
    f.click(f.page->addButton);
    EXPECT_EQ(modeCount(base), 1);
}

TEST(CustomizationPage, PresetsAskBeforeReplacingPaintedColours) {
    LedPage f(LedPage::Keyboard::ATTACHED);
    int asked = 0;
    bool answer = false;
    f.page->confirmPreset = [&] {
        ++asked;
        return answer;
    };
    f.click(f.page->memory1Button);
    CustomParams& memory = f.profile().baseLayer.custom1;
    f.clickKey(40);
    ASSERT_EQ(memory.presetKind, PresetKind::CUSTOM);
    // A copy of the painted memory, so the declined preset can be checked against it field by
    // field.
    const CustomParams painted = memory;
    CCustomizationDlg& page = f.page->customization;

    f.click(page.presetButtons[1]); // WASD, declined
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(memory, painted);
    // Declined, the custom button stays checked and WASD does not.
    EXPECT_TRUE(page.presetButtons[0].GetChecked());
    EXPECT_FALSE(page.presetButtons[1].GetChecked());

    answer = true;
    f.sentSinceMark();
    f.click(page.presetButtons[1]); // WASD, confirmed: the colours are replaced and sent
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(memory.presetKind, PresetKind::WASD);
    EXPECT_EQ(memory.keyColor[40], 0u);
    // Every key is lit after the preset, and key 40 loses its painted colour.
    EXPECT_EQ(std::count(std::begin(memory.keyLit), std::end(memory.keyLit), 1), MAX_KEYS);
    EXPECT_EQ(f.sentSinceMark(), (Names{"memory 0", "colors x8"}));

    // Choosing the preset already in force asks no question.
    f.click(page.presetButtons[1]); // the same choice again asks nothing
    EXPECT_EQ(asked, 2);

    // A middle click picks a key's colour up as the paint colour; the key stays as it was.
    const int w = [&] {
        // Finds the first key holding this colour after the WASD preset; -1 would stop the test at
        // the assert below.
        for (int key = 0; key < keyMap().keyCount; ++key) {
            if (memory.keyColor[key] == 0x000000FF) {
                return key;
            }
        }
        return -1;
    }();
    ASSERT_GE(w, 0);
    f.clickKey(w, display::MouseButton::Middle);
    // A middle click takes the key's colour as the paint colour and shows it in the well, without
    // repainting the key or making the set custom.
    EXPECT_EQ(f.page->paintColor(), 0x000000FFu);
    EXPECT_EQ(page.well.Color(), 0x000000FFu);
    EXPECT_EQ(memory.keyColor[w], 0x000000FFu);
    EXPECT_EQ(memory.presetKind, PresetKind::WASD);
}

TEST(LedPage, ColourCycleAdvancesTwoSpeedPlusOneStepsEveryFiftyMilliseconds) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", allModes);
    struct Row {
        std::uint8_t speed;
        int steps;
    };
    // Speed 0 gives 2·0+1 = 1 step and speed 6 gives 2·6+1 = 13 steps in one 50 ms tick.
    for (const Row row : {Row{0, 1}, Row{6, 13}}) {
        f.profile().baseLayer.colorCycleParams.speed = row.speed;
        f.chooseInList(EffectCode::STATIC);
        // Leaving for STATIC and coming back restarts the generator, so it matches a new generator
        // advanced by the same steps.
        f.chooseInList(EffectCode::COLOR_CYCLE); // the generator starts from reset
        ColorCycleGenerator expected;
        expected.advance(row.steps);
        f.h.advance(std::chrono::milliseconds(50));
        EXPECT_EQ(f.page->generator().color(), expected.color()) << int(row.speed);
        EXPECT_EQ(f.page->generator().channel(0), expected.channel(0)) << int(row.speed);
    }
    // Choosing another effect stops the animation.
    f.chooseInList(EffectCode::STATIC);
    const Color still = f.page->generator().color();
    // With another effect chosen, 200 ms leave the colour as it was.
    f.h.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(f.page->generator().color(), still);
    EXPECT_FALSE(f.page->animating());
}

} // namespace
} // namespace lumetta::test

namespace lumetta::test {
namespace {

// Questions and notices hold the message-window flag; while any is up the keys stand still.
TEST(LedPage, TheColourCycleStandsStillUnderEveryMessageWindow) {
    LedPage f(LedPage::Keyboard::NONE, "1366x768/", allModes);
    f.chooseInList(EffectCode::COLOR_CYCLE);
    f.h.advance(std::chrono::milliseconds(100));
    const Color painted = f.page->keys().shown()[5].color;
    {
        // While the flag is held, time passes but key 5 keeps its colour, though the page still
        // counts itself as animating.
        const MessageWindowFlag question;
        f.h.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(f.page->keys().shown()[5].color, painted);
        EXPECT_TRUE(f.page->animating());
    }
    f.h.advance(std::chrono::milliseconds(100));
    // Once the flag is gone, 100 ms are enough for the key to change again.
    EXPECT_NE(f.page->keys().shown()[5].color, painted);
}

// A band without width or height covers no key: it is a click on the key it began on, and one
// begun between the keys changes nothing (a ready-made colour set stays one).
TEST(LedPage, ABandWithoutAreaIsAClickOnTheKeyItBeganOn) {
    LedPage f(LedPage::Keyboard::NONE);
    constexpr int KEY = 20;
    constexpr Color KEPT = 0x00123456;
    // by is the band's size: 60 pixels wide with no height, or 30 high with no width.
    const struct Row {
        const char* what;
        gfx::Point by;
        display::MouseButton button;
        bool onKey;
        Color keyColor; // what the key holds afterwards
    } rows[] = {
        {"flat, left button", {60, 0}, display::MouseButton::Left, true, INITIAL_PAINT_COLOR},
        {"upright, left button", {0, 30}, display::MouseButton::Left, true, INITIAL_PAINT_COLOR},
        {"flat, right button", {60, 0}, display::MouseButton::Right, true, 0},
        {"flat, begun between the keys", {60, 0}, display::MouseButton::Left, false, KEPT},
    };
    // A point between the keys with room for the band to its right.
    const gfx::Rect area = f.page->keys().geometry().keyboardArea();
    std::optional<gfx::Point> gap;
    // Scans the keyboard area two pixels at a time for a point with no key, leaving 60 pixels to
    // its right so the flat band stays inside the area.
    for (int y = area.top + 1; y < area.bottom && !gap; y += 2) {
        for (int x = area.left + 1; x + 60 < area.right && !gap; x += 2) {
            if (f.page->keys().geometry().keyAt({x, y}) < 0) {
                gap = gfx::Point{x, y};
            }
        }
    }
    ASSERT_TRUE(gap);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        f.click(f.page->memory1Button);
        CustomParams& memory = f.profile().baseLayer.custom1;
        // Each row starts from a ready-made WASD set with key 20 holding KEPT; refreshPreview
        // makes the keys show the record after it is changed directly.
        memory.presetKind = PresetKind::WASD;
        fillCustomPreset(memory);
        memory.keyColor[KEY] = KEPT;
        f.page->refreshPreview();
        CustomParams expected = memory;
        expected.keyColor[KEY] = row.keyColor;
        // Only a band begun on a key counts as a click and turns the set into a custom one.
        if (row.onKey) {
            expected.presetKind = PresetKind::CUSTOM;
        }

        const gfx::Point from = row.onKey ? f.keyCentre(KEY) : *gap;
        const gfx::Point to{from.x + row.by.x, from.y + row.by.y};
        if (row.onKey) {
            const gfx::Rect r = f.keyButton(KEY).clientRect();
            // A band begun on a key is pressed on that key's button, in its own coordinates; one
            // begun in a gap is pressed on the page.
            f.h.press(f.keyButton(KEY), {r.width() / 2, r.height() / 2}, row.button);
        } else {
            f.h.press(*f.page, from, row.button);
        }
        f.h.pump();
        // Moving through the midpoint to the end gives the page a drag, not only a jump.
        f.h.move(*f.page, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        f.h.move(*f.page, to);
        f.h.release(*f.page, to, row.button);
        f.h.pump();

        EXPECT_FALSE(f.page->selection().active());
        EXPECT_EQ(memory.presetKind, expected.presetKind);
        // Every key is compared, so the band must change key 20 alone.
        for (int key = 0; key < MAX_KEYS; ++key) {
            EXPECT_EQ(memory.keyColor[key], expected.keyColor[key]) << key;
        }
    }
}

} // namespace
} // namespace lumetta::test
