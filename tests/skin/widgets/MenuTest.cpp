// The list menu and its scroll bar on the headless display: selection and every notification
// with its parameters, scrolling by wheel, arrows, track and thumb, cascaded menus opening,
// reporting and closing, the pop-up form closed by a click elsewhere, multi-selection, icons,
// row tooltips, the bar's picture from the layout and the horizontal bar.
#include "Recorder.h"
#include "SkinFolder.h"
#include "UiHarness.h"

#include "platform/ui/Tooltip.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/SkinBitmapResources.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Rect;
using namespace std::chrono_literals;

// kRow is each row's height, kWidth the menu pictures' width and kPart the side of one cell in the
// scroll-bar parts grid.
constexpr int kRow = 20, kWidth = 120, kPart = 12;

gfx::Surface solid(gfx::Size size, gfx::Pixel pixel) {
    gfx::Surface s(size.width, size.height);
    s.fill(pixel);
    return s;
}

// The scroll-bar grid: each cell its own colour (column in red, look in green).
gfx::Surface partsGrid() {
    // Nine columns of parts by three rows of looks, each cell kPart square.
    gfx::Surface grid(9 * kPart, 3 * kPart);
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            // Red grows by 20 per column and green by 60 per row, so a snapshot pixel names its
            // cell: column 6 in the first row reads red 120, green 0.
            grid.setPixel(x, y, gfx::makePixel(255, 20 * (x / kPart), 60 * (y / kPart), 200));
        }
    }
    return grid;
}

struct MenuFixture {
    UiHarness h;
    Recorder page{"page", 0x202020};
    // Each look is one picture as tall as five rows, cut into bands of kRow, one per row.
    gfx::Surface normal = solid({kWidth, 5 * kRow}, 0xFF303030);
    gfx::Surface over = solid({kWidth, 5 * kRow}, 0xFF505050);
    gfx::Surface down = solid({kWidth, 5 * kRow}, 0xFF2060A0);
    gfx::Surface disabled = solid({kWidth, 5 * kRow}, 0xFF404040);
    CBtnMenu menu{&page};

    // screen sets the display size, which the right-edge cascade test narrows.
    explicit MenuFixture(int items, int visible = 5, gfx::Size screen = {800, 600}) : h(screen) {
        RegisterSkinBitmapResource(131, partsGrid());
        RegisterSkinBitmapResource(136, solid({6, 8}, 0xFFFFFFFF));
        page.createTop(Rect::fromSize(100, 50, 400, 300));
        menu.SetPictures({&normal, &over, &down, &disabled}, {0, 0, kWidth, 5 * kRow});
        menu.visibleRows = visible;
        menu.rowHeight = kRow;
        // With the pop-up template 132, x and y end up as screen coordinates (150, 120 in the
        // pop-up test).
        menu.x = 10;
        menu.y = 20;
        for (int i = 0; i < items; ++i) {
            // Items are named Item A, Item B and so on, and carry item data 100 + index.
            menu.AddItem(u"Item " + std::u16string(1, char16_t(u'A' + i)), 100 + i);
        }
    }
    // The log is cleared after creation so each test sees only the messages its own actions cause.
    void create(int templateId = 129) {
        ASSERT_TRUE(menu.Create(templateId, &page));
        h.pump();
        page.log.clear();
    }
    // Row(i) is the i-th row on screen; which item it shows depends on the top index.
    CBitmapListBtn& row(int i) { return *menu.Row(i); }
    std::vector<Recorder::Received> sent(ui::MessageId id) const {
        std::vector<Recorder::Received> out;
        for (const auto& m : page.log) {
            if (m.id == id) {
                out.push_back(m);
            }
        }
        return out;
    }
};

// Item data travels in the high 16 bits of lParam: item 2 with data 102 gives 102 << 16.
ui::LParam data(int itemData) {
    return ui::LParam(std::uint32_t(itemData) << 16);
}

TEST(BtnMenu, NineItemsInFiveRowsScrollWithinTheirRange) {
    MenuFixture f(9);
    f.create();
    EXPECT_EQ(f.menu.VisibleRows(), 5);
    EXPECT_TRUE(f.menu.ScrollBar().visibleFlag());
    const ui::ScrollInfo info = f.menu.ScrollBar().scrollInfo();
    EXPECT_EQ(info.min, 0);
    // With 9 items and a page of 5, max is 8 and the top index can run from 0 to 8 - 5 + 1 = 4.
    EXPECT_EQ(info.max, 8);
    EXPECT_EQ(info.page, 5);
    EXPECT_EQ(f.row(0).size().width, kWidth - kPart) << "rows make room for the bar";
    EXPECT_EQ(f.menu.size(), (gfx::Size{kWidth + 18, 5 * kRow}));
    // Six wheel steps down, but only four move the top, from 0 to 4, hence four reports below.
    for (int i = 0; i < 6; ++i) {
        f.h.wheel(f.row(2), {5, 5}, -1);
    }
    EXPECT_EQ(f.menu.TopIndex(), 4) << "line down stops at items - page";
    EXPECT_EQ(f.row(0).GetText(), u"Item E");
    EXPECT_EQ(f.menu.ScrollBar().scrollInfo().pos, 4);
    const auto scrolled = f.sent(WM_MENU_SCROLLED);
    ASSERT_EQ(scrolled.size(), 4u) << "one report per change";
    // The 1 marks a move down, as the down arrow's report does in the arrow-button test.
    EXPECT_EQ(scrolled[0].wParam, ui::makeWParam(0xFFFF, 1));
    EXPECT_EQ(scrolled[0].lParam, ui::handleParam(f.menu.handle()));
    f.h.wheel(f.row(2), {5, 5}, 1);
    EXPECT_EQ(f.menu.TopIndex(), 3);

    // Page down from the top through the track below the thumb.
    f.menu.SetTopItem(0);
    // Both the menu and its bar are put back to the top, so the thumb sits at the start of the
    // track before the click.
    f.menu.ScrollBar().setPos(0);
    f.h.pump();
    CSkinScrollBar& bar = f.menu.ScrollBar();
    const auto g = bar.geometry();
    // Two pixels past the thumb's end is track, so the click pages down by 5, held from 0 + 5 to
    // the last top index 4.
    f.h.click(bar, {5, g.thumbStart + g.thumbLength + 2});
    EXPECT_EQ(f.menu.TopIndex(), 4);
}

TEST(BtnMenu, FewerItemsThanRowsShowNoBarAndDoNotScroll) {
    // Three items in five rows: the row count shrinks to 3, the bar stays hidden, rows keep the
    // full width, and wheeling neither moves nor reports.
    MenuFixture f(3);
    f.create();
    EXPECT_EQ(f.menu.VisibleRows(), 3);
    EXPECT_FALSE(f.menu.ScrollBar().visibleFlag());
    EXPECT_EQ(f.row(0).size().width, kWidth);
    f.h.wheel(f.row(0), {5, 5}, -1);
    EXPECT_EQ(f.menu.TopIndex(), 0);
    EXPECT_TRUE(f.sent(WM_MENU_SCROLLED).empty());
}

TEST(BtnMenu, RowsWithoutAnItemShowThePlainEndOfTheirBand) {
    MenuFixture f(5);
    // Each row's band of the normal picture: a light box at its start, plain after it.
    constexpr gfx::Pixel kBox = 0xFFE0E0E0, kPlain = 0xFF303030;
    // Paints an 8 x 8 box at x 2..9, y 6..13 of every row's band in the normal picture, so a
    // snapshot shows whether a row drew the start of its band.
    for (int band = 0; band < 5; ++band) {
        for (int y = band * kRow + 6; y < band * kRow + 14; ++y) {
            for (int x = 2; x < 10; ++x) {
                f.normal.setPixel(x, y, kBox);
            }
        }
    }
    // The pictures are set again after the boxes are painted into normal.
    f.menu.SetPictures({&f.normal, &f.over, &f.down, &f.disabled}, {0, 0, kWidth, 5 * kRow});
    f.create();
    // After this only row 0 has an item; rows 1 to 4 have none.
    f.menu.RemoveAllItems();
    f.menu.AddItem(u"Only", 1);
    f.menu.SetTopItem(0);
    f.h.pump();
    const gfx::Surface shot = f.h.snapshot(f.menu);
    // (5, 10) lies inside row 0's box.
    EXPECT_EQ(shot.pixel(5, 10), kBox) << "the row with an item keeps its look";
    for (int band = 1; band < 5; ++band) {
        // x 5 falls where the box would be, so kPlain here shows that an empty row does not draw
        // the start of its band.
        EXPECT_EQ(shot.pixel(5, band * kRow + 10), kPlain) << "empty row " << band;
    }
}

TEST(BtnMenu, ClicksReportByItemKind) {
    struct Row {
        const char* name;
        int item;
        std::function<void(MenuFixture&, int row)> act;
        ui::MessageId message; // 0: nothing at all
        // The selection expected after the action; -1 means none.
        int selection;
    };
    const auto click = [](MenuFixture& f, int r) { f.h.click(f.row(r), {5, 5}); };
    const Row rows[] = {
        {"click", 2, click, WM_MENU_SELECT, 2},
        {"disabled", 1, click, 0, -1},
        {"has sub-items", 3, click, 0, -1},
        {"right click", 2,
         [](MenuFixture& f, int r) {
             f.h.click(f.row(r), {5, 5}, ui::MouseButton::Right);
         },
         WM_MENU_RCLICK, -1},
        {"double click", 2,
         [](MenuFixture& f, int r) {
             f.h.doubleClick(f.row(r), {5, 5});
         },
         WM_MENU_DBLCLK, 2},
    };
    for (const Row& r : rows) {
        MenuFixture f(5);
        // Item 1 is disabled and item 3 becomes a parent with two sub-items, so the rows cover a
        // plain, a disabled and a parent item.
        BMPMENUINFO off = *f.menu.Item(1);
        off.enabled = 0;
        f.menu.SetItem(1, off);
        BMPMENUINFO parent = *f.menu.Item(3);
        parent.hasSubMenu = 1;
        parent.subItems.resize(2);
        f.menu.SetItem(3, parent);
        f.create();
        r.act(f, r.item);
        f.h.pump();
        // The three kinds are summed so that a "nothing" row checks that none of them arrived.
        const int all = f.page.count(WM_MENU_SELECT) + f.page.count(WM_MENU_RCLICK) +
                        f.page.count(WM_MENU_DBLCLK);
        if (r.message == 0) {
            EXPECT_EQ(all, 0) << r.name;
        } else {
            const auto got = f.sent(r.message);
            ASSERT_FALSE(got.empty()) << r.name;
            // Reports carry 0xFFFF with the item index in wParam, and the item's data (100 +
            // index) in lParam's high half.
            EXPECT_EQ(got[0].wParam, ui::makeWParam(0xFFFF, r.item)) << r.name;
            EXPECT_EQ(got[0].lParam, data(100 + r.item)) << r.name;
        }
        // A right click reports without selecting, while a click and a double click both select.
        EXPECT_EQ(f.menu.Selection(), r.selection) << r.name;
        // With the top at 0, row index equals item index, and a row is checked only when its item
        // is the selection.
        EXPECT_EQ(f.row(r.item).GetChecked(), r.selection == r.item) << r.name;
    }
}

TEST(BtnMenu, SelectionAndInsertKeepTheItemInView) {
    MenuFixture f(9);
    f.create();
    // Selecting 7 scrolls just far enough to show it as the last row: top 7 - 5 + 1 = 3, so item 7
    // is row 4.
    f.menu.SetSelection(7, true);
    EXPECT_EQ(f.menu.TopIndex(), 3);
    EXPECT_TRUE(f.row(4).GetChecked());
    f.menu.SetTopItem(0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(f.row(i).GetChecked()) << "item 7 is out of view";
    }
    // Inserting at 0 shifts every item down; the selection ends on the new item at 0, and the
    // bar's max grows to 9 for ten items.
    f.menu.InsertItem(0, u"First", 7);
    EXPECT_EQ(f.menu.ItemCount(), 10);
    EXPECT_EQ(f.menu.Selection(), 0);
    EXPECT_EQ(f.row(0).GetText(), u"First");
    EXPECT_TRUE(f.row(0).GetChecked());
    EXPECT_EQ(f.menu.ScrollBar().scrollInfo().max, 9);
    // An index past the end appends at 10, which becomes the selection and is scrolled into view:
    // top 10 - 5 + 1 = 6, row 4.
    f.menu.InsertItem(99, u"Last", 8);
    EXPECT_EQ(f.menu.Selection(), 10);
    EXPECT_EQ(f.menu.TopIndex(), 6);
    EXPECT_EQ(f.row(4).GetText(), u"Last");
}

struct CascadeFixture : MenuFixture {
    // Six items in five rows, with item 4 a parent whose data is 0x44 and whose three sub-items,
    // Sub 0 to Sub 2, carry 0x50 to 0x52.
    explicit CascadeFixture(gfx::Size screen = {800, 600}) : MenuFixture(6, 5, screen) {
        BMPMENUINFO parent = *menu.Item(4);
        parent.hasSubMenu = 1;
        parent.itemData = 0x44;
        for (int i = 0; i < 3; ++i) {
            BMPMENUINFO sub;
            sub.name = u"Sub " + std::u16string(1, char16_t(u'0' + i));
            sub.enabled = 1;
            sub.itemData = 0x50 + i;
            parent.subItems.push_back(sub);
        }
        menu.SetItem(4, parent);
        create();
    }
};

TEST(BtnMenu, CascadedMenuOpensOnHoverReportsThroughItsParentAndCloses) {
    CascadeFixture f;
    f.h.move(f.row(4), {5, 5});
    // Hovering the parent row opens a child whose MenuId is the parent's item index.
    CBtnMenu* child = f.menu.Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->MenuId(), 4);
    EXPECT_EQ(f.menu.Item(4)->subMenuOpen, 1);
    const Rect menuOnScreen = f.menu.screenRect();
    // The child's top-left is at the parent's right edge, level with row 4's top: left + 120, top
    // + 80.
    EXPECT_EQ(child->screenRect().topLeft(),
              (gfx::Point{menuOnScreen.left + kWidth, menuOnScreen.top + 4 * kRow}));
    EXPECT_EQ(child->Row(0)->GetText(), u"Sub 0");
    const auto hover = f.sent(WM_MENU_HOVER);
    ASSERT_FALSE(hover.empty());
    // The hover report carries the hovered item index in wParam.
    EXPECT_EQ(hover.back().wParam, 4u);

    f.h.move(*child->Row(1), {5, 5});
    f.h.click(*child->Row(1), {5, 5});
    f.h.pump();
    const auto selected = f.sent(WM_MENU_SELECT);
    ASSERT_EQ(selected.size(), 1u);
    // The child's choice reaches the page through the parent: sub index 1 and parent index 4 in
    // wParam, and parent data over sub data in lParam, (0x44 << 16) | 0x51.
    EXPECT_EQ(selected[0].wParam, ui::makeWParam(1, 4));
    EXPECT_EQ(selected[0].lParam, ui::LParam((0x44 << 16) | 0x51));
    EXPECT_GE(f.page.count(WM_MENU_HOVER), 2) << "the child's hovering reaches the page";

    // Hovering a different row of the parent closes the child and clears the item's open flag.
    f.h.move(f.row(0), {5, 5});
    EXPECT_EQ(f.menu.Child(), nullptr);
    EXPECT_EQ(f.menu.Item(4)->subMenuOpen, 0);
}

TEST(BtnMenu, CascadedMenuOpensOnTheLeftAtTheScreensRightEdge) {
    CascadeFixture f({500, 600}); // the menu starts at 310; its child would reach 550
    f.page.moveTo({300, 50});
    f.h.pump();
    f.h.move(f.row(4), {5, 5});
    ASSERT_NE(f.menu.Child(), nullptr);
    // The child's right edge meets the menu's left edge instead: 310 - 120 = 190.
    EXPECT_EQ(f.menu.Child()->screenRect().left, f.menu.screenRect().left - kWidth);
}

TEST(BtnMenu, PopUpClosesOnAClickElsewhere) {
    MenuFixture f(4);
    f.menu.x = 150;
    f.menu.y = 120;
    // Template 132 creates the menu as a top-level pop-up placed at x, y on screen.
    f.create(132);
    EXPECT_TRUE(f.menu.isTopLevel());
    EXPECT_EQ(f.menu.screenRect().topLeft(), (gfx::Point{150, 120}));
    f.h.click(f.row(1), {5, 5});
    EXPECT_TRUE(f.menu.exists()) << "a click inside keeps it";
    EXPECT_EQ(f.sent(WM_MENU_SELECT).size(), 1u);
    // (390, 290) is inside the page but away from the menu, and this click destroys the menu.
    f.h.click(f.page, {390, 290});
    EXPECT_FALSE(f.menu.exists());
}

TEST(SkinScrollBar, HeldArrowRepeatsAfter500msThenEvery100msAndStopsAtTheEnd) {
    MenuFixture f(9);
    f.create();
    CSkinScrollBar& bar = f.menu.ScrollBar();
    // Two pixels above the bar's bottom lies inside the down arrow.
    const int bottom = bar.size().height - 2;
    f.h.press(bar, {5, bottom});
    EXPECT_EQ(f.menu.TopIndex(), 1) << "once at once";
    EXPECT_EQ(bar.PressedPart(), ui::scroll::LineDown);
    // 490 ms and then 20 ms more crosses the 500 ms repeat delay.
    f.h.advance(490ms);
    EXPECT_EQ(f.menu.TopIndex(), 1);
    f.h.advance(20ms);
    EXPECT_EQ(f.menu.TopIndex(), 2) << "again after 500 ms";
    f.h.advance(100ms);
    EXPECT_EQ(f.menu.TopIndex(), 3) << "then every 100 ms";
    f.h.advance(100ms);
    EXPECT_EQ(f.menu.TopIndex(), 4);
    const int reports = f.page.count(WM_MENU_SCROLLED);
    // 1000 ms more would give ten repeats, but the top is already at the last index 4.
    f.h.advance(1000ms);
    EXPECT_EQ(f.menu.TopIndex(), 4);
    EXPECT_EQ(f.page.count(WM_MENU_SCROLLED), reports) << "stopped at the end";
    f.h.release(bar, {5, bottom});
    // PressedPart gives -1 once nothing is pressed.
    EXPECT_EQ(bar.PressedPart(), -1);
}

// Ten items in three rows: a 60-pixel bar whose 10-pixel thumb moves 11 pixels for a page
// (starts 12, 23, 34, 38), so a page can carry the thumb over the pointer's pixel.
TEST(SkinScrollBar, HoldingTheTrackPagesUntilTheThumbHasPassedThePointer) {
    // Each row starts at top fromTop, holds the track at y pointer and expects the top where
    // paging stopped.
    struct Row {
        int fromTop, pointer, top;
        const char* what;
    };
    // Tracing the third row: from 7 the thumb sits at 38..47; paging up to 4 moves it to 26..35,
    // still below 25, and paging to 1 moves it to 15..24, past 25, so paging stops at 1.
    const Row rows[] = {
        {0, 22, 3, "down: the thumb jumps from 12..21 to 23..32, over 22"},
        {0, 40, 6, "down: the thumb reaches the pointer"},
        {7, 25, 1, "up: the thumb jumps from 26..35 to 15..24, over 25"},
    };
    for (const Row& r : rows) {
        MenuFixture f(10, 3);
        f.create();
        CSkinScrollBar& bar = f.menu.ScrollBar();
        f.menu.SetTopItem(r.fromTop);
        bar.setPos(r.fromTop);
        f.h.pump();
        f.h.press(bar, {5, r.pointer});
        // Two seconds covers the 500 ms delay and many 100 ms repeats, so the result shows where
        // paging stops on its own rather than where time ran out.
        f.h.advance(2000ms);
        EXPECT_EQ(f.menu.TopIndex(), r.top) << r.what;
        f.h.release(bar, {5, r.pointer});
    }
}

TEST(SkinScrollBar, ThumbDragTracksThenReportsThePosition) {
    MenuFixture f(20);
    f.create();
    CSkinScrollBar& bar = f.menu.ScrollBar();
    const auto g = bar.geometry();
    // 100 px bar: arrows 12, track 76, thumb 5 * 76 / 20 = 19, room 57 for 15 positions.
    EXPECT_EQ(g.trackLength, 76);
    EXPECT_EQ(g.thumbLength, 19);
    // The grab point is 5 pixels into the thumb; later moves are measured from it.
    const int grab = g.thumbStart + 5;
    f.h.press(bar, {5, grab});
    EXPECT_TRUE(bar.Dragging());
    f.h.move(bar, {5, grab + 29}); // 29 * 15 / 57 = 7
    EXPECT_EQ(bar.scrollInfo().trackPos, 7);
    // The menu follows trackPos while the thumb is dragged, before any release.
    EXPECT_EQ(f.menu.TopIndex(), 7);
    f.h.move(bar, {5, grab + 500});
    EXPECT_EQ(bar.scrollInfo().trackPos, 15) << "limited to max - min - page + 1";
    f.h.release(bar, {5, grab + 500});
    // After release trackPos returns to -1, and the dragged value becomes the bar's position and
    // the menu's top.
    EXPECT_EQ(bar.scrollInfo().trackPos, -1);
    EXPECT_EQ(f.menu.TopIndex(), 15);
    EXPECT_EQ(bar.scrollInfo().pos, 15);
}

} // namespace
} // namespace lumetta::test

namespace lumetta::test {
namespace {

TEST(BtnMenu, ArrowButtonsReportTheirNumberAndScrollOneRow) {
    SkinFolder folder;
    // Four 120 x 14 pictures, used for every look of both arrow buttons.
    for (const char* name : {"a0.png", "a1.png", "a2.png", "a3.png"}) {
        folder.picture(name, {kWidth, 14}, 0xFF707070);
    }
    const std::array<std::filesystem::path, 4> files{
        folder.pictures() / "a0.png", folder.pictures() / "a1.png", folder.pictures() / "a2.png",
        folder.pictures() / "a3.png"};
    MenuFixture f(9);
    // The number passed here (3 for up, 7 for down) comes back in the high 16 bits of the scroll
    // report's lParam.
    f.menu.SetUpArrow(u"", 3, -1, files);
    f.menu.SetDownArrow(u"", 7, -1, files);
    // notifyTopChange makes each change of the top send WM_MENU_SELECT with -1 in both parameters,
    // as checked below.
    f.menu.notifyTopChange = true;
    f.menu.stretchPictures = true; // room for the header and the footer
    // Rows start 4 pixels in, so x 1 in the press at the end lands on the menu itself rather than
    // on a row.
    f.menu.rowX = 4;
    f.create();
    ASSERT_NE(f.menu.UpArrowButton(), nullptr);
    ASSERT_NE(f.menu.DownArrowButton(), nullptr);
    EXPECT_EQ(f.row(0).rect().top, 14) << "rows start below the header";
    // The footer arrow sits right below the five rows: 14 + 100 = 114.
    EXPECT_EQ(f.menu.DownArrowButton()->rect().top, 14 + 5 * kRow);
    EXPECT_EQ(f.menu.size().height, 14 + 5 * kRow + 14) << "the pictures stretched to fit";
    struct Step {
        CBitmapBtn* arrow;
        ui::WParam wParam;
        ui::LParam lParam;
        int top;
    };
    // Two down clicks move the top to 1 and then 2, and one up click moves it back to 1; down
    // reports 1 and up reports 0 beside 0xFFFF.
    const Step steps[] = {
        {f.menu.DownArrowButton(), ui::makeWParam(0xFFFF, 1), ui::LParam(7) << 16, 1},
        {f.menu.DownArrowButton(), ui::makeWParam(0xFFFF, 1), ui::LParam(7) << 16, 2},
        {f.menu.UpArrowButton(), ui::makeWParam(0xFFFF, 0), ui::LParam(3) << 16, 1},
    };
    for (const Step& s : steps) {
        // Clearing the log per step makes each count cover one click.
        f.page.log.clear();
        f.h.click(*s.arrow, {5, 5});
        const auto scrolled = f.sent(WM_MENU_SCROLLED);
        ASSERT_EQ(scrolled.size(), 1u);
        EXPECT_EQ(scrolled[0].wParam, s.wParam);
        EXPECT_EQ(scrolled[0].lParam, s.lParam);
        EXPECT_EQ(f.menu.TopIndex(), s.top);
        const auto top = f.sent(WM_MENU_SELECT);
        ASSERT_EQ(top.size(), 1u) << "the top change is announced";
        EXPECT_EQ(top[0].wParam, ui::WParam(-1));
        EXPECT_EQ(top[0].lParam, -1);
    }
    // A press on the menu's own background, beside the rows.
    f.page.log.clear();
    f.h.press(f.menu, {1, 30});
    f.h.release(f.menu, {1, 30});
    // A press and release on the background sends one Command carrying the menu's handle.
    const auto command = f.sent(ui::msg::Command);
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(command[0].lParam, ui::handleParam(f.menu.handle()));
}

} // namespace
} // namespace lumetta::test

namespace lumetta::test {
namespace {

// The rows (by index) whose check mark shows.
std::vector<int> checkedRows(MenuFixture& f) {
    std::vector<int> out;
    // Only rows on screen are checked, so items scrolled out of view never appear here.
    for (int i = 0; i < f.menu.VisibleRows(); ++i) {
        if (f.row(i).GetChecked()) {
            out.push_back(i);
        }
    }
    return out;
}

TEST(BtnMenu, MultiSelectionRowsShowThePagesCheckedFlags) {
    MenuFixture f(9);
    f.menu.multiSelect = true;
    f.menu.SetChecked(2, true); // cleared when the menu is created
    f.create();
    // Setting a selection while nothing is checked leaves every row clear.
    f.menu.SetSelection(0, false);
    EXPECT_EQ(checkedRows(f), std::vector<int>{});
    // Checking items changes no row by itself; the first step's selection is what shows them.
    for (int item : {1, 3, 6}) {
        f.menu.SetChecked(item, true);
    }
    struct Step {
        const char* name;
        std::function<void(MenuFixture&)> act;
        int top;
        std::vector<int> rows;
    };
    // The first step shows items 1 and 3 (item 6 is out of view); two wheel steps make the top 2,
    // so items 3 and 6 show in rows 1 and 4; unchecking 3 appears only once a valid selection is
    // set.
    const Step steps[] = {
        {"a selection takes the flags",
         [](MenuFixture& m) { m.menu.SetSelection(0, false); },
         0,
         {1, 3}},
        {"a click selects without marking its row",
         [](MenuFixture& m) {
             m.h.click(m.row(2), {5, 5});
         },
         0,
         {1, 3}},
        {"scrolled rows show their own items' flags",
         [](MenuFixture& m) {
             m.h.wheel(m.row(0), {5, 5}, -1);
             m.h.wheel(m.row(0), {5, 5}, -1);
         },
         2,
         {1, 4}},
        {"no selection changes nothing",
         [](MenuFixture& m) {
             m.menu.SetChecked(3, false);
             m.menu.SetSelection(-1, false);
         },
         2,
         {1, 4}},
        {"a valid selection takes the changed flags",
         [](MenuFixture& m) { m.menu.SetSelection(6, false); },
         2,
         {4}},
    };
    for (const Step& s : steps) {
        s.act(f);
        f.h.pump();
        EXPECT_EQ(f.menu.TopIndex(), s.top) << s.name;
        EXPECT_EQ(checkedRows(f), s.rows) << s.name;
    }
    // Of all the steps, only the click sends WM_MENU_SELECT.
    EXPECT_EQ(f.sent(WM_MENU_SELECT).size(), 1u) << "the click is reported";
}

TEST(BtnMenu, IconOnlyChangesTheRowsIconButNotItsPlace) {
    // Icon 200 is 10 x 10 and icon 201 is 16 x 16, so a recomputed place differs from the kept
    // one.
    RegisterSkinBitmapResource(200, solid({10, 10}, 0xFFFF0000));
    RegisterSkinBitmapResource(201, solid({16, 16}, 0xFF00FF00));
    struct Row {
        bool iconOnly;
        gfx::Point after;
    };
    // Each icon at the row's right end (less 2 pixels), vertically centred.
    const Row rows[] = {{false, {kWidth - 16 - 2, 2}}, {true, {kWidth - 10 - 2, 5}}};
    for (const Row& r : rows) {
        MenuFixture f(3);
        f.menu.iconOnly = r.iconOnly;
        BMPMENUINFO item = *f.menu.Item(0);
        item.iconId = 200;
        f.menu.SetItem(0, item);
        f.create();
        EXPECT_EQ(f.row(0).GetResourceIcon(), 200);
        // The first place is the right end less 10 less 2, which is 108, and (20 - 10) / 2 = 5
        // down.
        EXPECT_EQ(f.row(0).GetResourceIconPosition(), (gfx::Point{kWidth - 12, 5}));
        item.iconId = 201;
        f.menu.SetItem(0, item);
        // Without iconOnly the 16-pixel icon is placed anew at 120 - 16 - 2 = 102, y (20 - 16) / 2
        // = 2; with iconOnly it stays at (108, 5).
        EXPECT_EQ(f.row(0).GetResourceIcon(), 201) << "iconOnly " << r.iconOnly;
        EXPECT_EQ(f.row(0).GetResourceIconPosition(), r.after) << "iconOnly " << r.iconOnly;
        // The picture is drawn where the row says.
        f.h.pump();
        const gfx::Surface shot = f.h.snapshot(f.row(0));
        // One pixel inside the icon's corner must carry the 16 x 16 icon's colour.
        EXPECT_EQ(shot.pixel(r.after.x + 1, r.after.y + 1), 0xFF00FF00u)
            << "iconOnly " << r.iconOnly;
    }
}

// The text of the tooltip shown, "" when none is.
std::string shownTip(UiHarness& h) {
    // Goes through the top-level windows and returns the text of the first tooltip that shows any.
    for (ui::Window* w : h.desktop().topLevelWindows()) {
        if (auto* tip = dynamic_cast<ui::Tooltip*>(w); tip && !tip->shownText().empty()) {
            return tip->shownText();
        }
    }
    return {};
}

TEST(BtnMenu, RowTooltipsFollowTheItemsTheRowsShow) {
    MenuFixture f(9);
    // Only items 0 and 2 get tooltip text.
    for (int item : {0, 2}) {
        BMPMENUINFO info = *f.menu.Item(item);
        info.tooltipText = u"Tip of item " + std::u16string(1, char16_t(u'0' + item));
        f.menu.SetItem(item, info);
    }
    f.create();
    struct Row {
        int top, row;
        std::string tip;
    };
    // A row shows the tip of the item it currently holds: with top 1, row 1 is item 2, and with
    // top 2, row 0 is item 2.
    const Row rows[] = {
        {0, 0, "Tip of item 0"}, {0, 1, ""},
        {0, 2, "Tip of item 2"}, {1, 0, ""},
        {1, 1, "Tip of item 2"}, {2, 0, "Tip of item 2"},
    };
    for (const Row& r : rows) {
        f.menu.SetTopItem(r.top);
        // Each row is hovered only after a pause over the page's far corner, away from the menu.
        f.h.move(f.page, {390, 290});
        f.h.advance(700ms);
        f.h.move(f.row(r.row), {5, 5});
        f.h.move(f.row(r.row), {6, 6});
        f.h.advance(700ms);
        EXPECT_EQ(shownTip(f.h), r.tip) << "top " << r.top << ", row " << r.row;
    }
}

TEST(BtnMenu, ScrollBarPictureComesFromTheLayoutsScrollBarId) {
    SkinFolder folder;
    // The layout's MAIN element names 133 as the scroll-bar picture; the pictures document lists
    // nothing.
    folder.load("<r/>", "<r><MAIN><SCROLL_BAR_ID>133</SCROLL_BAR_ID></MAIN></r>");
    // The same 9 x 3 grid of parts and looks as partsGrid, but with 8-pixel cells, so the bar
    // becomes 8 wide.
    gfx::Surface narrow(9 * 8, 3 * 8);
    narrow.fill(0xFF00FF00);
    RegisterSkinBitmapResource(133, std::move(narrow));
    MenuFixture f(9);
    f.create();
    EXPECT_EQ(f.menu.scrollBarBitmap, 133);
    EXPECT_EQ(f.menu.ScrollBar().size().width, 8);
    // The bar sits at the menu's right edge: 120 - 8 = 112.
    EXPECT_EQ(f.menu.ScrollBar().rect().left, kWidth - 8);
    EXPECT_EQ(f.row(0).size().width, kWidth - 8) << "rows make room for the narrower bar";
    const gfx::Surface shot = f.h.snapshot(f.menu.ScrollBar());
    EXPECT_EQ(shot.pixel(4, 50), 0xFF00FF00u) << "drawn from bitmap 133";
}

TEST(SkinScrollBar, HorizontalBarDrawsItsColumnsAndReportsArrowsOnlyOnce) {
    UiHarness h;
    Recorder page{"page", 0x202020};
    page.createTop(Rect::fromSize(50, 50, 300, 100));
    const gfx::Surface parts = partsGrid();
    CSkinScrollBar bar;
    // A 120 x 12 horizontal bar at (10, 10) in the page, with id 5.
    bar.create(page, Rect::fromSize(10, 10, 120, kPart), 5, ui::ScrollBar::Orientation::Horizontal,
               true);
    bar.SetPartsPicture(&parts);
    // Ten positions with a page of three, at position 0, as the thumb length worked out below
    // assumes.
    bar.setScrollInfo({0, 9, 3, 0, -1});
    h.pump();
    // Arrows of 12, a track of 96 and a thumb of 3 * 96 / 10 = 28 at its start.
    const gfx::Surface shot = h.snapshot(bar);
    struct Part {
        const char* name;
        int x;
        int column;
    };
    // The arrows cover 0..11 and 108..119 and the thumb 12..39, with track beyond it; each
    // sample's red must equal 20 times its column, e.g. 120 for the thumb's column 6.
    const Part drawn[] = {
        {"left arrow", 6, 4}, {"thumb", 25, 6}, {"track", 80, 7}, {"right arrow", 114, 5}};
    for (const Part& p : drawn) {
        EXPECT_EQ(gfx::pixelRed(shot.pixel(p.x, 6)), 20 * p.column) << p.name;
        EXPECT_EQ(gfx::pixelGreen(shot.pixel(p.x, 6)), 0) << p.name << ": normal look";
    }
    struct Press {
        const char* name;
        int x;
        std::vector<ui::WParam> sent;
    };
    // Each press is held for a second: the held right arrow still sends a single LineDown, and the
    // track sends no HScroll at all.
    const Press presses[] = {
        {"left arrow", 6, {ui::makeWParam(ui::scroll::LineUp, 0)}},
        {"right arrow, held", 114, {ui::makeWParam(ui::scroll::LineDown, 0)}},
        {"track", 80, {}},
    };
    for (const Press& p : presses) {
        page.log.clear();
        h.press(bar, {p.x, 6});
        h.advance(1000ms);
        h.release(bar, {p.x, 6});
        std::vector<ui::WParam> got;
        for (const auto& m : page.log) {
            if (m.id == ui::msg::HScroll) {
                // Every HScroll carries the bar's handle in lParam.
                EXPECT_EQ(m.lParam, ui::handleParam(bar.handle())) << p.name;
                got.push_back(m.wParam);
            }
            EXPECT_NE(m.id, ui::msg::VScroll) << p.name;
        }
        EXPECT_EQ(got, p.sent) << p.name;
    }
}

} // namespace
} // namespace lumetta::test
