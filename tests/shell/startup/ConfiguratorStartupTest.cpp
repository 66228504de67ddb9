#include "shell/startup/ConfiguratorStartup.h"

#include "platform/os/NamedEndpoint.h"
#include "profiles/DebugLog.h"
#include "shell/startup/CompanionNotice.h"

#include "CompanionStandIn.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Companion = testing::CompanionStandIn;

// The debug switch is process-wide and never goes off, so the whole sequence is one test.
TEST(ConfiguratorStartup, SecondInstanceIsSilentFirstOneLogsAndTellsTheCompanion) {
    testing::TempHome home;
    // The log is expected inside this folder, so the folder is made first.
    fs::create_directories(home.path() / "Desktop");
    const fs::path log = home.path() / "Desktop" / "Tarnwick Setup.log";
    Companion companion(home.runtime());
    // Counts calls to the screen callback, so a size forced by "ui:" can be told apart from one
    // taken from the screen.
    int screenAsked = 0;
    const ScreenSize screen = [&] {
        ++screenAsked;
        return std::pair{1920, 1200};
    };

    {
        // Another configurator runs: nothing is read, logged or sent.
        os::InstanceLock other = os::InstanceLock::acquire(CONFIGURATOR_INSTANCE_NAME);
        // Holding the lock under the configurator's instance name turns the next start into a
        // second instance, whose "debug" argument must change nothing.
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(startConfigurator({"debug"}, screen));
        EXPECT_FALSE(debugLogEnabled());
        EXPECT_FALSE(fs::exists(log));
        EXPECT_TRUE(companion.seen().empty());
    }

    // "Debug" is capitalised here, yet the checks below expect it to turn logging on, and "ui:1"
    // forces the 1800x1125/ folder.
    auto started = startConfigurator({"Debug", "ui:1"}, screen);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->lock.held());
    EXPECT_EQ(started->sizeFolder, "1800x1125/");
    EXPECT_EQ(screenAsked, 0) << "a forced size needs no screen";
    EXPECT_TRUE(debugLogEnabled());
    const auto bytes = testing::readBytes(log);
    // The loop skips the first two bytes and joins each following pair low byte first, so bytes
    // 0x41 0x00 become u'A'.
    ASSERT_GE(bytes.size(), 2u + 2 * 12);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    // Only the text after the first 12 characters is compared, so the line's opening is left
    // unchecked.
    EXPECT_EQ(text.substr(12), u"App Init\r\n");
    // Sent and waited for: it is there when start-up returns.
    EXPECT_EQ(companion.seen(),
              (std::vector<os::EndpointMessage>{{WM_CONFIGURATOR_RUNNING, 0, 1}}));

    EXPECT_FALSE(startConfigurator({}, screen)) << "the first one holds the lock";

    // The end notice can arrive after this call returns, so the test waits for it.
    finishConfigurator(*started);
    EXPECT_EQ(companion.waitFor(2),
              (std::vector<os::EndpointMessage>{{WM_CONFIGURATOR_RUNNING, 0, 1},
                                                {WM_CONFIGURATOR_RUNNING, 0, 0}}));

    // Releasing the first start also releases its lock, which lets the next start succeed.
    started.reset();
    auto automatic = startConfigurator({}, screen);
    ASSERT_TRUE(automatic) << "the lock goes with the first configurator";
    EXPECT_EQ(automatic->sizeFolder, "1800x1125/");
    // With no "ui:" argument the size comes from the screen, asked once: 1920x1200 also leads to
    // 1800x1125/.
    EXPECT_EQ(screenAsked, 1);
}

// Nothing listens in this home, so both notices return false, while "ui:0" still starts without a
// screen callback.
TEST(ConfiguratorStartup, MissingCompanionIsSkipped) {
    testing::TempHome home;
    EXPECT_FALSE(notifyCompanionStarted());
    EXPECT_FALSE(notifyCompanionEnded());
    auto started = startConfigurator({"ui:0"}, nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->sizeFolder, "2500x1563/");
}

} // namespace
} // namespace lumetta
