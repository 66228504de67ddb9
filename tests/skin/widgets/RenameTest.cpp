// The inline editor on the headless display: how each key and the loss of the focus end an
// edit (exactly once), numeric clamping and key filtering, and the length limit.
#include "Recorder.h"
#include "UiHarness.h"

#include "platform/display/Key.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/CRename.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Rect;

// Sets up a page holding the editor and a second top window beside it. The second window spans x
// 450 to 550, outside the page's 20 to 420, so a click on it takes the focus away from the editor.
struct EditorFixture {
    UiHarness h;
    Recorder page{"page", 0x303030};
    Recorder other{"other", 0x808080};
    CRename editor;
    EditorFixture() {
        page.createTop(Rect::fromSize(20, 20, 400, 200));
        other.createTop(Rect::fromSize(450, 20, 100, 100));
        // The owner is set before Create, and done() reads the WM_EDIT_DONE reports from page.log,
        // so the page is where every end of an edit must be reported.
        editor.owner = &page;
        editor.Create(page, Rect::fromSize(40, 50, 160, 28));
        // "Profile 1" is nine characters, which is why BeginEdit is expected to select {0, 9} and
        // why Escape restores exactly this text.
        editor.SetText(u"Profile 1");
        h.pump();
        // Clearing after the pump drops the messages from creation, so done() sees only what the
        // test itself causes.
        page.log.clear();
    }
    // Returns the lParam of each WM_EDIT_DONE in the order received, checking that each carries
    // the editor's handle in wParam; the size of the result is how many times the edit was
    // reported as ended.
    std::vector<ui::LParam> done() const {
        std::vector<ui::LParam> out;
        for (const auto& m : page.log) {
            if (m.id == WM_EDIT_DONE) {
                EXPECT_EQ(m.wParam, ui::WParam(editor.handle().value()));
                out.push_back(m.lParam);
            }
        }
        return out;
    }
    // The editor's own text, not the field's, converted to UTF-8 so rows can compare it with plain
    // string literals.
    std::string text() const { return Utf16ToUtf8(editor.GetText()); }
};

TEST(Rename, EachWayOfEndingReportsExactlyOnce) {
    // result is the expected lParam (0 when the typed text is kept, -1 when it is cancelled) and
    // text is what the editor holds afterwards.
    struct Row {
        const char* name;
        std::function<void(EditorFixture&)> end;
        ui::LParam result;
        const char* text;
    };
    const Row rows[] = {
        {"enter", [](EditorFixture& f) { f.h.key(display::key::Return); }, 0, "Gaming"},
        {"escape", [](EditorFixture& f) { f.h.key(display::key::Escape); }, -1, "Profile 1"},
        {"focus lost",
         [](EditorFixture& f) {
             // A click inside the other window ends the edit by focus loss, which keeps the typed
             // text.
             f.h.click(f.other, {5, 5});
         },
         0, "Gaming"},
        {"enter, then focus lost",
         [](EditorFixture& f) {
             // Enter ends the edit first, so the click that follows finds no active edit and must
             // not add a second report.
             f.h.key(display::key::Return);
             f.h.click(f.other, {5, 5});
         },
         0, "Gaming"},
        {"ended twice",
         [](EditorFixture& f) {
             // The first call wins: cancelling gives -1 and restores "Profile 1", and the later
             // EndEdit(true) is ignored.
             f.editor.EndEdit(false);
             f.editor.EndEdit(true);
         },
         -1, "Profile 1"},
    };
    for (const Row& r : rows) {
        // A fresh fixture per row keeps one row's reports and focus out of the next.
        EditorFixture f;
        f.editor.BeginEdit(2, 2);
        ASSERT_TRUE(f.editor.Active()) << r.name;
        ASSERT_TRUE(f.editor.Field()->hasFocus()) << r.name;
        EXPECT_EQ(f.editor.Field()->selection(), (std::pair{0, 9})) << r.name;
        // Typing replaces the whole selection, leaving the field with "Gaming".
        f.h.type("Gaming");
        r.end(f);
        // Pumping lets a report queued by the focus change arrive before the reports are counted.
        f.h.pump();
        EXPECT_EQ(f.done(), std::vector<ui::LParam>{r.result}) << r.name;
        EXPECT_FALSE(f.editor.Active()) << r.name;
        // After the end the field is gone, so the pointer from Field() is only usable while
        // Active() is true.
        EXPECT_EQ(f.editor.Field(), nullptr) << r.name;
        EXPECT_EQ(f.text(), r.text) << r.name;
    }
}

// Destroying the editor mid-edit must produce no WM_EDIT_DONE at all.
TEST(Rename, ClosingTheEditorEndsAnEditSilently) {
    EditorFixture f;
    f.editor.BeginEdit(2, 2);
    f.editor.destroyWindow();
    f.h.pump();
    EXPECT_TRUE(f.done().empty());
}

TEST(Rename, NumericModeClampsWhenTheEditEnds) {
    struct Row {
        std::string typed;
        int min, max;
        std::string result;
    };
    // Clamping happens only when the edit ends: 300 drops to 255, 3 rises to the minimum 10, an
    // eleven-digit value goes to the maximum, an empty field stays empty, and "042" lies in range
    // and keeps its leading zero.
    const Row rows[] = {
        {"300", 0, 255, "255"}, {"255", 0, 255, "255"},         {"", 0, 255, ""},
        {"3", 10, 255, "10"},   {"99999999999", 0, 255, "255"}, {"042", 0, 255, "042"},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.editor.numeric = true;
        f.editor.minValue = r.min;
        f.editor.maxValue = r.max;
        f.editor.SetText(u"7");
        f.editor.BeginEdit(1, 1);
        // Numeric mode without the key filter turns the field into digits-only input.
        EXPECT_TRUE(f.editor.Field()->digitsOnly());
        // The selection is cleared explicitly so the typed string becomes the whole value.
        f.editor.Field()->selectAll();
        f.editor.Field()->replaceSelection("");
        f.h.type(r.typed);
        f.h.key(display::key::Return);
        EXPECT_EQ(f.text(), r.result) << r.typed;
        // Whether the value was clamped or not, Enter reports 0.
        EXPECT_EQ(f.done(), std::vector<ui::LParam>{0}) << r.typed;
    }
}

TEST(Rename, FilteredKeysAndTheLengthLimit) {
    struct Row {
        bool filter;
        int maxLength;
        std::string typed;
        std::string result;
    };
    const Row rows[] = {
        {true, 0, "-1a2-.3.4", "-12.34"}, // a second minus and a second point are refused
        {true, 0, "7-", "7"},             // a minus only at the start
        {false, 4, "abcdef", "abcd"},
        {false, 0, "abcdef", "abcdef"},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.editor.numeric = r.filter;
        f.editor.filterKeys = r.filter;
        f.editor.minValue = -1000;
        f.editor.maxLength = r.maxLength;
        f.editor.BeginEdit(1, 1);
        // With the key filter the field is not digits-only, since the filter decides which
        // characters pass; without numeric mode it is not digits-only either.
        EXPECT_FALSE(f.editor.Field()->digitsOnly());
        f.h.type(r.typed); // replaces the selected text
        EXPECT_EQ(f.editor.Field()->text(), r.result) << r.typed;
        // The editor's text follows the field on every change, before any end of the edit.
        EXPECT_EQ(f.text(), r.result) << "each change copied into the editor's text";
        // Each row is ended with Escape before its fixture is destroyed.
        f.h.key(display::key::Escape);
    }
}

TEST(Rename, APasteIsFilteredAsTypingIsAndEndsLikeIt) {
    struct Row {
        const char* name;
        bool numeric, filter;
        int maxLength;
        std::string clipboard;
        std::string result; // after Enter
    };
    const Row rows[] = {
        {"name", false, false, 16, "Wohnzimmer\nKeller", "Wohnzimmer"},
        {"name at the limit", false, false, 16, "Arbeitszimmer oben", "Arbeitszimmer ob"},
        {"value above the range", true, false, 3, "300", "255"},
        {"value with letters", true, false, 3, "x2y5\t", "25"},
        {"filtered keys", true, true, 0, "-1a2-.3.4", "-12.34"},
    };
    for (const Row& r : rows) {
        EditorFixture f;
        f.editor.numeric = r.numeric;
        f.editor.filterKeys = r.filter;
        // The range matters only to the numeric rows.
        f.editor.maxValue = 255;
        f.editor.minValue = -1000;
        f.editor.maxLength = r.maxLength;
        f.editor.BeginEdit(1, 1);
        f.h.display().setClipboardText(r.clipboard);
        // Ctrl+V replaces the text that BeginEdit selected, so the field holds only the pasted
        // part.
        f.h.key('V', display::modifier::Control); // replaces the selected text
        f.h.key(display::key::Return);
        EXPECT_EQ(f.text(), r.result) << r.name;
        EXPECT_EQ(f.done(), std::vector<ui::LParam>{0}) << r.name;
    }
}

} // namespace
} // namespace lumetta::test
