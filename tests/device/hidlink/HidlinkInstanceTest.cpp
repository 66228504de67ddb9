/*
 * Exercises HidlinkInstance against fake hidraw devices under a temporary root: filtering, ids and
 * version, report framing, hotplug, a node that appears before its sysfs side, sleep and wake, and
 * close. The fixture points each instance at that root, caps writes at 300 ms, and gives it a
 * FakeSleep so a test fires sleep or wake by calling the stored handler. It also records each node
 * the monitor handles as added or waiting. Reports collect in a ReportLog, and notices go to a
 * NoticeWindow pumped on the test thread.
 */
#include "device/hidlink/HidlinkInstance.h"
#include "../../platform/hid/TempRoot.h"
#include "HidlinkFixture.h"
#include "support/PollUntil.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace lumetta::hidlink::test {
namespace {

using std::chrono::milliseconds;

// Stands in for the system's sleep signal; the test fires it.
class FakeSleep : public hid::SleepWatch {
public:
    // The handler is stored into the fixture's slot on construction and cleared on destruction.
    // The test can therefore check that the instance holds a sleep watch, and can fire it only
    // while that watch exists.
    explicit FakeSleep(Handler handler, hid::SleepWatch::Handler* slot) : slot_(slot) {
        *slot_ = std::move(handler);
    }
    ~FakeSleep() override { *slot_ = nullptr; }

private:
    hid::SleepWatch::Handler* slot_;
};

class HidlinkInstanceTest : public ::testing::Test {
protected:
    // The dev root exists before any device is made, as tests that open with nothing attached
    // need.
    void SetUp() override { std::filesystem::create_directories(root.dev()); }

    std::unique_ptr<HidlinkInstance> makeInstance(const HidlinkFilter& filter = commandFilter(),
                                                  const std::filesystem::path& onlyDevice = {}) {
        InstanceOptions options;
        options.roots = hid::HidrawRoots{root.sys(), root.dev()};
        options.onlyDevice = onlyDevice;
        options.sleepWatch = [this](hid::SleepWatch::Handler handler) {
            return std::make_unique<FakeSleep>(std::move(handler), &sleep);
        };
        options.writeTimeout = milliseconds(300);
        // This may be called from the monitor's thread, so arrivals is guarded by arrivalsMutex,
        // which waitUntilPassedOver also locks.
        options.arrivalHandled = [this](const std::string& node, bool added) {
            std::lock_guard lock(arrivalsMutex);
            arrivals.push_back(node + (added ? " added" : " waiting"));
        };
        auto instance = std::make_unique<HidlinkInstance>(options);
        instance->setFilter(filter);
        instance->setReadCallback(
            [this](std::uint16_t id, const std::uint8_t* report, std::uint32_t length) {
                reports.add(id, report, length);
            });
        return instance;
    }

    std::uint32_t open(HidlinkInstance& instance) {
        return instance.open(client.handle(), kNoticeMessage);
    }

    // Until the monitor has dealt with `node` and not taken it on.
    bool waitUntilPassedOver(const std::string& node) {
        return testing::pollUntil([&] {
            std::lock_guard lock(arrivalsMutex);
            return std::find(arrivals.begin(), arrivals.end(), node + " waiting") != arrivals.end();
        });
    }

    bool waitForNotices(std::size_t count) {
        return pumpUntil([&] { return client.notices.size() >= count; });
    }

    hid::test::TempRoot root;
    NoticeWindow client;
    ReportLog reports;
    hid::SleepWatch::Handler sleep;
    std::mutex arrivalsMutex;
    std::vector<std::string> arrivals;
};

// A boot keyboard, another product (0x1203) and another usage page all fail the filter. Open
// returns 0 and posts a single empty notice.
TEST_F(HidlinkInstanceTest, NothingMatchingGivesZeroAndOneEmptyNotice) {
    auto boot = makeDevice(root.path(), 0, kBootKeyboard);
    auto otherProduct = makeDevice(root.path(), 1, kCommandInterface, 0x1203);
    auto otherUsage = makeDevice(root.path(), 2, kOtherUsage);
    auto instance = makeInstance();

    EXPECT_EQ(open(*instance), 0u);
    EXPECT_EQ(client.notices, std::vector<HidlinkNotice>{HidlinkNotice{}});

    instance->close();
    HidlinkFilter none = commandFilter();
    // A filter with zero pairs matches nothing, even with a command interface attached.
    none.PairCount = 0;
    auto keyboard = makeDevice(root.path(), 3, kCommandInterface);
    auto strict = makeInstance(none);
    client.notices.clear();
    EXPECT_EQ(open(*strict), 0u) << "a filter without pairs lets nothing through";
    EXPECT_EQ(client.notices, std::vector<HidlinkNotice>{HidlinkNotice{}});
}

TEST_F(HidlinkInstanceTest, MatchingDevicesGetIdsInEnumerationOrderBeforeOpenReturns) {
    auto second = makeDevice(root.path(), 12, kCommandInterface, kProduct, 0x0207);
    auto boot = makeDevice(root.path(), 4, kBootKeyboard);
    auto first = makeDevice(root.path(), 9, kCommandInterface, kProduct, 0x0105);
    auto instance = makeInstance();

    // Two matches give 3. hidraw9 is enumerated before hidraw12, so it gets id 1 and supplies
    // version 0x0105. The notices arrive on the test thread before open returns, with no pumping.
    EXPECT_EQ(open(*instance), 3u);
    EXPECT_EQ(client.notices, (std::vector<HidlinkNotice>{arrival(1), arrival(2)}));
    EXPECT_EQ(client.lastThread, std::this_thread::get_id());
    EXPECT_EQ(instance->version(), 0x0105) << "the version of the first open device";
}

// With two keyboards attached, a program pointed at one never hears of, writes to or takes its
// version from the other.
TEST_F(HidlinkInstanceTest, AnInstanceKeptToOneNodeTakesOnlyThatDevice) {
    auto first = makeDevice(root.path(), 3, kCommandInterface, kProduct, 0x0105);
    auto second = makeDevice(root.path(), 7, kCommandInterface, kProduct, 0x0207);
    // The "." component shows that a path which spells the node indirectly still selects hidraw7
    // alone.
    auto instance = makeInstance(commandFilter(), root.dev() / "." / "hidraw7");

    EXPECT_EQ(open(*instance), 2u);
    EXPECT_EQ(client.notices, std::vector<HidlinkNotice>{arrival(1)});
    EXPECT_EQ(instance->version(), 0x0207);
}

TEST_F(HidlinkInstanceTest, InputReportsReachTheCallbackWithReportIdAndLength65) {
    auto keyboard = makeDevice(root.path(), 0, kCommandInterface);
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 2u);

    auto report = pattern(0x42, 64);
    ASSERT_TRUE(keyboard->sendInput(report));
    ASSERT_TRUE(pumpUntil([&] { return !reports.entries().empty(); }));
    // Input reaches the callback with the device's id 1 and 65 bytes: a zero report-id byte
    // followed by the 64 sent bytes.
    auto [id, bytes] = reports.entries()[0];
    EXPECT_EQ(id, 1);
    ASSERT_EQ(bytes.size(), 65u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()), report);
}

TEST_F(HidlinkInstanceTest, WritesPutTheReportIdInFrontAndRefuseWhatCannotBeSent) {
    auto keyboard = makeDevice(root.path(), 0, kCommandInterface);
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 2u);

    auto data = pattern(7, 64);
    EXPECT_EQ(instance->write(1, data.data(), 64), 1u);
    auto sent = keyboard->receiveOutput(65, milliseconds(1000));
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)[0], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(sent->begin() + 1, sent->end()), data);

    EXPECT_EQ(instance->write(1, data.data(), 4), 1u) << "a short report is padded with zeros";
    sent = keyboard->receiveOutput(65, milliseconds(1000));
    ASSERT_TRUE(sent);
    // Bytes 5 to 64 of the sent report are zero: the four data bytes follow the id byte, and 60
    // zeros pad the rest.
    EXPECT_EQ(std::vector<std::uint8_t>(sent->begin() + 5, sent->end()),
              std::vector<std::uint8_t>(60, 0));

    struct Case {
        const char* name;
        std::uint16_t id;
        std::uint32_t length;
    };
    auto longer = pattern(0, 65);
    // Id 0, an id with no device, and 65 data bytes (more than the 64 an output report holds) each
    // return 0. Within 100 ms nothing reaches the device.
    for (const Case& row : {Case{"id 0", 0, 64}, Case{"unknown id", 2, 64},
                            Case{"longer than the output report", 1, 65}}) {
        EXPECT_EQ(instance->write(row.id, longer.data(), row.length), 0u) << row.name;
    }
    EXPECT_FALSE(keyboard->receiveOutput(1, milliseconds(100))) << "nothing may reach the device";
}

TEST_F(HidlinkInstanceTest, HotplugArrivalAndRemovalAreNoticedOnce) {
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 0u);
    client.notices.clear();

    auto keyboard = makeDevice(root.path(), 5, kCommandInterface);
    auto ignored = makeDevice(root.path(), 6, kBootKeyboard);
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(client.notices[0], arrival(1));
    EXPECT_EQ(client.lastThread, std::this_thread::get_id());

    keyboard->unplug(); // both the node's deletion and the failing read tell of it
    ASSERT_TRUE(waitForNotices(2));
    EXPECT_EQ(client.notices[1], removal(1));
    auto data = pattern(0, 64);
    // Writing to a removed id returns 0.
    EXPECT_EQ(instance->write(1, data.data(), 64), 0u);

    auto again = makeDevice(root.path(), 5, kCommandInterface);
    ASSERT_TRUE(waitForNotices(3));
    EXPECT_EQ(client.notices[2], arrival(2)) << "ids go on counting";
    // Pumping with a condition that never holds, for 200 ms, gives any duplicate notice time to
    // arrive; the count must stay at 3.
    pumpUntil([] { return false; }, milliseconds(200)); // would show a late duplicate
    EXPECT_EQ(client.notices.size(), 3u);
}

TEST_F(HidlinkInstanceTest, ANodeThatAppearsBeforeItsSysfsSideIsRetried) {
    // The device is made elsewhere; its node shows up here first, its sysfs side a little later.
    hid::test::TempRoot elsewhere;
    // The device lives under another root. Its node is linked into this dev folder while the sysfs
    // side is missing, so the monitor first marks it waiting. Linking the sysfs class folder later
    // must still yield an arrival.
    auto keyboard = makeDevice(elsewhere.path(), 3, kCommandInterface);
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 0u);
    client.notices.clear();

    std::filesystem::create_symlink(std::filesystem::read_symlink(keyboard->devicePath()),
                                    root.dev() / "hidraw3");
    ASSERT_TRUE(waitUntilPassedOver("hidraw3")) << "the node's first try found its sysfs side";
    std::filesystem::create_directories(root.sys() / "class");
    std::filesystem::create_directory_symlink(elsewhere.sys() / "class/hidraw",
                                              root.sys() / "class/hidraw");
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(client.notices[0], arrival(1));
}

TEST_F(HidlinkInstanceTest, SleepRemovesEveryDeviceAndWakingAnnouncesThemAfresh) {
    auto first = makeDevice(root.path(), 0, kCommandInterface);
    auto second = makeDevice(root.path(), 1, kCommandInterface);
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 3u);
    ASSERT_TRUE(sleep);
    client.notices.clear();

    // Going to sleep removes both devices, giving removals 1 and 2, and writes are then refused.
    sleep(true);
    ASSERT_TRUE(waitForNotices(2));
    EXPECT_EQ(client.notices, (std::vector<HidlinkNotice>{removal(1), removal(2)}));
    auto data = pattern(0, 64);
    EXPECT_EQ(instance->write(1, data.data(), 64), 0u);

    auto late = makeDevice(root.path(), 2, kCommandInterface); // arrives while asleep
    // The device that arrived during sleep is only marked waiting. Waking announces all three with
    // ids 1, 2 and 3, so unlike a plain replug the ids count from 1 again, and id 1 accepts
    // writes.
    ASSERT_TRUE(waitUntilPassedOver("hidraw2"));
    sleep(false);
    ASSERT_TRUE(waitForNotices(5));
    EXPECT_EQ(std::vector<HidlinkNotice>(client.notices.begin() + 2, client.notices.end()),
              (std::vector<HidlinkNotice>{arrival(1), arrival(2), arrival(3)}));
    EXPECT_EQ(instance->write(1, data.data(), 64), 1u);
}

TEST_F(HidlinkInstanceTest, CloseEndsReadersThatWaitAndNeverDeadlocksWithANotice) {
    auto keyboard = makeDevice(root.path(), 0, kCommandInterface);
    auto instance = makeInstance();
    ASSERT_EQ(open(*instance), 2u);
    // Only 20 bytes of a 64-byte report arrive, so the reader is left waiting for the rest.
    ASSERT_TRUE(keyboard->sendInput(pattern(0, 20))); // a report begun but not finished

    // The removal notice is sent while this thread is already closing: close must take it.
    auto other = makeDevice(root.path(), 1, kCommandInterface);
    other->unplug();
    instance->close();
    // The remaining 44 bytes complete the 64-byte report, but after close no callback may run
    // within 50 ms, and the version reads 0.
    ASSERT_TRUE(keyboard->sendInput(pattern(0, 44)));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(reports.entries().empty()) << "no reader may run after close";
    EXPECT_EQ(instance->version(), 0);

    client.notices.clear();
    // Reopening the closed instance finds the one attached keyboard, returns 2 and numbers it from
    // id 1.
    EXPECT_EQ(open(*instance), 2u) << "an instance can be opened again, ids from 1";
    EXPECT_EQ(client.notices, std::vector<HidlinkNotice>{arrival(1)});
}

} // namespace
} // namespace lumetta::hidlink::test
