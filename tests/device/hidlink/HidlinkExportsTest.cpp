// Loads libHidlink.so at run time as the programs do: the program's message core must serve the
// library, or its notices would go to windows it cannot see.
#include "../../platform/hid/TempRoot.h"
#include "HidlinkFixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <string>

namespace lumetta::hidlink::test {
namespace {

using std::chrono::milliseconds;

// The read callback carries no context, so recordReport reaches the test's log through this
// pointer. It is set before the library is opened and cleared at the end of the test.
ReportLog* activeLog = nullptr;

// The six operations, looked up by name in the loaded library.
struct Exports {
    void* library = nullptr;
    decltype(&HidlinkOpen) open = nullptr;
    decltype(&HidlinkClose) close = nullptr;
    decltype(&HidlinkSetFilter) setFilter = nullptr;
    decltype(&HidlinkSetReadCallback) setReadCallback = nullptr;
    decltype(&HidlinkWrite) write = nullptr;
    decltype(&HidlinkGetVersion) getVersion = nullptr;

    // With RTLD_NOW, every undefined symbol is bound at load, so a core symbol the test program
    // lacks makes dlopen fail here. RTLD_LOCAL keeps the library's symbols out of the global
    // scope. Returns true only when all six lookups succeed.
    bool load() {
        library = ::dlopen(HIDLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            return false;
        }
        open = reinterpret_cast<decltype(open)>(::dlsym(library, "HidlinkOpen"));
        close = reinterpret_cast<decltype(close)>(::dlsym(library, "HidlinkClose"));
        setFilter = reinterpret_cast<decltype(setFilter)>(::dlsym(library, "HidlinkSetFilter"));
        setReadCallback =
            reinterpret_cast<decltype(setReadCallback)>(::dlsym(library, "HidlinkSetReadCallback"));
        write = reinterpret_cast<decltype(write)>(::dlsym(library, "HidlinkWrite"));
        getVersion = reinterpret_cast<decltype(getVersion)>(::dlsym(library, "HidlinkGetVersion"));
        return open && close && setFilter && setReadCallback && write && getVersion;
    }
};

// The names nm lists for a file's dynamic symbol table, with the given options.
std::set<std::string> dynamicSymbols(const std::string& file, const std::string& options) {
    std::set<std::string> names;
    // The file name is wrapped in single quotes for the shell that popen starts.
    const std::string command = "nm -D --format=posix " + options + " '" + file + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return names;
    }
    char line[4096];
    // In nm's posix format, each line starts with the symbol name followed by a space, so the text
    // before the first space is kept. If popen fails, the set is empty.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        names.insert(text.substr(0, text.find(' ')));
    }
    ::pclose(pipe);
    return names;
}

void recordReport(std::uint16_t id, const std::uint8_t* report, std::uint32_t length) {
    activeLog->add(id, report, length);
}

TEST(HidlinkExports, TheSixOperationsWorkThroughTheSharedLibrary) {
    Exports hidlink;
    ASSERT_TRUE(hidlink.load()) << ::dlerror();

    hid::test::TempRoot root;
    auto keyboard = makeDevice(root.path(), 0, kCommandInterface, kProduct, 0x0305);
    ::setenv("HIDLINK_SYSFS_ROOT", root.sys().c_str(), 1);
    ::setenv("HIDLINK_DEV_ROOT", root.dev().c_str(), 1);

    NoticeWindow client;
    ReportLog log;
    activeLog = &log;
    HidlinkFilter filter = commandFilter();
    // setFilter hands back the filter it was given. The filter and read callback are set before
    // open, so enumeration already uses them.
    EXPECT_EQ(hidlink.setFilter(&filter, 0), &filter);
    hidlink.setReadCallback(&recordReport, 0);
    // As in the instance tests, open returns 0 when nothing matches and otherwise one more than
    // the number of matched devices, so one keyboard gives 2.
    EXPECT_EQ(hidlink.open(client.handle().value(), kNoticeMessage, 0), 2u);
    EXPECT_EQ(client.notices, std::vector<HidlinkNotice>{arrival(1)});
    EXPECT_EQ(hidlink.getVersion(0), 0x0305);

    auto data = pattern(9, 64);
    EXPECT_EQ(hidlink.write(1, data.data(), 64, 0), 1u);
    // The device receives 65 bytes: a leading report-id byte, then the 64 data bytes.
    auto sent = keyboard->receiveOutput(65, milliseconds(1000));
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::vector<std::uint8_t>(sent->begin() + 1, sent->end()), data);
    ASSERT_TRUE(keyboard->sendInput(data));
    ASSERT_TRUE(pumpUntil([&] { return !log.entries().empty(); }));
    // Input reaches the callback at the same 65-byte length, the report-id byte included.
    EXPECT_EQ(log.entries()[0].second.size(), 65u);

    keyboard->unplug();
    ASSERT_TRUE(pumpUntil([&] { return client.notices.size() == 2; }));
    EXPECT_EQ(client.notices[1], removal(1));
    hidlink.close(0);
    // The global pointer and the two variables are cleared so that later tests in the process do
    // not see them.
    activeLog = nullptr;
    ::unsetenv("HIDLINK_SYSFS_ROOT");
    ::unsetenv("HIDLINK_DEV_ROOT");
}

// The library's own code, the hidraw code inside it included, stays private: a program that loads
// it keeps one copy of everything. What the library takes from the message core, every program
// that loads it must export.
TEST(HidlinkExports, TheLibraryExportsItsSixOperationsOnlyAndTakesTheCoreFromThePrograms) {
    const auto defined = dynamicSymbols(HIDLINK_LIBRARY, "--defined-only");
    // The set is sorted, so the six names are listed in alphabetical order. Any other exported
    // name fails the test.
    EXPECT_THAT(defined, ::testing::ElementsAre("HidlinkClose", "HidlinkGetVersion", "HidlinkOpen",
                                                "HidlinkSetFilter", "HidlinkSetReadCallback",
                                                "HidlinkWrite"));
    std::set<std::string> taken;
    for (const auto& name : dynamicSymbols(HIDLINK_LIBRARY, "--undefined-only")) {
        // Mangled names starting _ZN7lumetta or _ZNK7lumetta belong to namespace lumetta; the K
        // marks const member functions. Undefined ones are what the library takes from the program
        // that loads it.
        if (name.starts_with("_ZN7lumetta") || name.starts_with("_ZNK7lumetta")) {
            taken.insert(name);
        }
    }
    EXPECT_FALSE(taken.empty()) << "the library should use the program's message core";
    // Both programs must export every such symbol so that, once they load the library, its
    // references resolve to the program's own copy.
    for (const char* program : {LUMETTA_PROGRAM, LUMETTA_CTL_PROGRAM}) {
        const auto exported = dynamicSymbols(program, "--defined-only");
        for (const auto& name : taken) {
            EXPECT_TRUE(exported.contains(name)) << program << " does not export " << name;
        }
    }
}

TEST(HidlinkExports, OutOfRangeIndexesAndEmptySlotsDoNothing) {
    Exports hidlink;
    ASSERT_TRUE(hidlink.load()) << ::dlerror();
    HidlinkFilter filter = commandFilter();
    // Indexes 5, 7 and 9 lie outside the slots. Open and write then return 0, version returns 0,
    // and setFilter still hands back its argument.
    EXPECT_EQ(hidlink.open(0, kNoticeMessage, 5), 0u);
    EXPECT_EQ(hidlink.setFilter(&filter, 7), &filter);
    EXPECT_EQ(hidlink.write(1, nullptr, 0, 5), 0u);
    EXPECT_EQ(hidlink.getVersion(9), 0);
    hidlink.close(5);
    // Slot 3 is in range but was never opened. Closing it twice and writing to it are harmless,
    // and the write returns 0.
    hidlink.close(3); // an empty slot
    EXPECT_EQ(hidlink.write(1, nullptr, 0, 3), 0u) << "a fresh instance has no devices";
    hidlink.close(3);
}

} // namespace
} // namespace lumetta::hidlink::test
