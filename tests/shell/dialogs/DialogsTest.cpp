// The message window, the firmware window and the about page on the headless display, over a
// small skin written for each test and the simulated keyboard answering in process.
#include "InProcessKeyboard.h"
#include "UiHarness.h"

#include "platform/display/Key.h"
#include "platform/ui/Messages.h"
#include "shell/dialogs/CAboutDlg.h"
#include "shell/dialogs/CInfoDlg.h"
#include "shell/dialogs/CWarnDlg.h"
#include "shell/dialogs/FirmwareHandOff.h"
#include "shell/dialogs/FirmwareVersionText.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/MessageWindowFlag.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/VersionBlock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using test::UiHarness;

constexpr const char* SIZE = "1366x768";

gfx::Surface solid(int w, int h, gfx::Pixel pixel) {
    gfx::Surface s(w, h);
    s.fill(pixel);
    return s;
}

// A program folder with just enough skin for the dialogs: pictures for each section, button
// rectangles, texts and a program version.
class SkinFolder {
public:
    SkinFolder()
        : root_(fs::temp_directory_path() / ("lumetta-dialogs-" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "Skins" / "PopDlg");
        fs::create_directories(root_ / "Skins" / SIZE);
        std::string skins = "<root><INFO><SW_VERSION>V3.4</SW_VERSION></INFO>";
        for (const char* section : {"WarnDlg", "WarnDlg2", "InfoDlg", "NO_KEYBOARD", "ABOUT"}) {
            const std::string name = section;
            const fs::path folder =
                root_ / "Skins" / (name == "NO_KEYBOARD" || name == "ABOUT" ? SIZE : "PopDlg");
            solid(300, 200, 0xFF303030).savePng(folder / (name + ".png"));
            solid(300, 200, 0xFF30A030).savePng(folder / (name + "_over.png"));
            skins += "<" + name + "><NORMAL>" + name + ".png</NORMAL><OVER>" + name +
                     "_over.png</OVER><DOWN>" + name + "_over.png</DOWN></" + name + ">";
        }
        write("Skins.xml", skins + "</root>");
        write("Strings.xml",
              "<root><NO_SAVE><STR_TITLE>Unsaved</STR_TITLE><STR_WARN>Discard?</STR_WARN></NO_SAVE>"
              "<InfoDlg><STR_VER_SW>Program </STR_VER_SW><STR_VER_FW>Keyboard </STR_VER_FW>"
              "<STR_VER_UPDATE>Package </STR_VER_UPDATE></InfoDlg>"
              "<ABOUT><BUTTON_MORE_INFO>https://example.org/more</BUTTON_MORE_INFO></ABOUT>"
              "</root>");
        const std::string buttons = "<BUTTON_OK>B,10,150,60,30,,0</BUTTON_OK>"
                                    "<BUTTON_CANCEL>B,100,150,60,30,,0</BUTTON_CANCEL>"
                                    "<BUTTON_CLOSE>B,270,5,20,20,,0</BUTTON_CLOSE>";
        write("Skins/" + std::string(SIZE) + "/Buttons.xml",
              "<root><WarnDlg>" + buttons + "</WarnDlg><WarnDlg2>" + buttons +
                  "</WarnDlg2><NO_SAVE><STR_TITLE>T,0,0,300,40,,0</STR_TITLE>"
                  "<STR_WARN>T,0,50,300,80,,0</STR_WARN></NO_SAVE>"
                  "<InfoDlg><STR_VER_SW>B,10,40,280,20,,0</STR_VER_SW>"
                  "<STR_VER_FW>B,10,65,280,20,,0</STR_VER_FW>"
                  "<STR_VER_UPDATE>B,10,90,280,20,,0</STR_VER_UPDATE>"
                  "<BUTTON_UPDATE>B,100,150,60,30,,0</BUTTON_UPDATE>"
                  "<BUTTON_OK>B,10,150,60,30,,0</BUTTON_OK>"
                  "<BUTTON_CLOSE>B,270,5,20,20,,0</BUTTON_CLOSE></InfoDlg>"
                  "<ABOUT><BUTTON_FW_VER>B,10,10,200,20,,0</BUTTON_FW_VER>"
                  "<BUTTON_SW_VER>B,10,40,200,20,,0</BUTTON_SW_VER>"
                  "<BUTTON_MORE_INFO>B,10,70,200,20,,0</BUTTON_MORE_INFO></ABOUT></root>");
        SkinStore::Process().Load(root_, SIZE);
    }
    ~SkinFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }

    // An updater beside the program whose package holds one image for the keyboard.
    void writeUpdater(const kbsim::KeyboardState& keyboard, std::uint8_t major, std::uint8_t minor,
                      std::uint32_t build) {
        FirmwarePackage package;
        PackageHeader& h = package.header;
        std::copy(keyboard.modelId.begin(), keyboard.modelId.end(), h.ModelId.begin());
        h.BootVendorId = h.AppVendorId = 0x04D9;
        h.BootProductId = 0x1203;
        h.AppProductId = 0x0203;
        h.BlockSize = 56;
        setFieldText(h.VersionText, u"V9.99");
        package.firmware[0] = std::vector<std::uint8_t>(512, 0x5A);
        package.version[0] = buildVersionBlock(u"V9.99", major, minor, build);
        h.Images[0].LayoutId = keyboard.layoutId;
        h.Images[0].VersionMajor = major;
        h.Images[0].VersionMinor = minor;
        h.Images[0].VersionBuild = build;
        setFieldText(h.Images[0].Name, u"Layout");
        std::vector<std::uint8_t> file(4096, 0x11);
        const std::vector<std::uint8_t> bytes = buildPackageBytes(package);
        file.insert(file.end(), bytes.begin(), bytes.end());
        fs::create_directories(root_ / "Reflasher");
        std::ofstream(updaterPathIn(root_), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

private:
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    fs::path root_;
};

gfx::Point middle(const ui::Window& w) {
    return {w.size().width / 2, w.size().height / 2};
}

TEST(WarnDlg, EndCodesOfItsButtonsAndOfACloseRequest) {
    UiHarness h;
    SkinFolder skin;
    const struct {
        const char* name;
        std::function<void(UiHarness&, CWarnDlg&)> act;
        int expected;
    } rows[] = {
        {"ok", [](UiHarness& h, CWarnDlg& d) { h.click(d.okButton, middle(d.okButton)); }, 1},
        {"cancel",
         [](UiHarness& h, CWarnDlg& d) { h.click(d.cancelButton, middle(d.cancelButton)); }, 2},
        {"close", [](UiHarness& h, CWarnDlg& d) { h.click(d.closeButton, middle(d.closeButton)); },
         2},
        {"close request from the main window",
         [](UiHarness&, CWarnDlg& d) { d.post(ui::msg::Close); }, 2},
        // The keys answer whichever button has the focus; a key that answers nothing leaves the
        // question to be destroyed, which ends it with -1.
        {"enter with the focus on cancel",
         [](UiHarness& h, CWarnDlg& d) {
             d.cancelButton.setFocus();
             h.key(display::key::Return);
             d.destroyWindow();
         },
         1},
        {"escape with the focus on ok",
         [](UiHarness& h, CWarnDlg& d) {
             d.okButton.setFocus();
             h.key(display::key::Escape);
             d.destroyWindow();
         },
         2},
        // Where cancel is a choice of its own (read the keyboard over kept changes), Escape
        // must not make it.
        {"escape where cancel is a choice",
         [](UiHarness& h, CWarnDlg& d) {
             d.escapeDeclines = false;
             h.key(display::key::Escape);
             d.destroyWindow();
         },
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CWarnDlg dialog;
        dialog.setSections(u"WarnDlg");
        dialog.setMessageKey(u"NO_SAVE");
        bool flagDuring = false;
        std::string title, role;
        h.display().whenIdle([&] {
            flagDuring = MessageWindowFlag::IsSet();
            title = h.display().window(dialog.nativeWindow())->title;
            role = h.display().window(dialog.nativeWindow())->role;
            row.act(h, dialog);
        });
        EXPECT_EQ(dialog.runModal(), row.expected);
        EXPECT_TRUE(flagDuring);
        EXPECT_EQ(title, "Lumetta \u2013 Question");
        EXPECT_EQ(role, WARN_DLG_ROLE);
    }
    EXPECT_FALSE(MessageWindowFlag::IsSet());
}

TEST(WarnDlg, TheButtonSectionFollowsTheSkinSectionUnlessGiven) {
    const struct {
        std::u16string skin, buttons, expected;
    } rows[] = {{u"WarnDlg2", u"", u"WarnDlg2"}, {u"NO_KEYBOARD", u"WarnDlg", u"WarnDlg"}};
    for (const auto& row : rows) {
        CWarnDlg dialog;
        dialog.setSections(row.skin, row.buttons);
        EXPECT_EQ(dialog.section, row.skin);
        EXPECT_EQ(dialog.buttonSection(), row.expected);
    }
}

TEST(WarnDlg, TheFlagStaysSetWhileAnyMessageWindowLives) {
    auto first = std::make_unique<CWarnDlg>();
    {
        CWarnDlg second;
        EXPECT_TRUE(MessageWindowFlag::IsSet());
    }
    EXPECT_TRUE(MessageWindowFlag::IsSet()) << "the first window is still up";
    first.reset();
    EXPECT_FALSE(MessageWindowFlag::IsSet());
}

TEST(WarnDlg, TheMessageIsDrawnOnItsPicture) {
    UiHarness h;
    SkinFolder skin;
    const auto textPixels = [&](std::u16string key) {
        CWarnDlg dialog;
        dialog.setMessageKey(std::move(key));
        int count = 0;
        h.display().whenIdle([&] {
            const gfx::Surface shot = h.snapshot(dialog);
            for (int y = 50; y < 130; ++y) {
                for (int x = 0; x < 300; ++x) {
                    count += shot.pixel(x, y) != 0xFF303030;
                }
            }
            dialog.endDialog(2);
        });
        dialog.runModal();
        return count;
    };
    EXPECT_GT(textPixels(u"NO_SAVE"), 20);
    EXPECT_EQ(textPixels(u"NO_SUCH_KEY"), 0) << "a key without entries draws nothing";
}

TEST(AboutDlg, ShowsTheKeyboardsVersionAfterReadingIt) {
    UiHarness h;
    SkinFolder skin;
    ui::Window parent;
    ui::CreateParams params;
    params.rect = gfx::Rect::fromSize(0, 0, 400, 300);
    params.visible = true;
    parent.create(params);
    testing::InProcessKeyboard keyboard;
    FirmwareRecordBlock record{};
    ASSERT_EQ(keyboard.ReadFirmwareRecord(0, record), 0);
    const std::u16string expected = firmwareVersionText(record);
    ASSERT_FALSE(expected.empty());

    CAboutDlg about;
    about.skinFolder = SIZE;
    int slept = 0;
    about.sleep = [&](std::chrono::milliseconds) { ++slept; };
    ASSERT_TRUE(about.CreateAsChild(ui::templates::EmptyChild, &parent));
    EXPECT_EQ(about.softwareButton.GetText(), u"V3.4");
    EXPECT_TRUE(about.firmwareButton.GetText().empty());

    EXPECT_TRUE(about.readFirmwareVersion(keyboard));
    EXPECT_EQ(about.firmwareButton.GetText(), expected);
    EXPECT_EQ(slept, 0);

    // A keyboard that stops answering leaves the text as it was, after every try.
    keyboard.connected = false;
    EXPECT_FALSE(about.readFirmwareVersion(keyboard));
    EXPECT_EQ(about.firmwareButton.GetText(), expected);
    EXPECT_EQ(slept, 15);

    about.show();
    h.pump();
    std::vector<std::string> opened;
    about.openAddress = [&](std::string_view address) {
        opened.emplace_back(address);
        return true;
    };
    h.click(about.moreInfoButton, middle(about.moreInfoButton));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/more"});
}

TEST(InfoDlg, ChecksThePackagedFirmwareAgainstTheKeyboards) {
    UiHarness h;
    SkinFolder skin;
    // The simulated keyboard runs 1.2 build 5.
    const struct {
        const char* name;
        int updater; // 0 none, 1 with a package, 2 damaged
        bool answers;
        std::uint8_t major, minor;
        std::uint32_t build;
        int expected;
        bool updateEnabled, okEnabled;
        std::size_t loaderMessages;
    } rows[] = {
        {"newer build", true, true, 1, 2, 6, CInfoDlg::UPDATE_DUE, true, false, 0},
        {"same build", true, true, 1, 2, 5, CInfoDlg::NO_UPDATE, true, true, 0},
        {"older", true, true, 1, 1, 9, CInfoDlg::NO_UPDATE, true, true, 0},
        {"no updater", false, true, 1, 2, 6, CInfoDlg::NO_IMAGE, false, true, 1},
        {"keyboard silent", true, false, 1, 2, 6, CInfoDlg::NO_IMAGE, false, true, 0},
        {"damaged updater", 2, true, 1, 2, 6, CInfoDlg::NO_IMAGE, false, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing::InProcessKeyboard keyboard;
        keyboard.connected = row.answers;
        fs::remove_all(skin.root() / "Reflasher");
        if (row.updater == 1) {
            skin.writeUpdater(keyboard.state, row.major, row.minor, row.build);
        } else if (row.updater == 2) {
            // A program file without a package: the loader finds no firmware information.
            fs::create_directories(skin.root() / "Reflasher");
            std::ofstream(updaterPathIn(skin.root()), std::ios::binary)
                << std::string(9000, '\x5A');
        }
        RecordingMessageSink messages;
        CInfoDlg info(keyboard, skin.root());
        info.messages = &messages;
        info.sleep = [](std::chrono::milliseconds) {};
        int shownResult = 0;
        bool updateEnabled = false, okEnabled = false;
        std::u16string packageLine;
        h.display().whenIdle([&] {
            shownResult = info.checkResult;
            updateEnabled = info.updateButton.isEnabled();
            okEnabled = info.okButton.isEnabled();
            packageLine = info.packageLine.GetText();
            h.click(info.closeButton, middle(info.closeButton));
        });
        const int end = info.runModal();
        EXPECT_EQ(shownResult, row.expected);
        EXPECT_EQ(updateEnabled, row.updateEnabled);
        EXPECT_EQ(okEnabled, row.okEnabled);
        EXPECT_EQ(end, row.expected == CInfoDlg::UPDATE_DUE ? CInfoDlg::END_UPDATE_DECLINED
                                                            : CInfoDlg::END_NOTHING_TO_DO);
        EXPECT_EQ(messages.messages.size(), row.loaderMessages);
        EXPECT_EQ(packageLine, row.updater == 1 ? u"Package V9.99" : u"Package ");
    }
}

TEST(InfoDlg, TheUpdateIsChosenOnlyWhenConfirmed) {
    UiHarness h;
    SkinFolder skin;
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "declined");
        testing::InProcessKeyboard keyboard;
        skin.writeUpdater(keyboard.state, 1, 3, 0);
        CInfoDlg info(keyboard, skin.root());
        info.sleep = [](std::chrono::milliseconds) {};
        int asked = 0;
        info.confirmUpdate = [&](CInfoDlg&) {
            ++asked;
            return confirmed;
        };
        h.display().whenIdle([&] {
            h.click(info.updateButton, middle(info.updateButton));
            if (!confirmed) {
                // A declined update leaves the window open.
                h.display().whenIdle([&] { info.endDialog(99); });
            }
        });
        EXPECT_EQ(info.runModal(), confirmed ? CInfoDlg::END_UPDATE_CHOSEN : 99);
        EXPECT_EQ(asked, 1);
    }
}

TEST(FirmwareHandOff, TheUpdaterGetsTrueAndThePathBackToTheConfigurator) {
    fs::path program;
    std::vector<std::string> arguments;
    fs::path folder;
    EXPECT_TRUE(
        startUpdater("/opt/lumetta/Reflasher/Reflasher", "/opt/lumetta/Lumetta",
                     [&](const fs::path& p, const std::vector<std::string>& a, const fs::path& f) {
                         program = p;
                         arguments = a;
                         folder = f;
                         return true;
                     }));
    EXPECT_EQ(program, fs::path("/opt/lumetta/Reflasher/Reflasher"));
    EXPECT_EQ(arguments, (std::vector<std::string>{"true", "../Lumetta"}));
    EXPECT_EQ(folder, fs::path("/opt/lumetta/Reflasher"));
    EXPECT_EQ(updaterPathIn("/x"), fs::path("/x/Reflasher/Reflasher"));
}

TEST(FirmwareVersionText, StopsAtAZeroOrAnErasedCharacter) {
    const auto record = [](std::vector<std::uint8_t> text, std::uint8_t fill) {
        FirmwareRecordBlock r;
        r.fill(fill);
        r[0] = 0xFF; // the length field is not trusted
        std::copy(text.begin(), text.end(), r.begin() + 4);
        return r;
    };
    const struct {
        const char* name;
        FirmwareRecordBlock record;
        std::u16string expected;
    } rows[] = {
        {"terminated", record({'V', 0, '1', 0, 0, 0}, 0x41), u"V1"},
        {"erased", record({}, 0xFF), u""},
        {"erased after the text", record({'V', 0, '2', 0}, 0xFF), u"V2"},
        {"no terminator", record({}, 0x41), std::u16string(28, u'\x4141')},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(firmwareVersionText(row.record), row.expected) << row.name;
    }
}

} // namespace
} // namespace lumetta
