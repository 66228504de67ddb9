/*
 * Exercises the profile store's load and save against real temporary folders. A store is reset to
 * defaults, optionally edited so every stored field differs, then saved as config.ini plus one
 * UTF-16LE file per profile and read back. Helpers decode saved files into text lines to check
 * their layout, and whole byte images are compared to prove round trips and repeatable saves.
 * Later tests plant damaged, linked, oversized, unwritable and pipe files and check that each
 * failure is reported with its path and error code, and that loading never blocks.
 */
#include "profiles/ProfileFiles.h"

#include "lighting/model/LayerDefaults.h"
#include "platform/os/UniqueFd.h"
#include "platform/os/Utf16.h"
#include "profiles/IniFile.h"

#include "TestFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Zeroes every byte before the reset, so two fresh stores start from identical bytes whatever the
// reset itself leaves alone.
std::unique_ptr<ProfileStore> freshStore() {
    auto store = std::make_unique<ProfileStore>();
    std::memset(store.get(), 0, sizeof *store);
    resetProfileStore(*store, true);
    return store;
}

// Follows the order of a start-up: defaults, a load from base, then a second reset with false;
// test SavedFileHasTheKnownLayout uses this as a first start.
std::unique_ptr<ProfileStore> loaded(const fs::path& base) {
    auto store = freshStore();
    loadProfileStore(base, *store);
    resetProfileStore(*store, false);
    return store;
}

// Clears the whole field first so the copied text ends in zero units; callers pass texts far
// shorter than the field.
void setName(char16_t (&field)[PROFILE_NAME_UNITS], std::u16string_view text) {
    std::memset(field, 0, sizeof field);
    std::copy(text.begin(), text.end(), field);
}

// A store that differs from the defaults in every stored field.
std::unique_ptr<ProfileStore> editedStore(std::uint8_t seed) {
    auto store = freshStore();
    store->currentProfile = 3;
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        ProfileRecord& record = store->profiles[i];
        // The letter depends on both index and seed, so for seed 1 profile 2 is named "Profil é D"
        // ('A' + 2 + 1).
        setName(record.name, u"Profil \u00E9 " + std::u16string(1, char16_t(u'A' + i + seed)));
        record.activeEffect = EffectCode::RIPPLE;
        record.shownEffect = EffectCode::RIPPLE;
        // Both layer records are filled byte by byte with patterns of position, profile and seed.
        // For example, with seed 1, byte 0 of profile 1's base layer is 2 and byte 1 of its multi
        // layer is 13 + 1 + 1 = 15.
        auto* base = reinterpret_cast<std::uint8_t*>(&record.baseLayer);
        auto* multi = reinterpret_cast<std::uint8_t*>(&record.multiLayer);
        for (std::size_t b = 0; b < sizeof(LayerRecord); ++b) {
            base[b] = static_cast<std::uint8_t>(b * 7 + i + seed);
            multi[b] = static_cast<std::uint8_t>(b * 13 + i + seed);
        }
        // Only the first status byte carries the seed, so stores built from different seeds differ
        // here too.
        record.systemStatus = {{static_cast<std::uint8_t>(seed), 2, 3}};
        setName(store->pictureName[i], u"pic" + std::u16string(1, char16_t(u'0' + i)) + u".png");
    }
    return store;
}

// Skips the two-byte byte-order mark and joins byte pairs low byte first, so 0x41 0x00 becomes
// 'A'. Text is split on CRLF; anything after the last CRLF and any odd final byte are dropped.
std::vector<std::string> linesOf(const fs::path& path) {
    const auto bytes = testing::readBytes(path);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
         start = end + 2) {
        lines.push_back(os::utf16ToUtf8(text.substr(start, end - start)));
    }
    return lines;
}

// A first start creates the vendor, program and three subfolders, but neither creating them nor
// loading writes any file.
TEST(ProfileFiles, FirstStartMakesFoldersButNoFiles) {
    TempFolder appData;
    const fs::path base = ensureProfileFolders(appData.path() / "config");
    EXPECT_EQ(base, appData.path() / "config/Wrenfield/Lumetta/");
    for (const char* folder : {"Wrenfield", "Wrenfield/Lumetta", "Wrenfield/Lumetta/Macros",
                               "Wrenfield/Lumetta/Profiles", "Wrenfield/Lumetta/MousePads"}) {
        EXPECT_TRUE(fs::is_directory(appData.path() / "config" / folder)) << folder;
    }
    // The base folder holds exactly its three subfolders and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 3);

    const auto store = loaded(base);
    EXPECT_EQ(store->currentProfile, 0);
    const auto defaults = freshStore();
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        EXPECT_EQ(store->profiles[i].activeEffect, EffectCode::CUSTOMIZE) << i;
        EXPECT_EQ(store->profiles[i].shownEffect, EffectCode::CUSTOMIZE) << i;
        EXPECT_EQ(store->profiles[i].name[0], u'\0') << "a missing name is empty";
        EXPECT_EQ(store->profiles[i].baseLayer, defaults->profiles[i].baseLayer) << i;
    }
    EXPECT_FALSE(fs::exists(base / "config.ini"));
}

TEST(ProfileFiles, EnsureProfileFoldersUsesTheConfigurationHome) {
    testing::TempHome home;
    EXPECT_EQ(ensureProfileFolders(), home.config() / "Wrenfield/Lumetta/");
    EXPECT_TRUE(fs::is_directory(home.config() / "Wrenfield/Lumetta/MousePads"));
}

// Saves a store that is only defaults, then checks the byte-order mark, the eight lines in order,
// and the digit counts of the three numeric values.
TEST(ProfileFiles, SavedFileHasTheKnownLayout) {
    TempFolder folder;
    // As at a first start: defaults, then a load from an empty folder.
    const auto store = loaded(folder.path());
    ASSERT_TRUE(saveProfileStore(folder.path(), *store));
    const auto bytes = testing::readBytes(folder / "Profile0.Prf");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    const auto lines = linesOf(folder / "Profile0.Prf");
    ASSERT_EQ(lines.size(), 8u);
    const std::pair<std::string, std::size_t> expected[] = {
        {"[NAME]", 0},         {"PROFILE_NAME=", 0},  {"PROFILE_NAME_PIC=", 0},
        {"[EFFECT]", 0},       {"SELECT_EFFECT=", 0}, {"BASE_LAYER=", 3098},
        {"MULTILAYER=", 3098}, {"SYSTEM_STATUS=", 8}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [prefix, digits] = expected[i];
        EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << "line " << i;
        // A zero count means only the prefix is checked, since those values are empty or checked
        // whole below.
        if (digits > 0) {
            EXPECT_EQ(lines[i].size() - prefix.size(), digits) << prefix;
        }
    }
    EXPECT_EQ(lines[4], "SELECT_EFFECT=4100");
    EXPECT_EQ(lines[7], "SYSTEM_STATUS=01010002");
    EXPECT_EQ(linesOf(folder / "config.ini"), (std::vector<std::string>{"[Setting]", "Profile=0"}));
}

// Saves twice and compares bytes, so a save must be deterministic; loading the result must then
// equal the edited store both as a whole and profile by profile.
TEST(ProfileFiles, SaveThenLoadGivesTheSameStoreAndSavingAgainChangesNothing) {
    TempFolder folder;
    const auto edited = editedStore(1);
    ASSERT_TRUE(saveProfileStore(folder.path(), *edited));
    const auto firstBytes = testing::readBytes(folder / "Profile4.Prf");
    ASSERT_TRUE(saveProfileStore(folder.path(), *edited));
    EXPECT_EQ(testing::readBytes(folder / "Profile4.Prf"), firstBytes);

    const auto back = loaded(folder.path());
    EXPECT_TRUE(*back == *edited);
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        EXPECT_TRUE(back->profiles[i] == edited->profiles[i]) << "profile " << i;
        EXPECT_EQ(std::u16string(back->pictureName[i]), std::u16string(edited->pictureName[i]));
    }
}

TEST(ProfileFiles, CurrentProfileOutOfRangeFallsBackToZero) {
    // 3 and 5 are kept, while 9 and -1 fall back to 0. 258 reads as 2, as if only its low byte
    // counted.
    const std::pair<int, int> cases[] = {{3, 3}, {5, 5}, {9, 0}, {-1, 0}, {256 + 2, 2}};
    for (const auto& [stored, expected] : cases) {
        TempFolder folder;
        ASSERT_TRUE(IniFile(folder / "config.ini").writeInt(u"Setting", u"Profile", stored));
        EXPECT_EQ(loaded(folder.path())->currentProfile, expected) << "stored " << stored;
    }
}

// Removing one digit leaves BASE_LAYER at 3097 digits, which the reader refuses; the other keys in
// the same file must still load.
TEST(ProfileFiles, DamagedStructIsSkippedAndTheRestStillLoads) {
    TempFolder folder;
    const auto edited = editedStore(2);
    ASSERT_TRUE(saveProfileStore(folder.path(), *edited));
    const fs::path path = folder / "Profile2.Prf";
    const IniFile file(path);
    std::u16string base = file.readString(u"EFFECT", u"BASE_LAYER", u"");
    ASSERT_EQ(base.size(), 3098u);
    base.pop_back();
    ASSERT_TRUE(file.writeString(u"EFFECT", u"BASE_LAYER", base));

    const auto defaults = freshStore();
    // Reading starts from the default record, so a refused key is seen by its field still holding
    // the default.
    ProfileRecord record = defaults->profiles[2];
    readProfileFile(path, record);
    EXPECT_EQ(record.baseLayer, defaults->profiles[2].baseLayer) << "refused value leaves default";
    EXPECT_EQ(record.multiLayer, edited->profiles[2].multiLayer);
    EXPECT_EQ(record.systemStatus, edited->profiles[2].systemStatus);
    EXPECT_EQ(record.activeEffect, EffectCode::RIPPLE);
}

// Writing into a file that already has other keys updates it in place: the foreign key in NAME and
// the whole EXTRA section survive.
TEST(ProfileFiles, ExportKeepsOtherKeysAndRenameTouchesOnlyTheName) {
    TempFolder folder;
    const fs::path path = folder / "export.Prf";
    const IniFile file(path);
    ASSERT_TRUE(file.writeString(u"NAME", u"OWNER", u"someone"));
    ASSERT_TRUE(file.writeString(u"EXTRA", u"KEY", u"kept"));
    const auto edited = editedStore(3);
    ASSERT_TRUE(writeProfileFile(path, edited->profiles[0]));
    EXPECT_EQ(file.readString(u"NAME", u"OWNER", u""), u"someone");
    EXPECT_EQ(file.readString(u"EXTRA", u"KEY", u""), u"kept");
    EXPECT_EQ(file.readString(u"NAME", u"PROFILE_NAME_PIC", u"absent"), u"absent")
        << "exported files carry no picture name";

    // Reading into profile 1's record after the rename shows the new name and profile 0's layers,
    // so the rename changed the name and nothing else.
    ASSERT_TRUE(writeProfileName(path, u"Renamed"));
    ProfileRecord record = edited->profiles[1];
    readProfileFile(path, record);
    EXPECT_EQ(std::u16string(record.name), u"Renamed");
    EXPECT_EQ(record.baseLayer, edited->profiles[0].baseLayer);
}

// 600 units are cut to 259. In the second case the 260 units are 258 letters plus a surrogate
// pair, and cutting at 259 would split the pair, so the whole pair goes.
TEST(ProfileFiles, LongNamesAreCutAt259Characters) {
    TempFolder folder;
    const fs::path path = folder / "long.Prf";
    ASSERT_TRUE(IniFile(path).writeString(u"NAME", u"PROFILE_NAME", std::u16string(600, u'n')));
    auto store = freshStore();
    readProfileFile(path, store->profiles[0]);
    EXPECT_EQ(std::u16string(store->profiles[0].name), std::u16string(259, u'n'));

    ASSERT_TRUE(writeProfileName(path, std::u16string(258, u'a') + u"\U0001F3B9"));
    readProfileFile(path, store->profiles[0]);
    EXPECT_EQ(std::u16string(store->profiles[0].name), std::u16string(258, u'a'))
        << "a surrogate pair is never split";

    // A record whose name fills the whole field without a terminator still saves safely.
    std::fill(std::begin(store->profiles[1].name), std::end(store->profiles[1].name), u'z');
    // The field full of 'z' has no terminating zero, yet it is saved as exactly PROFILE_NAME_UNITS
    // units.
    ASSERT_TRUE(saveProfileStore(folder.path(), *store));
    EXPECT_EQ(IniFile(folder / "Profile1.Prf").readString(u"NAME", u"PROFILE_NAME", u""),
              std::u16string(PROFILE_NAME_UNITS, u'z'));
}

// Writing picture 5 and reading it into a fresh store carries pic5.png across; index 6 is refused
// with a false result.
TEST(ProfileFiles, PictureNamesTravelWithTheirProfile) {
    TempFolder folder;
    const auto edited = editedStore(4);
    ASSERT_TRUE(writeProfilePicture(folder.path(), 5, *edited));
    auto store = freshStore();
    readProfilePicture(folder.path(), 5, *store);
    EXPECT_EQ(std::u16string(store->pictureName[5]), u"pic5.png");
    EXPECT_FALSE(writeProfilePicture(folder.path(), 6, *edited));
}

// With an empty base, saving fails, loading leaves the edited store as it was, and ensureAppFolder
// gives an empty path.
TEST(ProfileFiles, NoBaseFolderMeansNoFiles) {
    auto store = editedStore(5);
    EXPECT_FALSE(saveProfileStore(fs::path(), *store));
    loadProfileStore(fs::path(), *store);
    EXPECT_EQ(store->currentProfile, 3) << "nothing was read";
    EXPECT_TRUE(ensureAppFolder(fs::path(), PROFILE_BASE_RELATIVE).empty());
}

} // namespace
} // namespace lumetta

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The bytes a save into an empty folder gives profile 0 of store.
std::vector<unsigned char> cleanSave(const ProfileStore& store) {
    // A folder with nothing in it gives the reference bytes: a save with no earlier file to merge
    // into or move aside.
    TempFolder clean;
    EXPECT_TRUE(saveProfileStore(clean.path(), store));
    return testing::readBytes(clean / "Profile0.Prf");
}

// A linear congruential step per byte, keeping bits 16 to 23 of the state, so a seed always gives
// the same bytes.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Each row plants something at Profile0.Prf that cannot be read as a profile. The save must still
// succeed, write exactly the clean bytes, and move the old entry to Profile0.Prf.damaged with its
// file type unchanged.
TEST(ProfileFiles, AFileThatCannotBeReadAsOneIsReplacedWholeAndKeptAside) {
    const auto store = editedStore(6);
    const auto expected = cleanSave(*store);
    std::string saved;
    {
        TempFolder scratch;
        ASSERT_TRUE(saveProfileStore(scratch.path(), *store));
        const auto bytes = testing::readBytes(scratch / "Profile0.Prf");
        saved.assign(bytes.begin(), bytes.end());
    }
    const struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type keptAs;
    } rows[] = {
        {"random bytes", [](const fs::path& p) { testing::writeBytes(p, randomBytes(5000, 1)); },
         fs::file_type::regular},
        {"a saved file cut short",
         [&](const fs::path& p) { testing::writeBytes(p, saved.substr(0, saved.size() / 2)); },
         fs::file_type::regular},
        {"a file of text junk without values",
         [](const fs::path& p) { testing::writeBytes(p, std::string(3000, 'x')); },
         fs::file_type::regular},
        {"a file over the size limit",
         [](const fs::path& p) {
             testing::writeBytes(p, std::string(IniFile::MAX_FILE_BYTES + 1, 'x'));
         },
         fs::file_type::regular},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        const fs::path path = folder / "Profile0.Prf";
        row.make(path);
        // Only a regular file is read beforehand, since a folder cannot be read as bytes and a
        // pipe would wait for a writer.
        const auto before =
            fs::is_regular_file(path) ? testing::readBytes(path) : std::vector<unsigned char>();
        const FilesWritten written = saveProfileStore(folder.path(), *store);
        EXPECT_TRUE(written) << describeWriteFailures(written.failures);
        EXPECT_EQ(testing::readBytes(path), expected) << "replaced whole, never merged into";
        const fs::path kept = damagedCopyPath(path);
        EXPECT_EQ(kept, folder / "Profile0.Prf.damaged");
        EXPECT_EQ(fs::symlink_status(kept).type(), row.keptAs);
        if (row.keptAs == fs::file_type::regular) {
            EXPECT_TRUE(testing::readBytes(kept) == before) << "the damaged file is kept as it was";
        }
        // The next save finds a sound file and keeps no second copy.
        fs::remove_all(kept);
        ASSERT_TRUE(saveProfileStore(folder.path(), *store));
        EXPECT_FALSE(fs::exists(kept));
    }
}

// Profile0.Prf is a symlink to a file of random bytes elsewhere; the save must replace the
// target's contents and leave the link itself in place.
TEST(ProfileFiles, ALinkedProfileFileIsWrittenAtItsTarget) {
    TempFolder folder;
    TempFolder dotfiles;
    const fs::path target = dotfiles / "Profile0.Prf";
    testing::writeBytes(target, randomBytes(100, 2));
    fs::create_symlink(target, folder / "Profile0.Prf");
    const auto store = editedStore(7);
    ASSERT_TRUE(saveProfileStore(folder.path(), *store));
    EXPECT_TRUE(fs::is_symlink(folder / "Profile0.Prf")) << "the link stays a link";
    EXPECT_EQ(testing::readBytes(target), cleanSave(*store));
}

// With the configuration home a regular file, ensureProfileFolders still returns a base path, but
// every write below it fails with not_a_directory. Failures list config.ini first, then each
// profile file by index.
TEST(ProfileFiles, AWriteThatFailsNamesEachFileAndTheReason) {
    TempFolder folder;
    // The configuration home is a file: every folder below it goes through a file.
    testing::writeBytes(folder / "config", "not a folder");
    const fs::path base = ensureProfileFolders(folder / "config");
    ASSERT_FALSE(base.empty());
    const auto store = editedStore(8);
    const auto notDir = std::make_error_code(std::errc::not_a_directory);
    const FilesWritten saved = saveProfileStore(base, *store);
    ASSERT_EQ(saved.failures.size(), 7u);
    EXPECT_EQ(saved.failures[0].path, configFilePath(base));
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        EXPECT_EQ(saved.failures[i + 1].path, profileFilePath(base, i));
        EXPECT_EQ(saved.failures[i + 1].error, notDir);
    }
    const std::string text = describeWriteFailures(saved.failures);
    // The description joins each failing path and its message with ": ".
    EXPECT_NE(text.find(profileFilePath(base, 3).string() + ": " + notDir.message()),
              std::string::npos)
        << text;

    // Each single-file writer reports exactly one failure, naming the file it wrote: the picture
    // of profile 4 goes to profile 4's file. A file name of 304 bytes gives filename_too_long.
    const struct Row {
        const char* what;
        std::function<FilesWritten()> write;
        fs::path path;
        std::error_code error;
    } rows[] = {
        {"one profile",
         [&] { return writeProfileFile(profileFilePath(base, 1), store->profiles[1]); },
         profileFilePath(base, 1), notDir},
        {"a name", [&] { return writeProfileName(profileFilePath(base, 2), u"New"); },
         profileFilePath(base, 2), notDir},
        {"a picture name", [&] { return writeProfilePicture(base, 4, *store); },
         profileFilePath(base, 4), notDir},
        {"a file name over 255 bytes",
         [&] {
             return writeProfileFile(folder / (std::string(300, 'n') + ".Prf"), store->profiles[0]);
         },
         folder / (std::string(300, 'n') + ".Prf"),
         std::make_error_code(std::errc::filename_too_long)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FilesWritten written = row.write();
        ASSERT_EQ(written.failures.size(), 1u);
        EXPECT_EQ(written.failures[0].path, row.path);
        EXPECT_EQ(written.failures[0].error, row.error) << written.failures[0].error.message();
    }
}

// A small file system of its own: a tmpfs of a few pages, or one made read-only. Needs the
// right to mount; the tests that use it skip without.
class SmallMount {
public:
    // Mounts a 64 KiB tmpfs on the temporary folder and creates the base before any remount as
    // read-only, so base exists in both cases. why_ holds the first failure.
    explicit SmallMount(bool readOnly) {
        if (::mount("lumetta-test", folder_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") !=
            0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        fs::create_directories(base());
        if (readOnly && ::mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                                nullptr) != 0) {
            why_ = std::string("cannot make the tmpfs read-only: ") + std::strerror(errno);
        }
    }
    ~SmallMount() {
        // A tmpfs that failed to become read-only is still mounted, so it is still unmounted;
        // MNT_DETACH lets the unmount go through even while something is still open in it.
        if (mounted_) {
            ::umount2(folder_.path().c_str(), MNT_DETACH);
        }
    }
    const std::string& why() const { return why_; }
    fs::path base() const { return folder_ / "Wrenfield"; }

private:
    // Declared before the other fields, so the folder exists before the constructor mounts on it
    // and is removed only after the destructor unmounts.
    TempFolder folder_{"lumetta-small-mount"};
    bool mounted_ = false;
    std::string why_;
};

// The full case leaves about 4 KiB of the 64 KiB tmpfs free. The first failure must carry the
// right error and name a file directly in the base folder.
TEST(ProfileFiles, AFullOrReadOnlyDiskIsNamedNotIgnored) {
    const auto store = editedStore(9);
    const struct Row {
        const char* what;
        bool readOnly;
        std::errc error;
    } rows[] = {
        {"a full disk", false, std::errc::no_space_on_device},
        {"a read-only folder", true, std::errc::read_only_file_system},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SmallMount mount(row.readOnly);
        // GTEST_SKIP returns from the whole test, so a failed mount also skips the rows after it.
        if (!mount.why().empty()) {
            GTEST_SKIP() << mount.why();
        }
        if (!row.readOnly) {
            // Fills what the profiles would need.
            testing::writeBytes(mount.base() / "filler", std::string(60 * 1024, 'f'));
        }
        const FilesWritten written = saveProfileStore(mount.base(), *store);
        ASSERT_FALSE(written.failures.empty());
        EXPECT_EQ(written.failures[0].error, std::make_error_code(row.error))
            << describeWriteFailures(written.failures);
        EXPECT_EQ(written.failures[0].path.parent_path(), mount.base());
    }
}

// Pipes take the place of config.ini and Profile0.Prf, and the load runs on its own thread; if it
// is not done within 10 seconds, it counts as having waited.
TEST(ProfileFiles, PipesInPlaceOfTheFilesAreUnreadableAndNeverWaitedFor) {
    TempFolder folder;
    std::vector<fs::path> pipes = {configFilePath(folder.path()),
                                   profileFilePath(folder.path(), 0)};
    for (const fs::path& pipe : pipes) {
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    auto store = editedStore(10);
    auto loading = std::async(std::launch::async, [&] { loadProfileStore(folder.path(), *store); });
    const bool waited = loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    // A load that waits is set free, so that the test can end.
    while (loading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        for (const fs::path& pipe : pipes) {
            // Opening a pipe for writing without blocking fails while no reader is there, so this
            // retries every 50 ms. Each open closes again at once, which ends a blocked read with
            // end of file.
            os::UniqueFd writer(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
    }
    EXPECT_FALSE(waited) << "loading waited for a writer of a pipe";
    EXPECT_EQ(store->currentProfile, 0) << "an unreadable config.ini gives profile 0";
    EXPECT_EQ(store->profiles[0].activeEffect, EffectCode::CUSTOMIZE)
        << "an unreadable profile file reads as a missing one";
}

} // namespace
} // namespace lumetta
