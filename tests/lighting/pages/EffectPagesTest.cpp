// The nine effect pages as windows on the headless display: their controls write the bound
// block, tell the parent, and show the block again.
#include "Recorder.h"
#include "UiHarness.h"

#include "lighting/model/LayerDefaults.h"
#include "lighting/pages/CEffectDlg.h"
#include "platform/ui/DialogTemplate.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumetta::test {
namespace {

// Builds a parent Recorder window, creates the page as its child and binds the page to a freshly
// reset layer. It pumps messages and then clears the parent's log, so later counts cover only what
// the test itself does.
struct PageFixture {
    UiHarness h;
    Recorder parent{"led"};
    LayerRecord layer{};
    std::unique_ptr<CEffectDlg> page;

    explicit PageFixture(EffectPage kind) {
        resetLayer(layer);
        parent.createTop(gfx::Rect::fromSize(0, 0, 600, 400));
        page = std::make_unique<CEffectDlg>(kind);
        page->CreateAsChild(ui::templates::EmptyChild, &parent);
        page->Bind(&layer);
        h.pump();
        parent.log.clear();
    }
    ~PageFixture() { page->destroyWindow(); }

    // Sends the command message a clicked button would send, with the control's id and handle,
    // then pumps so the page's notice reaches the parent.
    void click(ui::Window& control) {
        page->send(ui::msg::Command, ui::makeWParam(control.id(), 0),
                   ui::handleParam(control.handle()));
        h.pump();
    }
    // The slider message carries the position in wParam and the slider id in lParam.
    void slide(int id, int position) {
        page->send(WM_SLIDER_MOVED, ui::WParam(position), ui::LParam(id));
        h.pump();
    }
    // Counts the effect-changed notices the parent has recorded since the constructor cleared its
    // log.
    int changes() const { return parent.count(WM_EFFECT_CHANGED); }
};

TEST(EffectPages, ColourPairWritesRandomColour) {
    PageFixture f(EffectPage::SNAKE);
    // A reset snake layer starts with custom colours, so the custom button is pressed.
    EXPECT_TRUE(f.page->customButton.GetChecked());
    f.click(f.page->randomButton);
    EXPECT_EQ(f.layer.snakeParams.randomColor, 1);
    EXPECT_TRUE(f.page->randomButton.GetChecked());
    EXPECT_FALSE(f.page->customButton.GetChecked());
    EXPECT_EQ(f.changes(), 1);
    f.click(f.page->customButton);
    EXPECT_EQ(f.layer.snakeParams.randomColor, 0);
    EXPECT_EQ(f.changes(), 2);
}

TEST(EffectPages, BackgroundSwatchMakesTheColoursEditTheBackground) {
    PageFixture f(EffectPage::RAINDROP);
    EXPECT_FALSE(f.page->editsBackground());
    EXPECT_TRUE(f.page->foreSwatch.GetChecked());
    f.click(f.page->backSwatch);
    EXPECT_TRUE(f.page->editsBackground());
    EXPECT_TRUE(f.page->backSwatch.GetChecked());
    EXPECT_FALSE(f.page->foreSwatch.GetChecked());
    EXPECT_EQ(f.changes(), 1);

    f.slide(SLIDER_PERCENT_ID, 4);
    f.slide(SLIDER_SPEED_ID, 6);
    EXPECT_EQ(f.layer.raindropParams.percent, 4);
    EXPECT_EQ(f.layer.raindropParams.speed, 6);
    EXPECT_EQ(f.page->percentSlider.GetPos(), 4);
    // One swatch click and two slides make three notices.
    EXPECT_EQ(f.changes(), 3);
    f.slide(1000, 1); // not one of the page's sliders
    EXPECT_EQ(f.changes(), 3);
}

TEST(EffectPages, DirectionButtons) {
    PageFixture wave(EffectPage::WAVE);
    // The direction buttons act as one group: pressing 3 releases 0.
    wave.click(wave.page->directionButtons[3]);
    EXPECT_EQ(wave.layer.waveParams.direction, 3);
    EXPECT_TRUE(wave.page->directionButtons[3].GetChecked());
    EXPECT_FALSE(wave.page->directionButtons[0].GetChecked());
    EXPECT_EQ(wave.changes(), 1);

    PageFixture ripple(EffectPage::RIPPLE);
    const LayerRecord before = ripple.layer;
    ripple.click(ripple.page->directionButtons[1]);
    // Ripple ignores direction clicks; the layer stays the same and no notice is sent.
    EXPECT_EQ(ripple.layer, before);
    EXPECT_EQ(ripple.changes(), 0);
}

TEST(EffectPages, RefreshShowsTheBlock) {
    PageFixture f(EffectPage::SNAKE);
    f.layer.snakeParams.randomColor = 2; // neither button: both stay as they were
    f.layer.snakeParams.direction = 1;
    f.layer.snakeParams.speed = 5;
    f.layer.snakeParams.color = 0x0000FF00;
    f.page->refresh();
    EXPECT_TRUE(f.page->customButton.GetChecked());
    EXPECT_FALSE(f.page->randomButton.GetChecked());
    EXPECT_TRUE(f.page->directionButtons[1].GetChecked());
    EXPECT_EQ(f.page->speedSlider.GetPos(), 5);
    EXPECT_EQ(f.page->foreSwatch.SwatchColor(), 0x0000FF00u);
    // Refresh must redraw every control from the block, not just the ones that changed.
    EXPECT_TRUE(f.page->backgroundLabel.GetChecked());

    // Binding another layer shows that one.
    LayerRecord other{};
    resetLayer(other);
    other.snakeParams.speed = 1;
    // Bind redraws the page from the new layer at once, without a separate refresh.
    f.page->Bind(&other);
    EXPECT_EQ(f.page->speedSlider.GetPos(), 1);
}

TEST(EffectPages, StaticAndColourCyclingPages) {
    PageFixture still(EffectPage::STATIC);
    EXPECT_TRUE(still.page->customButton.GetChecked());
    still.click(still.page->customButton); // shown pressed, no action
    EXPECT_EQ(still.changes(), 0);
    EXPECT_EQ(still.page->well.Color(), COLOR_WHITE);

    PageFixture cycle(EffectPage::COLOR_CYCLING);
    cycle.slide(SLIDER_SPEED_ID, 0);
    cycle.slide(SLIDER_PERCENT_ID, 2);
    EXPECT_EQ(cycle.layer.colorCycleParams.speed, 0);
    EXPECT_EQ(cycle.layer.colorCycleParams.percent, 2);
    EXPECT_EQ(cycle.changes(), 2);
}

} // namespace
} // namespace lumetta::test

#include "lighting/pages/CCustomizationDlg.h"

namespace lumetta::test {
namespace {

// confirmPreset is replaced before the window is created. It counts how often the page asks and
// returns whatever the test put in answer.
struct CustomizationFixture {
    UiHarness h;
    Recorder parent{"led"};
    CCustomizationDlg page;
    int asked = 0;
    bool answer = false;
    CustomizationFixture() {
        parent.createTop(gfx::Rect::fromSize(0, 0, 600, 400));
        page.confirmPreset = [this] {
            ++asked;
            return answer;
        };
        page.CreateAsChild(ui::templates::EmptyChild, &parent);
        h.pump();
        parent.log.clear();
    }
    ~CustomizationFixture() { page.destroyWindow(); }
    // Index 0 is the custom set and 1 is WASD, as the tests below show.
    void click(int index) {
        CBitmapBtn& button = page.presetButtons[static_cast<std::size_t>(index)];
        page.send(ui::msg::Command, ui::makeWParam(button.id(), 0),
                  ui::handleParam(button.handle()));
        h.pump();
    }
    // Returns the index of the one pressed preset button, or -1 if none is pressed. It fails the
    // test if two are pressed.
    int pressed() const {
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (page.presetButtons[static_cast<std::size_t>(i)].GetChecked()) {
                EXPECT_EQ(found, -1) << "two buttons pressed";
                found = i;
            }
        }
        return found;
    }
};

TEST(CustomizationPage, PresetsAskBeforeReplacingColours) {
    CustomizationFixture f;
    // Setting the choice directly presses button 0 without asking and without a notice.
    f.page.setPresetChoice(PresetKind::CUSTOM);
    EXPECT_EQ(f.pressed(), 0);

    f.click(1); // WASD over painted colours: asked, cancelled
    EXPECT_EQ(f.asked, 1);
    EXPECT_EQ(f.page.presetChoice(), PresetKind::CUSTOM);
    EXPECT_EQ(f.pressed(), 0);
    EXPECT_EQ(f.parent.count(WM_EFFECT_CHANGED), 0);

    f.answer = true;
    // Once confirmed, the choice and the pressed button both move to WASD, and one notice is sent.
    f.click(1);
    EXPECT_EQ(f.asked, 2);
    EXPECT_EQ(f.page.presetChoice(), PresetKind::WASD);
    EXPECT_EQ(f.pressed(), 1);
    EXPECT_EQ(f.parent.count(WM_EFFECT_CHANGED), 1);

    f.click(1); // already the choice: refilled without asking
    EXPECT_EQ(f.asked, 2);
    EXPECT_EQ(f.parent.count(WM_EFFECT_CHANGED), 2);

    f.click(0); // the custom set asks nothing
    EXPECT_EQ(f.asked, 2);
    EXPECT_EQ(f.page.presetChoice(), PresetKind::CUSTOM);
    EXPECT_EQ(f.parent.count(WM_EFFECT_CHANGED), 3);
}

TEST(CustomizationPage, WithoutAQuestionNothingIsReplaced) {
    CustomizationFixture f;
    // With no callback to ask, a preset that would replace colours is refused as if cancelled.
    f.page.confirmPreset = nullptr;
    f.page.setPresetChoice(PresetKind::CUSTOM);
    f.click(3);
    EXPECT_EQ(f.page.presetChoice(), PresetKind::CUSTOM);
    EXPECT_EQ(f.parent.count(WM_EFFECT_CHANGED), 0);
    // setPaintColor shows the colour in the well.
    f.page.setPaintColor(0x00123456);
    EXPECT_EQ(f.page.well.Color(), 0x00123456u);
}

} // namespace
} // namespace lumetta::test
