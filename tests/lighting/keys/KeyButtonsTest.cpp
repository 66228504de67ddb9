// Key buttons built from the staged key maps of every layout on the headless display: one button
// per key and none left of the previous layout, key lookup by window, swatches shown only for lit
// keys, the gaps between the keys.
#include "Recorder.h"
#include "UiHarness.h"

#include "lighting/keys/KeyButtons.h"
#include "lighting/model/KeyMapLoader.h"
#include "platform/gfx/Painter.h"
#include "skin/widgets/SkinPictures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumetta::test {
namespace {

// Layouts are loaded from this staged skin folder; each layout's pictures and key map sit under
// it.
const std::filesystem::path kSizeFolder =
    std::filesystem::path(LUMETTA_STAGE_DIR) / "Skins" / "1366x768";
// Screenshots go under the build folder and are written for looking at, not compared.
const std::filesystem::path kShots =
    std::filesystem::path(LUMETTA_BINARY_DIR) / "screenshots/lighting";

// Same four edges in the same order, so a SkinRect converts field by field.
gfx::Rect toRect(const SkinRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A page that shows the layout's picture and hosts its key buttons.
class KeyPage : public Recorder, public KeyButtonHost {
public:
    // The page is its own host, so the loader's callbacks arrive on this object and are passed on
    // to keys.
    KeyButtons keys{*this};
    gfx::Surface normal, over, down, disabled;

    // The four pictures are loaded before keys.begin, so they are in place when the looks for the
    // buttons are built from them.
    void beginKeyButtons(const std::filesystem::path& folder) override {
        LoadPictureFile(folder / "LED.jpg", normal);
        LoadPictureFile(folder / "LED_Over.jpg", over);
        LoadPictureFile(folder / "LED_Down.jpg", down);
        LoadPictureFile(folder / "LED_Disable.jpg", disabled);
        keys.begin(folder);
    }
    // The looks point at this page's own surfaces, which live as long as the buttons that use
    // them.
    void placeKeyButton(int keyIndex, const SkinRect& keyRect, const SkinRect& pageRect) override {
        SkinContext looks;
        looks.normal = &normal;
        looks.over = &over;
        looks.down = &down;
        looks.disabled = &disabled;
        keys.place(keyIndex, toRect(keyRect), toRect(pageRect), looks);
    }
    void endKeyButtons() override { keys.end(); }

protected:
    // The normal picture is the page background, drawn at the origin under the buttons.
    void paint(gfx::Painter& painter) override { painter.copy(normal, {0, 0}); }
};

struct Fixture {
    // The harness screen, 1300 by 700, is larger than the 1200 by 636 page, so the whole page can
    // be snapshotted.
    UiHarness h{{1300, 700}};
    KeyMap map;
    KeyMapLoader loader{map};
    KeyPage page;
    Fixture() {
        page.createTop(gfx::Rect::fromSize(0, 0, 1200, 636));
        // The keyboard area starts at 276,12 and is 912 wide and 272 high, so it ends at 1188,284.
        page.keys.setKeyboardArea({276, 12, 276 + 912, 12 + 272});
    }
    void load(int layout) {
        loader.loadKeyMap(layout, kSizeFolder, &page);
        // Pumping lets the work queued by loading run before the test looks at the buttons.
        h.pump();
    }
};

TEST(KeyButtons, OneButtonPerKeyOfEachLayout) {
    Fixture f;
    struct Step {
        int layout;
        int keys;
    };
    // Switching to a layout with fewer keys leaves none of the old buttons behind.
    const Step steps[] = {{1, 104}, {3, 109}, {1, 104}, {2, 105}};
    for (const Step& step : steps) {
        f.load(step.layout);
        ASSERT_EQ(f.page.keys.keyCount(), step.keys) << "layout " << step.layout;
        // The page has no children other than key buttons, so its child count must equal the key
        // count.
        EXPECT_EQ(static_cast<int>(f.page.children().size()), step.keys);
        for (int key = 0; key < step.keys; ++key) {
            const CColorBtn* button = f.page.keys.button(key);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(f.page.keys.keyIndexOf(button), key);
            EXPECT_FALSE(f.page.keys.geometry().gaps().intersects(button->rect()));
        }
        // The page itself is not a key button, so the lookup gives -1.
        EXPECT_EQ(f.page.keys.keyIndexOf(&f.page), -1);
        EXPECT_FALSE(f.page.keys.geometry().gaps().empty());
    }
}

TEST(KeyButtons, LitKeysShowTheirColourAndHint) {
    Fixture f;
    f.load(1);
    KeyShowTable shown{};
    for (int key = 0; key < f.page.keys.keyCount(); ++key) {
        // Even keys are lit red and odd keys unlit, so keys 0 and 20 must show red while 1 and 21
        // must not.
        shown[key] = {makeColor(255, 0, 0), key % 2 == 0, false};
    }
    // Showing changes only what is drawn later; repaintPending and a pump are needed before the
    // snapshot shows it.
    f.page.keys.show(shown, true);
    f.page.keys.repaintPending();
    f.h.pump();

    const gfx::Surface screen = f.h.snapshot(f.page);
    for (int key : {0, 1, 20, 21}) {
        const CColorBtn* button = f.page.keys.button(key);
        EXPECT_EQ(button->ShowSwatch(), key % 2 == 0) << key;
        const gfx::Rect r = button->rect();
        // Somewhere on a lit key the swatch shows red clearly above the other channels.
        bool red = false;
        for (int y = r.top; y < r.bottom && !red; ++y) {
            for (int x = r.left; x < r.right && !red; ++x) {
                const gfx::SysColor c = screen.colorAt(x, y);
                // Red means the red channel is over 200 with green and blue both under 80, so it
                // must be clearly red.
                red = gfx::sysRed(c) > 200 && gfx::sysGreen(c) < 80 && gfx::sysBlue(c) < 80;
            }
        }
        EXPECT_EQ(red, key % 2 == 0) << "key " << key;
    }
    EXPECT_EQ(f.page.keys.shown()[0].color, makeColor(255, 0, 0));

    // Showing with false hides the buttons; they are then shown and repainted again for the
    // screenshot.
    f.page.keys.show(shown, false);
    f.h.pump();
    EXPECT_FALSE(f.page.keys.button(0)->isVisible());
    std::filesystem::create_directories(kShots);
    f.page.keys.show(shown, true);
    f.page.keys.repaintPending();
    f.h.pump();
    f.h.snapshot(f.page).savePng(kShots / "key-buttons-us.png");
}

// A key under the pointer takes the crimson of every hovered control where its colour leaves the
// look to show (all of an unlit key, the edge of a lit one) and still names itself: its legend
// reads light.
TEST(KeyButtons, AHoveredKeyKeepsItsLegend) {
    struct Case {
        int layout;
        int key;
        bool lit;
        const char* shot;
    };
    // Two layouts and lit and unlit keys are mixed; only the cases with a file name save a
    // screenshot.
    const Case cases[] = {{1, 1, false, "key-hover-us.png"},
                          {1, 2, true, nullptr},
                          {2, 1, false, nullptr},
                          {3, 2, true, "key-hover-lit-jp.png"}};
    for (const Case& c : cases) {
        // A fresh fixture for each case, so no hover from an earlier case remains.
        Fixture f;
        f.load(c.layout);
        KeyShowTable shown{};
        shown[c.key] = {makeColor(0, 255, 0), c.lit, false};
        f.page.keys.show(shown, true);
        f.page.keys.repaintPending();
        f.h.pump();
        const CColorBtn& button = *f.page.keys.button(c.key);
        const gfx::Rect r = button.rect();
        const gfx::Surface before = f.h.snapshot(f.page);
        // The point is in the button's own coordinates: halfway across and 2 pixels above its
        // bottom edge.
        f.h.move(button, {r.width() / 2, r.height() - 2});
        f.h.pump();
        ASSERT_TRUE(button.GetHover()) << c.key;

        const gfx::Surface screen = f.h.snapshot(f.page);
        // Light pixels (all channels over 200) stand for the legend, crimson pixels for the hover
        // colour, and changed pixels for any difference from the snapshot before the hover.
        int light = 0, crimson = 0, changed = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const gfx::SysColor p = screen.colorAt(x, y);
                const int red = gfx::sysRed(p), green = gfx::sysGreen(p), blue = gfx::sysBlue(p);
                light += red > 200 && green > 200 && blue > 200 ? 1 : 0;
                crimson += red > 130 && green < 60 && blue < 70 ? 1 : 0;
                changed += p != before.colorAt(x, y) ? 1 : 0;
            }
        }
        const std::string what = "layout " + std::to_string(c.layout) + " key " +
                                 std::to_string(c.key) + (c.lit ? " lit" : " unlit");
        EXPECT_GT(light, 10) << what;
        EXPECT_GT(changed, 10) << what;
        if (!c.lit) {
            // Only an unlit key is fully crimson: more than a third of its pixels, so a 40 by 40
            // key needs over 533.
            EXPECT_GT(crimson, r.width() * r.height() / 3) << what;
        }
        if (c.shot) {
            std::filesystem::create_directories(kShots);
            // The crop adds 60 pixels left and right and 40 above and below, clipped to the screen
            // so it stays in bounds near the edges.
            screen
                .crop(gfx::Rect{r.left - 60, r.top - 40, r.right + 60, r.bottom + 40}.intersected(
                    screen.bounds()))
                .savePng(kShots / c.shot);
        }
    }
}

// The tall Enter of the ISO and JIS layouts: its rectangle holds its upper part, whose reach to
// the left lies over the key below it. A click on that part selects Enter and its colour covers
// it; the key below keeps its own corner.
TEST(KeyButtons, TheTallEnterIsOneKeyOverItsWholeCap) {
    for (int layout : {2, 3}) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        Fixture f;
        f.load(layout);
        const KeyGeometry& keys = f.page.keys.geometry();
        int enter = -1, below = -1;
        // Exactly one key may carry a cut area; a second one fails the test.
        for (int key = 0; key < keys.keyCount(); ++key) {
            if (keys.cutArea(key)) {
                ASSERT_EQ(enter, -1) << "one key only is cut";
                enter = key;
            }
        }
        ASSERT_GE(enter, 0);
        const gfx::Rect e = keys.pageRect(enter);
        for (int key = 0; key < keys.keyCount(); ++key) {
            // Any other key whose page rectangle overlaps Enter's is the key below; the last one
            // found is kept.
            if (key != enter && !keys.pageRect(key).intersected(e).empty()) {
                below = key;
            }
        }
        ASSERT_GE(below, 0);
        const gfx::Rect b = keys.pageRect(below);
        const gfx::Rect corner = b.intersected(e);
        // With Enter at 50,0 to 80,40 and the key below at 30,20 to 58,40, the lip is (54,10), in
        // Enter's upper part above the key below, and the corner 50,20 to 58,40 gives inCorner
        // (54,30).
        const gfx::Point lip{(e.left + b.right) / 2, e.top + (b.top - e.top) / 2};
        const gfx::Point inCorner{(corner.left + corner.right) / 2,
                                  (corner.top + corner.bottom) / 2};
        // Whatever the stacking: a layout may list Enter after the key below it.
        f.page.keys.button(enter)->raise();
        EXPECT_EQ(f.page.childAt(lip), f.page.keys.button(enter));
        EXPECT_EQ(f.page.childAt(inCorner), f.page.keys.button(below));

        // The log is cleared, so the last Command seen comes from this click.
        f.page.log.clear();
        f.h.click(f.page, lip);
        const Recorder::Received* command = f.page.last(ui::msg::Command);
        ASSERT_NE(command, nullptr);
        // The command names the clicked button by its handle in lParam.
        EXPECT_EQ(command->lParam, ui::handleParam(f.page.keys.button(enter)->handle()));

        KeyShowTable shown{};
        shown[enter] = {makeColor(255, 0, 0), true, false};
        f.page.keys.show(shown, true);
        f.page.keys.repaintPending();
        f.h.pump();
        const gfx::Surface screen = f.h.snapshot(f.page);
        const auto redAt = [&](gfx::Point p) {
            const gfx::SysColor c = screen.colorAt(p.x, p.y);
            return gfx::sysRed(c) > 200 && gfx::sysGreen(c) < 80 && gfx::sysBlue(c) < 80;
        };
        EXPECT_TRUE(redAt({lip.x, lip.y + 2})) << "the upper part takes Enter's colour";
        EXPECT_FALSE(redAt(inCorner)) << "the key below keeps its corner";
        std::filesystem::create_directories(kShots);
        screen.savePng(kShots / ("tall-enter-layout-" + std::to_string(layout) + ".png"));
    }
}

} // namespace
} // namespace lumetta::test

// The rubber band on a page with the US keys: frame, keys under it, capture, freezing outside
// the area, click versus drag.
#include "lighting/keys/KeySelection.h"

namespace lumetta::test {
namespace {

// Adds a rubber band to the key page: mouse events go to the selection, the shown sets and applied
// sets are recorded, and the keys under the band are lit.
class SelectionPage : public KeyPage {
public:
    std::vector<KeyFlags> shownSets;
    std::vector<KeyFlags> applied;
    // Passed to press and move, so a test can forbid selecting as a page would while a mode that
    // does not allow it is shown.
    bool allowed = true;
    SelectionMode pressMode = SelectionMode::PAINT;
    bool clicked = false;
    // keys is a base-class member and is built before this one, so its geometry exists when the
    // selection takes it.
    KeySelection selection{*this,
                           keys.geometry(),
                           {[this](SelectionMode, const KeyFlags& k) {
                                shownSets.push_back(k);
                                for (int key = 0; key < keys.keyCount(); ++key) {
                                    // Keys under the band are shown green and lit; every other key
                                    // is shown unlit.
                                    keys.showKey(key, {makeColor(0, 200, 0), k[key], false});
                                }
                            },
                            [this](SelectionMode, const KeyFlags& k) { applied.push_back(k); }}};

protected:
    void paint(gfx::Painter& painter) override {
        KeyPage::paint(painter);
        selection.paintFrame(painter);
    }
    void onButtonDown(ui::MouseButton, gfx::Point p, unsigned) override {
        selection.press(pressMode, p, allowed);
    }
    void onMouseMove(gfx::Point p, unsigned) override { selection.move(p, allowed); }
    void onButtonUp(ui::MouseButton, gfx::Point, unsigned) override {
        // release returns false when nothing was selected, which this page counts as a click.
        clicked = !selection.release();
    }
};

struct SelectionFixture {
    UiHarness h{{1300, 700}};
    KeyMap map;
    KeyMapLoader loader{map};
    SelectionPage page;
    SelectionFixture() {
        page.createTop(gfx::Rect::fromSize(0, 0, 1200, 636));
        page.keys.setKeyboardArea({276, 12, 276 + 912, 12 + 272});
        // Each selection test starts on layout 1 with all buttons placed.
        loader.loadKeyMap(1, kSizeFolder, &page);
        h.pump();
    }
    int count(const KeyFlags& flags) const {
        int n = 0;
        for (int key = 0; key < map.keyCount; ++key) {
            // Only the first keyCount flags count; flags past the layout's keys are ignored.
            n += flags[key];
        }
        return n;
    }
};

bool isFrameRed(gfx::SysColor c) {
    // Frame red is stricter than the swatch check: green and blue must both be under 60.
    return gfx::sysRed(c) > 200 && gfx::sysGreen(c) < 60 && gfx::sysBlue(c) < 60;
}

TEST(KeySelection, DragShowsTheFrameAndTheKeysUnderIt) {
    SelectionFixture f;
    // From the gap left of Esc's row to the middle of the keyboard.
    const gfx::Point from{278, 14};
    const gfx::Point to{700, 150};
    f.h.press(f.page, from);
    EXPECT_TRUE(f.page.selection.active());
    f.h.move(f.page, to);
    EXPECT_TRUE(f.page.hasCapture());
    ASSERT_FALSE(f.page.shownSets.empty());
    const KeyFlags under = f.page.shownSets.back();
    EXPECT_TRUE(under[0]); // Esc
    EXPECT_GT(f.count(under), 20);
    EXPECT_LT(f.count(under), f.map.keyCount);
    for (int key = 0; key < f.map.keyCount; ++key) {
        // The expected keys are those whose button rectangle overlaps the band from from to to by
        // at least one pixel.
        const bool inside = !f.page.keys.button(key)
                                 ->rect()
                                 .intersected(gfx::Rect{from.x, from.y, to.x, to.y})
                                 .empty();
        EXPECT_EQ(under[key], inside) << key;
    }
    const gfx::Surface shot = f.h.snapshot(f.page);
    // The frame's left edge runs along x = 278; one pixel to the right the frame is no longer
    // drawn.
    EXPECT_TRUE(isFrameRed(shot.colorAt(from.x, from.y + 1))); // left edge, in the gap
    EXPECT_FALSE(isFrameRed(shot.colorAt(from.x + 1, from.y + 1)));
    std::filesystem::create_directories(kShots);
    shot.savePng(kShots / "rubber-band.png");

    // Leaving the area freezes the band at its last point inside.
    f.h.move(f.page, {1195, 400});
    // 1195 is past the area's right edge at 1188, so the band keeps its last point inside.
    EXPECT_EQ(f.page.selection.band().current(), to);

    // Releasing outside the area still applies the frozen band, once.
    f.h.release(f.page, {1195, 400});
    EXPECT_FALSE(f.page.selection.active());
    EXPECT_FALSE(f.page.hasCapture());
    ASSERT_EQ(f.page.applied.size(), 1u);
    EXPECT_EQ(f.page.applied[0], under);
    EXPECT_FALSE(f.page.clicked);
    // After release the frame is no longer drawn where its edge was.
    EXPECT_FALSE(isFrameRed(f.h.snapshot(f.page).colorAt(from.x, from.y + 1)));
}

TEST(KeySelection, PressAndReleaseOnOnePointIsAClick) {
    SelectionFixture f;
    f.h.press(f.page, {278, 14});
    f.h.release(f.page, {278, 14});
    EXPECT_TRUE(f.page.applied.empty());
    EXPECT_TRUE(f.page.clicked);
}

TEST(KeySelection, NothingStartsWhereSelectingIsNotAllowed) {
    SelectionFixture f;
    f.page.allowed = false; // say, STATIC shown
    f.h.press(f.page, {278, 14});
    f.h.move(f.page, {700, 150});
    f.h.release(f.page, {700, 150});
    EXPECT_TRUE(f.page.shownSets.empty());
    EXPECT_TRUE(f.page.applied.empty());

    f.page.allowed = true;
    // 100,400 is left of and below the keyboard area, so no band starts and the later move does
    // nothing.
    f.h.press(f.page, {100, 400}); // outside the keyboard area
    f.h.move(f.page, {700, 150});
    EXPECT_FALSE(f.page.selection.active());
}

} // namespace
} // namespace lumetta::test
