// A control's icon lands on the dialog's pictures at the control's corner, normal and down looks
// apart, before the controls are cut.
#include "SkinFolder.h"
#include "UiHarness.h"

#include "platform/gfx/PictureCache.h"
#include "skin/icons/SkinIcons.h"
#include "skin/widgets/CreateSkinButton.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumetta {
namespace {

// The first four colours have a full top byte. HALF_CLEAR's top byte is lower, so painting it must
// blend it with the picture under it, since the tests read the top byte as alpha.
constexpr gfx::Pixel GREY = 0xFF404040, GREEN = 0xFF20A020, RED = 0xFFFF0000, BLUE = 0xFF0000FF,
                     HALF_CLEAR = 0x80800000;

// Keeps what its pictures held when its controls would have been cut.
class IconDlg : public CBaseDlg {
public:
    // This is the control key whose icon entry ("<key>_ICON") is painted. It must be set before
    // create(), because CreateControls reads it.
    std::u16string key;
    // This holds what PaintSkinIcon returned: true when an icon was drawn, false when the entry or
    // its file is missing.
    bool painted = false;
    // These are independent clones of the normal, over, down and disabled pictures, taken at the
    // moment the controls would be cut.
    gfx::Surface normalSeen, overSeen, downSeen, disabledSeen;

protected:
    // create() calls this, so the icon is painted onto the live pictures first and the clones
    // record exactly what a control would have cut from them.
    void CreateControls() override {
        painted = PaintSkinIcon(*this, key);
        normalSeen = background.clone();
        overSeen = over.clone();
        downSeen = down.clone();
        disabledSeen = disabled.clone();
    }
};

// back.png is used for NORMAL and DISABLE, and over.png for OVER and DOWN, both 100x60. Icons live
// in the Icon subfolder. BUTTON_M's icon names a file that does not exist, and BUTTON_N has no
// icon entry at all.
struct IconSkin {
    test::SkinFolder folder;
    IconSkin() {
        folder.picture("back.png", {100, 60}, GREY);
        folder.picture("over.png", {100, 60}, GREEN);
        std::filesystem::create_directories(folder.pictures() / "Icon");
        folder.picture("Icon/a.png", {10, 10}, RED);
        folder.picture("Icon/a_down.png", {10, 10}, BLUE);
        folder.picture("Icon/half.png", {10, 10}, HALF_CLEAR);
        // Icon sections are named by the control key plus "_ICON". The layout puts BUTTON_A's
        // corner at 20,10 and BUTTON_H's at 50,30.
        folder.load("<r><DLG><NORMAL>back.png</NORMAL><OVER>over.png</OVER><DOWN>over.png</DOWN>"
                    "<DISABLE>back.png</DISABLE></DLG>"
                    "<BUTTON_A_ICON><ICON_NORMAL>a.png</ICON_NORMAL>"
                    "<ICON_DOWN>a_down.png</ICON_DOWN></BUTTON_A_ICON>"
                    "<BUTTON_H_ICON><ICON_NORMAL>half.png</ICON_NORMAL></BUTTON_H_ICON>"
                    "<BUTTON_M_ICON><ICON_NORMAL>missing.png</ICON_NORMAL></BUTTON_M_ICON></r>",
                    "<r><DLG><BUTTON_A>B,20,10,40,30,,0</BUTTON_A><BUTTON_H>B,50,30,40,20,,0"
                    "</BUTTON_H><BUTTON_M>B,0,0,40,20,,0</BUTTON_M>"
                    "<BUTTON_N>B,0,0,40,20,,0</BUTTON_N></DLG></r>");
    }
};

// Every test dialog reads section DLG from the test skin folder. create(nullptr) makes it with no
// parent and runs CreateControls before returning.
std::unique_ptr<IconDlg> makeDialog(std::u16string key) {
    auto dlg = std::make_unique<IconDlg>();
    dlg->section = u"DLG";
    dlg->skinFolder = test::SkinFolder::kSize;
    dlg->key = std::move(key);
    dlg->create(nullptr);
    return dlg;
}

TEST(SkinIcons, NormalIconOnNormalAndDisabledDownIconOnOverAndDown) {
    test::UiHarness h;
    IconSkin skin;
    auto dlg = makeDialog(u"BUTTON_A");
    EXPECT_TRUE(dlg->painted);
    // The normal and disabled pictures get the red ICON_NORMAL. It covers 10x10 pixels from the
    // corner 20,10, so 29,19 is its last pixel, while 30,20 and 19,10 lie just outside it.
    for (const gfx::Surface* picture : {&dlg->normalSeen, &dlg->disabledSeen}) {
        EXPECT_EQ(picture->pixel(20, 10), RED);
        EXPECT_EQ(picture->pixel(29, 19), RED);
        EXPECT_EQ(picture->pixel(30, 20), GREY) << "only the icon's own size";
        EXPECT_EQ(picture->pixel(19, 10), GREY);
    }
    // The over and down pictures get the blue ICON_DOWN instead. The pixel 30,10, just right of
    // the icon, keeps over.png's green.
    for (const gfx::Surface* picture : {&dlg->overSeen, &dlg->downSeen}) {
        EXPECT_EQ(picture->pixel(20, 10), BLUE);
        EXPECT_EQ(picture->pixel(30, 10), GREEN);
    }
    // After CreateControls the dialog's own background still holds the icon, so painting is not
    // undone once the controls are cut.
    EXPECT_EQ(dlg->background.pixel(25, 15), RED) << "the page keeps the icon in its picture";
}

TEST(SkinIcons, TranslucentIconsBlendAndMissingOnesPaintNothing) {
    test::UiHarness h;
    IconSkin skin;
    auto half = makeDialog(u"BUTTON_H");
    EXPECT_TRUE(half->painted);
    // The pixel 55,35 lies inside BUTTON_H's 10x10 icon, which starts at 50,30.
    const gfx::Pixel blended = half->normalSeen.pixel(55, 35);
    // A real blend differs from both the grey page and the raw half-clear icon pixel.
    EXPECT_NE(blended, GREY);
    EXPECT_NE(blended, HALF_CLEAR);
    EXPECT_EQ(blended >> 24, 0xFFu) << "the picture stays opaque";
    EXPECT_EQ(half->overSeen.pixel(55, 35), GREEN) << "no down icon: the over look is untouched";
    // Both a missing icon file and a missing icon entry report false and leave the page grey at
    // 5,5, inside their controls' 0,0 corner.
    for (const char16_t* key : {u"BUTTON_M", u"BUTTON_N"}) {
        auto none = makeDialog(key);
        EXPECT_FALSE(none->painted);
        EXPECT_EQ(none->normalSeen.pixel(5, 5), GREY);
    }
}

// A dialog that reads its pictures when first shown, or its hover, pressed and disabled ones
// after its first frame, paints its icons and cuts its buttons' looks then, and ends with what a
// dialog that read them all at creation has: each icon painted once on each picture.
class IconButtonDlg : public CBaseDlg {
public:
    // The buttons cut their looks from the dialog's pictures, so these are what the three reading
    // modes are compared on.
    CBitmapBtn button, half;

protected:
    // The icons are painted before the buttons are created, so each button's looks include its
    // icon. Under deferred reading, both steps must happen again in this same order.
    void CreateControls() override {
        PaintSkinIcon(*this, u"BUTTON_A");
        PaintSkinIcon(*this, u"BUTTON_H");
        CreateSkinButton(button, section, u"BUTTON_A", context, *this, {});
        CreateSkinButton(half, section, u"BUTTON_H", context, *this, {});
    }
};

// AtCreation reads every picture in create(). WhenShown waits for show(). StatesLater reads the
// normal look at creation and the over, down and disabled looks on LoadStateLooks.
enum class Reading { AtCreation, WhenShown, StatesLater };

// Each mode maps to one flag, and AtCreation leaves both flags false. The flags must be set before
// create(), which is what acts on them.
std::unique_ptr<IconButtonDlg> makeButtonDialog(Reading reading) {
    auto dlg = std::make_unique<IconButtonDlg>();
    dlg->section = u"DLG";
    dlg->skinFolder = test::SkinFolder::kSize;
    dlg->deferLooks = reading == Reading::WhenShown;
    dlg->stateLooksLater = reading == Reading::StatesLater;
    dlg->create(nullptr);
    return dlg;
}

// This refuses an empty reference, so two empty pictures cannot count as equal. The ASSERTs leave
// only this helper, and they stop at the first differing pixel.
void expectSamePictures(const gfx::Surface& got, const gfx::Surface& want, const char* what) {
    ASSERT_FALSE(want.empty()) << what;
    ASSERT_EQ(got.size(), want.size()) << what;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << what << " at " << x << "," << y;
        }
    }
}

TEST(SkinIcons, DialogsThatReadPicturesLateEndAsOnesThatReadThemAtCreation) {
    test::UiHarness h;
    IconSkin skin;
    using Look = CBitmapBtn::Look;
    const auto over = skin.folder.pictures() / "over.png";

    auto shownLater = makeButtonDialog(Reading::WhenShown);
    EXPECT_FALSE(shownLater->LooksLoaded());
    // Before show(), the deferred dialog has not decoded over.png at all.
    EXPECT_EQ(gfx::PictureCache::process().decodes(over), 0u);
    EXPECT_EQ(shownLater->size(), (gfx::Size{100, 60}))
        << "the size comes from the picture's header";
    // The button exists but has no normal look until the pictures are read.
    EXPECT_TRUE(shownLater->button.LookPicture(Look::Normal).empty());
    shownLater->show();
    ASSERT_TRUE(shownLater->LooksLoaded());

    auto statesLater = makeButtonDialog(Reading::StatesLater);
    EXPECT_FALSE(statesLater->StateLooksLoaded());
    // A button look's 0,0 is the control's corner, 20,10 on the page, where the red icon lies.
    EXPECT_EQ(statesLater->button.LookPicture(Look::Normal).pixel(0, 0), RED)
        << "the first frame has the normal look with its icon";
    // The state looks stay empty until LoadStateLooks runs.
    EXPECT_TRUE(statesLater->button.LookPicture(Look::Over).empty());
    statesLater->LoadStateLooks();
    statesLater->LoadStateLooks(); // a second call changes nothing
    ASSERT_TRUE(statesLater->StateLooksLoaded());
    EXPECT_TRUE(statesLater->over.empty()) << "the state pictures go once cut";

    auto eager = makeButtonDialog(Reading::AtCreation);
    // Both late dialogs must match the eager one in all four looks of each button and in the page
    // picture. This covers both the opaque and the blended icon.
    for (const IconButtonDlg* late : {shownLater.get(), statesLater.get()}) {
        for (const Look look : {Look::Normal, Look::Over, Look::Down, Look::Disabled}) {
            SCOPED_TRACE(int(look));
            expectSamePictures(late->button.LookPicture(look), eager->button.LookPicture(look),
                               "opaque icon");
            expectSamePictures(late->half.LookPicture(look), eager->half.LookPicture(look),
                               "translucent icon");
        }
        expectSamePictures(late->background, eager->background, "page picture");
    }
    // These pin the eager reference to the expected icons, so the comparisons above cannot pass on
    // pictures that lack them.
    EXPECT_EQ(eager->button.LookPicture(Look::Over).pixel(0, 0), BLUE);
    EXPECT_EQ(eager->background.pixel(25, 15), RED);
}

} // namespace
} // namespace lumetta
