// Running file dialogs on the headless display: scripted answers, the built-in dialog driven
// like a user would, and an outside chooser (a stand-in zenity) with the checks made after it.
#include "platform/filedialogs/FileDialog.h"
#include "FakeChooser.h"
#include "UiHarness.h"
#include "platform/display/Key.h"
#include "platform/filedialogs/BuiltInFileDialog.h"
#include "platform/filedialogs/FileDialogScript.h"
#include "platform/ui/EditField.h"
#include "platform/ui/MessageBox.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace lumetta::filedialogs {
namespace {

namespace fs = std::filesystem;
using display::key::Escape;
using display::key::Return;

// A folder of the test's own, removed afterwards, that makes small files in it.
class TempFolder : public testing::TempFolder {
public:
    TempFolder() : testing::TempFolder("lumetta-dialog") {}
    fs::path touch(const std::string& name) const {
        std::ofstream(path() / name) << "x";
        return path() / name;
    }
};

// Builds a Save request whose proposed name has no extension, so a chosen "Desk" comes back as
// "Desk.Prf" through the default extension. The trailing "|" ends the Windows-style filter string
// after one filter.
FileDialogRequest exportIn(const fs::path& folder) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Export";
    r.folder = folder;
    r.proposedName = "Profile 1";
    r.defaultExtension = ".Prf";
    r.filters = parseFilterString("Profile File(*.Prf)|*.Prf|");
    return r;
}

// Keeps exportIn's folder, extension and filters, and changes only the kind, the title and the
// proposed name, which becomes the wildcard "*.Prf". The title matters because onWindow finds the
// dialog by it.
FileDialogRequest importFrom(const fs::path& folder) {
    FileDialogRequest r = exportIn(folder);
    r.kind = FileDialogRequest::Kind::Open;
    r.title = "Import";
    r.proposedName = "*.Prf";
    return r;
}

class FileDialogTest : public ::testing::Test {
protected:
    // Drops queued answers and recorded requests left by any earlier test. It then makes the
    // visible owner that every runFileDialog call is given, and pumps the harness once before the
    // test body runs.
    void SetUp() override {
        FileDialogScript::clear();
        owner_.create(ui::CreateParams{
            .rect = gfx::Rect::fromSize(50, 50, 400, 300), .title = "Owner", .visible = true});
        h_.pump();
    }
    // Clearing again keeps answers that a test queued but never used, for example after a failure,
    // out of the next test.
    void TearDown() override { FileDialogScript::clear(); }

    // Runs action on the top window with this title once it shows (the dialogs appear from
    // inside the loop that runs them, sometimes after another program answered).
    void onWindow(const std::string& title, std::function<void(ui::Window&)> action) {
        // The callback polls. If the window is not there yet, or not visible, it waits 5 ms and
        // queues itself again, so it keeps going until such a window exists. title and action are
        // captured by copy because the callback runs long after onWindow has returned.
        h_.display().whenIdle([this, title, action] {
            ui::Window* w = h_.desktop().findWindow(title);
            if (w == nullptr || !w->isVisible()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                onWindow(title, action);
                return;
            }
            action(*w);
        });
    }
    // Types into whatever holds the keyboard focus once the window shows, not into a chosen
    // widget. key below works the same way.
    void type(const std::string& title, const std::string& text) {
        onWindow(title, [this, text](ui::Window&) { h_.display().typeText(text); });
    }
    void key(const std::string& title, int k) {
        onWindow(title, [this, k](ui::Window&) { h_.display().keyPress(k); });
    }

    test::UiHarness h_;
    ui::Window owner_;
};

// Scripted answers are used up one per call, in the order they were pushed. A queued nullopt means
// cancelled. A path without an extension gets the default one, while "Old.txt" keeps its own.
TEST_F(FileDialogTest, HeadlessDialogsTakeScriptedAnswers) {
    TempFolder tmp;
    FileDialogScript::push(tmp.path() / "Desk");
    FileDialogScript::push(std::nullopt);
    FileDialogScript::push(tmp.path() / "Old.txt");
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_), tmp.path() / "Desk.Prf");
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_), std::nullopt);
    EXPECT_EQ(runFileDialog(importFrom(tmp.path()), &owner_), tmp.path() / "Old.txt");
    // Nothing queued: cancelled.
    EXPECT_EQ(runFileDialog(importFrom(tmp.path()), &owner_), std::nullopt);
    // Every call is recorded, including the cancelled one and the one that found nothing queued,
    // so four requests in all. Each request is compared whole with ==.
    std::vector<FileDialogRequest> asked = FileDialogScript::requests();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], exportIn(tmp.path()));
    EXPECT_EQ(asked[2], importFrom(tmp.path()));
}

TEST_F(FileDialogTest, WholeProgramsAreScriptedThroughTheEnvironment) {
    // Answers are separated by newlines, an empty line cancels, and a call past the last line
    // cancels too. /data need not exist because no dialog is shown.
    setenv("LUMETTA_FILE_DIALOG_ANSWERS", "/data/a\n\n/data/b.Prf", 1);
    FileDialogScript::clear();
    EXPECT_EQ(runFileDialog(exportIn("/data"), &owner_), fs::path("/data/a.Prf"));
    EXPECT_EQ(runFileDialog(exportIn("/data"), &owner_), std::nullopt);
    EXPECT_EQ(runFileDialog(exportIn("/data"), &owner_), fs::path("/data/b.Prf"));
    EXPECT_EQ(runFileDialog(exportIn("/data"), &owner_), std::nullopt);
    // The EXPECTs above do not abort the test, so the variable is always removed before the next
    // test.
    unsetenv("LUMETTA_FILE_DIALOG_ANSWERS");
}

// The onWindow callbacks are queued before runFileDialog. That call blocks in its own loop, and
// they run from inside it in queue order: first the capture, then the typing, then Return.
TEST_F(FileDialogTest, BuiltInDialogOffersTheNameAndAddsTheExtension) {
    TempFolder tmp;
    std::string field;
    std::pair<int, int> selection;
    bool ownerDisabled = false;
    bool typing = false;
    // The state is captured inside the callback because the dialog has gone by the time
    // runFileDialog returns.
    onWindow("Export", [&](ui::Window& w) {
        auto* dialog = dynamic_cast<BuiltInFileDialog*>(&w);
        ASSERT_NE(dialog, nullptr);
        field = dialog->field()->text();
        selection = dialog->field()->selection();
        ownerDisabled = !owner_.isEnabled();
        typing = h_.display().textInputActive();
    });
    // Typing replaces the selected name.
    type("Export", "Desk");
    key("Export", Return);
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_, Chooser::BuiltIn),
              tmp.path() / "Desk.Prf");
    // Worked example: with tmp at /tmp/x the field holds "/tmp/x/Profile 1" and the selection is
    // [7, 16), because "Profile 1" is 9 characters long. Typing "Desk" replaces only that part.
    std::string folder = tmp.path().string() + "/";
    EXPECT_EQ(field, folder + "Profile 1");
    int start = int(folder.size());
    EXPECT_EQ(selection, (std::pair{start, start + 9}));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(typing) << "the field has no focus";
    // The owner, disabled while the dialog ran, is enabled again once it ends.
    EXPECT_TRUE(owner_.isEnabled());
}

TEST_F(FileDialogTest, BuiltInDialogListsFoldersAndItsFilesToChooseFrom) {
    TempFolder tmp;
    // "A.prf" still matches "*.Prf" because case is ignored. "notes.txt" fails the filter, and
    // ".hidden.Prf" and ".cache" are hidden, so rows come out as 0 Sub, 1 A.prf, 2 b.Prf.
    for (const char* name : {"b.Prf", "A.prf", "notes.txt", ".hidden.Prf"}) {
        tmp.touch(name);
    }
    fs::create_directory(tmp.path() / "Sub");
    fs::create_directory(tmp.path() / ".cache");
    std::ofstream(tmp.path() / "Sub" / "inner.Prf") << "x";
    using Entries = std::vector<FolderEntry>;
    Entries shown, inside, back;
    fs::path insideFolder;
    std::string insideField, picked;
    onWindow("Import", [&](ui::Window& w) {
        auto* dialog = dynamic_cast<BuiltInFileDialog*>(&w);
        ASSERT_NE(dialog, nullptr);
        FileList& list = *dialog->list();
        shown = list.entries();
        // The point is 4 px inside the row's top-left corner, so the click falls within that row.
        const auto middle = [&](int row) {
            const gfx::Rect r = list.rowRect(row);
            return gfx::Point{r.left + 4, r.top + 4};
        };
        // After the double-click the field holds the new folder with a trailing "/", ready for a
        // name.
        h_.doubleClick(list, middle(0)); // into "Sub"
        inside = list.entries();
        insideFolder = dialog->folder();
        insideField = dialog->field()->text();
        // The Up item is clicked at (5, 5) of its own area, which brings the list back to the top
        // folder.
        h_.click(*dialog->item(BuiltInFileDialog::kUpId), {5, 5}); // the parent, one click away
        back = list.entries();
        // A single click puts the file's full path in the field, and Return then opens it.
        h_.click(list, middle(2)); // "b.Prf"
        picked = dialog->field()->text();
        h_.display().keyPress(Return);
    });
    EXPECT_EQ(runFileDialog(importFrom(tmp.path()), &owner_, Chooser::BuiltIn),
              tmp.path() / "b.Prf");
    const Entries top{{"Sub", true}, {"A.prf", false}, {"b.Prf", false}};
    EXPECT_EQ(shown, top) << "folders first, then the files of its types, hidden ones left out";
    EXPECT_EQ(inside, (Entries{{"inner.Prf", false}}));
    EXPECT_EQ(insideFolder, tmp.path() / "Sub");
    EXPECT_EQ(insideField, (tmp.path() / "Sub").string() + "/");
    EXPECT_EQ(back, top);
    EXPECT_EQ(picked, (tmp.path() / "b.Prf").string());
}

TEST_F(FileDialogTest, BuiltInDialogChecksWhatWasTyped) {
    TempFolder tmp;
    tmp.touch("Desk.Prf");
    fs::create_directory(tmp.path() / "sub");
    // Each row types a name, presses Enter, and perhaps answers one window, after which it checks
    // the path returned. For "Desk" in a Save the dialog adds the extension, finds that Desk.Prf
    // exists and asks. Escape means no, after which the dialog itself must be cancelled.
    struct Row {
        const char* what;
        bool save;
        std::string typed; // replaces the whole field
        // After Enter: the window that must show and the key that answers it, if any.
        const char* shows;
        int answer;
        std::optional<fs::path> expected;
    } rows[] = {
        {"relative name", true, "Other", nullptr, 0, tmp.path() / "Other.Prf"},
        {"replace: yes", true, "Desk", "Export", Return, tmp.path() / "Desk.Prf"},
        {"replace: no, then cancel", true, "Desk", "Export", Escape, std::nullopt},
        {"missing folder", true, "nowhere/x", "Export", Return, std::nullopt},
        {"a folder", true, "sub", "Export", Return, std::nullopt},
        {"open an existing file", false, "Desk", nullptr, 0, tmp.path() / "Desk.Prf"},
        {"open a missing file", false, "Gone", "Import", Return, std::nullopt},
    };
    for (const Row& r : rows) {
        FileDialogRequest request = r.save ? exportIn(tmp.path()) : importFrom(tmp.path());
        const std::string title = request.title;
        bool sawQuestion = false;
        onWindow(title, [&](ui::Window& w) {
            auto* dialog = dynamic_cast<BuiltInFileDialog*>(&w);
            ASSERT_NE(dialog, nullptr) << r.what;
            // setText replaces the whole field, so the initial selection plays no part here.
            dialog->field()->setText(r.typed);
        });
        // Return is queued after the setText callback, so it acts on the text just set.
        key(title, Return);
        if (r.shows != nullptr) {
            // The question or message, above the dialog, takes the answer; then the dialog is
            // left with Escape unless it has ended.
            onWindow(r.shows, [&, r](ui::Window& w) {
                // For the Save rows the question has the same title as the dialog. findWindow
                // returns the top one, and this cast tells the two apart: if the dialog itself
                // were found, sawQuestion would stay false.
                sawQuestion = dynamic_cast<BuiltInFileDialog*>(&w) == nullptr;
                h_.display().keyPress(r.answer);
                // A row without a path leaves the dialog open after the answer, so Escape ends it
                // as cancelled.
                if (!r.expected) {
                    onWindow(title, [&](ui::Window&) { h_.display().keyPress(Escape); });
                }
            });
        }
        EXPECT_EQ(runFileDialog(request, &owner_, Chooser::BuiltIn), r.expected) << r.what;
        EXPECT_EQ(sawQuestion, r.shows != nullptr) << r.what;
        // No queued step may be left over; one would otherwise act on the next row's dialog.
        EXPECT_EQ(h_.display().pendingSteps(), 0u) << r.what;
    }
}

TEST_F(FileDialogTest, OutsideChooserAnswersAreCheckedAfterwards) {
    TempFolder tmp;
    test::FakeChooser zenity("zenity");
    // The user typed "Desk"; with the extension that names a file that exists, which zenity
    // never asked about: asked here, and "No" goes back to choosing.
    tmp.touch("Desk.Prf");
    // zenity returns ".../Desk". The extension turns that into Desk.Prf, which exists, so the
    // program asks in its own window titled "Export" rather than in the built-in dialog.
    zenity.answer(tmp.path().string() + "/Desk\n", 0);
    onWindow("Export", [&](ui::Window& w) {
        EXPECT_EQ(dynamic_cast<BuiltInFileDialog*>(&w), nullptr);
        // The answer for the second run is queued before Escape declines the question, so that run
        // gets it.
        zenity.answer("", 1); // the second time round the user cancels
        h_.display().keyPress(Escape);
    });
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_, Chooser::Zenity), std::nullopt);
    // arguments() holds the latest run's arguments, which propose the full Desk.Prf name.
    std::vector<std::string> second = zenity.arguments();
    EXPECT_NE(
        std::find(second.begin(), second.end(), "--filename=" + (tmp.path() / "Desk.Prf").string()),
        second.end());

    // A name zenity asked about is taken as it is.
    zenity.answer((tmp.path() / "Desk.Prf").string() + "\n", 0);
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_, Chooser::Zenity),
              tmp.path() / "Desk.Prf");
    // The single onWindow step was used up in the first call, and the second call showed no window
    // that anything waited for.
    EXPECT_EQ(h_.display().pendingSteps(), 0u);
}

TEST_F(FileDialogTest, ABrokenChooserGivesWayToTheBuiltInDialog) {
    TempFolder tmp;
    test::FakeChooser zenity("zenity");
    // Exit status 255 counts as a broken chooser, so the built-in dialog opens instead and its
    // answer is returned.
    zenity.answer("", 255);
    onWindow("Export", [&](ui::Window& w) {
        auto* dialog = dynamic_cast<BuiltInFileDialog*>(&w);
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText("Fallback");
        h_.display().keyPress(Return);
    });
    EXPECT_EQ(runFileDialog(exportIn(tmp.path()), &owner_, Chooser::Zenity),
              tmp.path() / "Fallback.Prf");
}

} // namespace
} // namespace lumetta::filedialogs
