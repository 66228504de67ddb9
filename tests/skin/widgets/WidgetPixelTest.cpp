// One of each control at the base size against reference pictures, in the looks a person sees:
// a list with a cascaded menu open and its scroll bar, picture sliders and a colour button, the
// colour selector with its slider and well, the loading and progress windows part way, the
// overlay over a window, the editor over a button. With LUMETTA_SCREENSHOTS=<folder> the
// pictures are also written there.
#include "Recorder.h"
#include "SkinFolder.h"
#include "UiHarness.h"

#include "platform/gfx/Painter.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CColorBtn.h"
#include "skin/widgets/CDlgLoading.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CProgressDlg.h"
#include "skin/widgets/CRename.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/GTColorWellWnd.h"
#include "skin/widgets/SkinBitmapResources.h"
#include "support/ReferenceImages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumetta::test {
namespace {

using gfx::Rect;
using namespace std::chrono_literals;

// Text is drawn by the system's font renderer: allow its smoothing to differ a little.
constexpr PixelTolerance kTextTolerance{8, 80};

// Built on first use from the references folder in the source tree and shared by every test.
const ReferenceImages& references() {
    static ReferenceImages refs(std::filesystem::path(LUMETTA_SOURCE_DIR) /
                                "tests/skin/widgets/references");
    return refs;
}

// Writes nothing unless LUMETTA_SCREENSHOTS is set and non-empty; the folder is created if needed
// and the file is name plus ".png". The tests call it after their comparison, so a picture is kept
// even when the match fails.
void keepScreenshot(const gfx::Surface& picture, const char* name) {
    const char* folder = std::getenv("LUMETTA_SCREENSHOTS");
    if (folder != nullptr && *folder != '\0') {
        std::filesystem::create_directories(folder);
        picture.savePng(std::filesystem::path(folder) / (std::string(name) + ".png"));
    }
}

// A vertical gradient between two colours, as the skin's panels are painted.
gfx::Surface panel(gfx::Size size, gfx::SysColor top, gfx::SysColor bottom, int bandHeight = 0) {
    // Each byte of the two colours is interpolated separately from the top row to the bottom one.
    // With a band height the gradient starts again in every band, and the band's last row becomes
    // a dark separator: with bands of 26 rows, y = 27 gives t = 1, and y = 25 is a separator line.
    gfx::Surface s(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        const int t = bandHeight > 0 ? y % bandHeight : y;
        // The max(1, ...) keeps a height or band of one row from dividing by zero.
        const int span = std::max(1, (bandHeight > 0 ? bandHeight : size.height) - 1);
        const auto mix = [&](int shift) {
            const int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
            // At t = span the value reaches the bottom colour exactly; rows in between are
            // truncated toward the top colour.
            return std::uint8_t(a + (b - a) * t / span);
        };
        const gfx::Pixel px = gfx::makePixel(255, mix(0), mix(8), mix(16));
        for (gfx::Pixel& p : s.row(y)) {
            p = px;
        }
        if (bandHeight > 0 && t == bandHeight - 1) {
            for (gfx::Pixel& p : s.row(y)) {
                p = 0xFF1A1A1A;
            }
        }
    }
    return s;
}

// The stored picture is drawn at the window's origin, so it has to be assigned before the window
// is created.
class Page : public ui::Window {
public:
    gfx::Surface picture;

protected:
    void paint(gfx::Painter& p) override { p.copy(picture, {0, 0}); }
};

// The harness screen is 640 by 420 and the page sits at (10, 10); shot() crops in screen
// coordinates, not page ones.
struct Scene {
    UiHarness h{{640, 420}};
    Page page;
    explicit Scene(gfx::Size size = {600, 380}) {
        page.picture = panel(size, 0x2E2A26, 0x151311);
        ui::CreateParams params;
        params.rect = Rect::fromSize(10, 10, size.width, size.height);
        params.visible = true;
        page.create(params);
    }
    gfx::Surface shot(const Rect& screenRect) { return h.screen().crop(screenRect); }
};

// Three rows of looks by nine square cells of size part. Columns 3 and 7 take the track colour,
// columns 2 and 6 get a bar inset three pixels at each side that is lighter in the second and
// third rows, column 0 holds an upward triangle and column 1 a downward one.
gfx::Surface scrollGrid(int part) {
    gfx::Surface grid(9 * part, 3 * part);
    gfx::Painter p(grid);
    const gfx::SysColor looks[3] = {0x3A3A3A, 0x505050, 0x2A5FA0};
    for (int look = 0; look < 3; ++look) {
        for (int col = 0; col < 9; ++col) {
            const Rect cell = Rect::fromSize(col * part, look * part, part, part);
            const bool track = col == 3 || col == 7;
            p.fill(cell, track ? gfx::SysColor(0x1E1E1E) : looks[look]);
            if (col == 2 || col == 6) {
                p.fill(cell.inflated(-3, 0), look == 0 ? 0x6A6A6A : 0x9A9A9A);
            }
            if (col == 0 || col == 1) {
                const int cx = cell.left + part / 2, cy = cell.top + part / 2;
                const int d = col == 0 ? -1 : 1;
                p.triangle({cx, cy + d * 3}, {cx - 4, cy - d * 2}, {cx + 4, cy - d * 2}, 0xD0D0D0,
                           std::nullopt);
            }
        }
    }
    return grid;
}

// A right-pointing light triangle on black, 7 by 10 pixels.
gfx::Surface arrowIcon() {
    gfx::Surface s(7, 10);
    s.fill(0xFF000000);
    gfx::Painter p(s);
    p.triangle({1, 0}, {6, 5}, {1, 9}, 0xE0E0E0, std::nullopt);
    return s;
}

TEST(WidgetPixels, ListWithCascadedMenuAndScrollBar) {
    Scene s;
    RegisterSkinBitmapResource(131, scrollGrid(13));
    RegisterSkinBitmapResource(136, arrowIcon());
    // Each look is five banded rows of 26 pixels, matching visibleRows and rowHeight below.
    const int row = 26;
    std::array<gfx::Surface, 4> looks{panel({180, 5 * row}, 0x3C3C3C, 0x2C2C2C, row),
                                      panel({180, 5 * row}, 0x5A5A5A, 0x464646, row),
                                      panel({180, 5 * row}, 0x2F6DB5, 0x1F4F8A, row),
                                      panel({180, 5 * row}, 0x333333, 0x2A2A2A, row)};
    CBtnMenu menu(&s.page);
    menu.SetPictures({&looks[0], &looks[1], &looks[2], &looks[3]}, {0, 0, 180, 5 * row});
    menu.visibleRows = 5;
    menu.rowHeight = row;
    menu.x = 20;
    menu.y = 20;
    menu.rowTextFormat = 0;
    menu.stretchPictures = true;
    menu.textColor = 0xC8C8C8;
    menu.textHotColor = 0xFFFFFF;
    menu.rowTextOffset = 10;
    const char16_t* names[] = {u"Static",   u"Breathing", u"Wave",   u"Snake",
                               u"Raindrop", u"Reactive",  u"Ripple", u"Aurora"};
    // Eight items in five visible rows make the list show its scroll bar.
    for (const char16_t* name : names) {
        menu.AddItem(name, 1);
    }
    // The item is copied, given three sub-items and written back through SetItem.
    BMPMENUINFO wave = *menu.Item(2);
    wave.hasSubMenu = 1;
    for (const char16_t* sub : {u"Left to right", u"Right to left", u"Top to bottom"}) {
        BMPMENUINFO item;
        item.name = sub;
        item.enabled = 1;
        wave.subItems.push_back(item);
    }
    menu.SetItem(2, wave);
    BMPMENUINFO off = *menu.Item(4);
    off.enabled = 0;
    menu.SetItem(4, off);
    menu.SetSelection(1, false);
    ASSERT_TRUE(menu.Create(129, &s.page));
    s.h.pump();
    // Hovering row 2, the item that has sub-items, opens the child menu that is checked next.
    s.h.move(*menu.Row(2), {20, 10});
    ASSERT_NE(menu.Child(), nullptr);
    s.h.move(*menu.Child()->Row(1), {20, 10});
    s.h.move(*menu.Child()->Row(1), {22, 10}); // the opening row let go of the pointer
    const gfx::Surface shot = s.shot(Rect::fromSize(20, 20, 420, 180));
    // The shot holds text, so the looser text tolerance applies.
    EXPECT_TRUE(references().matches(shot, "list_cascaded", kTextTolerance));
    keepScreenshot(shot, "list_cascaded_with_scroll_bar");
}

TEST(WidgetPixels, SlidersAndColourButton) {
    Scene s;
    // Page-sized pictures are cropped at each slider's own rectangle, so every track shows the
    // part of the gradient at its place on the page.
    const gfx::Surface normal = panel({600, 380}, 0x454545, 0x303030);
    const gfx::Surface filled = panel({600, 380}, 0x3D8BE0, 0x1F5FA8);
    const gfx::Surface disabled = panel({600, 380}, 0x2A2A2A, 0x262626);
    gfx::Surface thumb(18, 26), hot(18, 26);
    {
        gfx::Painter p(thumb), q(hot);
        p.ellipse({0, 4, 18, 22}, 0xE8E8E8, 0x808080);
        q.ellipse({0, 4, 18, 22}, 0xFFFFFF, 0x3D8BE0);
    }
    CPngHSliderBar sliders[3];
    const int positions[] = {3, 7, 5};
    for (int i = 0; i < 3; ++i) {
        const Rect r = Rect::fromSize(30, 40 + i * 50, 300, 26);
        sliders[i].Create(s.page, r, 10 + i);
        sliders[i].SetTracks(normal.crop(r.inflated(0, -9)), filled.crop(r.inflated(0, -9)),
                             disabled.crop(r.inflated(0, -9)));
        sliders[i].SetTracks(normal.crop(r), filled.crop(r), disabled.crop(r));
        sliders[i].SetThumbs(thumb.clone(), {}, hot.clone());
        sliders[i].SetRange(0, 10);
        sliders[i].SetPos(positions[i]);
    }
    // The second slider shows a guide line and the third is disabled, so the shot holds three
    // different looks.
    sliders[1].SetGuideLine(true, 2);
    sliders[2].enable(false);
    CColorBtn swatch;
    swatch.Create(s.page, Rect::fromSize(360, 40, 60, 30));
    swatch.SetLookPicture(CBitmapBtn::Look::Normal, panel({60, 30}, 0x505050, 0x3A3A3A));
    // The swatch takes its coverage from the red byte: the black border stays as the button's
    // look, the white inside takes the full colour and the grey frame gets part of it.
    gfx::Surface shape(60, 30);
    {
        gfx::Painter p(shape);
        p.fill(shape.bounds(), 0x000000);
        p.fill({8, 6, 52, 24}, 0xFFFFFF);
        p.frame({8, 6, 52, 24}, 0x808080);
    }
    swatch.SetSwatch(shape, shape.bounds(), 0, 0);
    swatch.SetSwatchColor(230, 80, 40);
    s.h.pump();
    // The pointer over the first thumb makes it draw the hot thumb.
    s.h.move(sliders[0], {sliders[0].ThumbRect().left + 4, 10});
    const gfx::Surface shot = s.shot(Rect::fromSize(30, 40, 420, 160));
    EXPECT_TRUE(references().matches(shot, "sliders"));
    keepScreenshot(shot, "sliders_and_colour_button");
}

TEST(WidgetPixels, ColourSelectorWithSliderAndWell) {
    Scene s;
    GTColorSelectorWnd selector;
    GTColorSliderWnd slider;
    GTColorWellWnd well;
    selector.Create(Rect::fromSize(20, 20, 206, 206), s.page);
    slider.Create(Rect::fromSize(20, 236, 206, 24), s.page);
    well.Create(Rect::fromSize(240, 20, 80, 50), s.page);
    // The links run both ways, so the selector's colour reaches the slider and the well.
    selector.LinkSlider(&slider);
    selector.LinkWell(&well);
    slider.LinkSelector(&selector);
    selector.SetMode(3, 1000, 1000);
    slider.SetMode(3);
    selector.SetColor(0x0030A0F0);
    s.h.pump();
    const gfx::Surface shot = s.shot(Rect::fromSize(30, 30, 320, 250));
    EXPECT_TRUE(references().matches(shot, "colour_picker"));
    keepScreenshot(shot, "colour_selector_slider_well");
}

TEST(WidgetPixels, LoadingProgressOverlayAndEditor) {
    SkinFolder folder;
    // The bar picture is the background with the bar painted in at (20, 84), the same rectangle as
    // the PROGRESS entries in the layout.
    panel({440, 120}, 0x34302C, 0x1C1A18).savePng(folder.pictures() / "back.png");
    {
        // The bar picture is the background with the bar painted in.
        gfx::Surface bar = panel({440, 120}, 0x34302C, 0x1C1A18);
        gfx::Painter p(bar);
        p.copy(panel({400, 12}, 0x4FA3F7, 0x1F63B8), {20, 84});
        bar.savePng(folder.pictures() / "bar.png");
    }
    panel({600, 380}, 0x000000, 0x000000).savePng(folder.pictures() / "veil.png");
    // Both sections get the same pictures and the same progress rectangle.
    folder.load("<r><LOAD_KEYBOARD><NORMAL>back.png</NORMAL><OVER>bar.png</OVER></LOAD_KEYBOARD>"
                "<LOADING><NORMAL>back.png</NORMAL><OVER>bar.png</OVER></LOADING>"
                "<MASK><NORMAL>veil.png</NORMAL></MASK></r>",
                "<r><LOAD_KEYBOARD><PROGRESS>PROGRESS,20,84,400,12,,FALSE</PROGRESS>"
                "</LOAD_KEYBOARD><LOADING><PROGRESS>PROGRESS,20,84,400,12,,FALSE</PROGRESS>"
                "</LOADING></r>");
    Scene s;
    CLoadingDlg loading;
    CProgressDlg progress;
    loading.skinFolder = progress.skinFolder = SkinFolder::kSize;
    ASSERT_TRUE(loading.create(&s.page));
    ASSERT_TRUE(progress.create(&s.page));
    progress.moveTo({110, 260});
    loading.show();
    progress.show();
    loading.SetPercent(40);
    progress.SetPercent(70);
    s.h.pump();
    // Only the progress window is compared with a reference; the whole page is just kept as a
    // screenshot.
    const gfx::Surface bars = s.h.snapshot(progress);
    EXPECT_TRUE(references().matches(bars, "progress_70"));
    keepScreenshot(s.shot(s.page.screenRect()), "loading_and_progress_part_way");
    // Both are destroyed so that they do not cover the editor drawn next.
    loading.destroyWindow();
    progress.destroyWindow();

    // The editor over a button.
    CBitmapBtn button;
    button.Create(s.page, Rect::fromSize(40, 40, 180, 32));
    button.SetLookPicture(CBitmapBtn::Look::Normal, panel({180, 32}, 0x4A4A4A, 0x343434));
    button.SetText(u"Profile 1");
    CRename editor;
    editor.textColor = 0xFFFFFF;
    // The editor is placed over the button and draws the button's normal look behind its text.
    editor.Create(s.page, button.rect());
    editor.SetBackgroundPicture(button.LookPicture(CBitmapBtn::Look::Normal), {0, 0, 180, 32});
    editor.SetText(u"Gaming profile");
    editor.BeginEdit(6, 6);
    s.h.pump();
    // The editor view is kept as a screenshot only, with no reference comparison.
    keepScreenshot(s.shot(Rect::fromSize(40, 40, 240, 60)), "editor_over_button");
    EXPECT_TRUE(editor.Active());
    // Cancelling ends the edit before the overlay part of the test.
    editor.EndEdit(false);

    // The overlay over the window, with its pop-up on top.
    CDlgLoading overlay;
    overlay.skinFolder = SkinFolder::kSize;
    // The dialog's timer fires once after it is shown, runs shown() to capture the screen, then
    // ends the dialog with 1.
    class Question : public ui::Dialog {
    public:
        std::function<void()> shown;

    protected:
        bool onInitDialog() override {
            setBackground(0x505050);
            setRect(Rect::fromSize(180, 150, 260, 100));
            setTimer(1, 1ms);
            return true;
        }
        void onTimer(ui::TimerId) override {
            // The timer is stopped first, so shown() and endDialog run once.
            killTimer(1);
            shown();
            endDialog(1);
        }
    } question;
    question.shown = [&] {
        // Captured while the pop-up is up, so the page under it is covered by the overlay.
        const gfx::Surface screen = s.shot(s.page.screenRect());
        // Dimmed: the page shows through at 120 / 255 under black.
        const gfx::SysColor under = s.page.picture.colorAt(5, 5);
        EXPECT_NEAR(int(gfx::sysRed(screen.colorAt(5, 5))), gfx::sysRed(under) * 135 / 255, 2);
        keepScreenshot(screen, "overlay_over_window");
    };
    // runModal shows the overlay with this pop-up on top and returns the pop-up's end code.
    overlay.popup = &question;
    EXPECT_EQ(overlay.runModal(&s.page), 1);
}

} // namespace
} // namespace lumetta::test
