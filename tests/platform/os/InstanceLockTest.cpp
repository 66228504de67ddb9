/*
 * Tests a named lock file in a folder that lets one holder at a time claim it, whether in another
 * process or the same one. Acquiring reports Held, Busy or Unavailable. The lock is freed by
 * release, destruction or the holder's death, is not passed on to launched programs, and its file
 * goes away with its holder. Tests that fork learn the children's results through a pipe or exit
 * codes.
 */
#include "platform/os/InstanceLock.h"

#include "platform/os/ProcessLauncher.h"

#include "TestFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace lumetta::os {
namespace {

using testing::TempFolder;

TEST(InstanceLock, OneHolderAtATime) {
    TempFolder folder;
    // The file takes the lock's name plus ".lock". A second acquire of the same name, even in the
    // same process, is Busy, while another name is independent.
    InstanceLock first = InstanceLock::acquireIn(folder.path(), "Wrenfield_Lumetta_configure");
    ASSERT_EQ(first.state(), InstanceLock::State::Held);
    EXPECT_TRUE(std::filesystem::exists(folder / "Wrenfield_Lumetta_configure.lock"));

    InstanceLock second = InstanceLock::acquireIn(folder.path(), "Wrenfield_Lumetta_configure");
    EXPECT_EQ(second.state(), InstanceLock::State::Busy);
    EXPECT_TRUE(InstanceLock::acquireIn(folder.path(), "other").held()) << "names are separate";

    first.release();
    EXPECT_TRUE(InstanceLock::acquireIn(folder.path(), "Wrenfield_Lumetta_configure").held());
}

TEST(InstanceLock, DefaultFolderIsTheRuntimeFolder) {
    testing::TempHome home;
    InstanceLock lock = InstanceLock::acquire("name");
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(std::filesystem::exists(home.runtime() / "name.lock"));
}

// The child reports through the pipe whether it got the lock, then pauses until it is killed, so
// only its death can free the lock.
TEST(InstanceLock, KilledHolderReleasesIt) {
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock = InstanceLock::acquireIn(folder.path(), "x");
        const char state = lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    EXPECT_EQ(InstanceLock::acquireIn(folder.path(), "x").state(), InstanceLock::State::Busy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(InstanceLock::acquireIn(folder.path(), "x").held());
    ::close(ready[0]);
    ::close(ready[1]);
}

// The launched program outlives the release; had it inherited the lock, the acquire after release
// would still be Busy.
TEST(InstanceLock, ProgramsStartedByTheHolderDoNotInheritIt) {
    TempFolder folder;
    InstanceLock lock = InstanceLock::acquireIn(folder.path(), "x");
    ASSERT_TRUE(lock.held());
    const LaunchResult child = launchProcess("/bin/sleep", {"30"});
    ASSERT_TRUE(child);
    lock.release();
    const bool free = InstanceLock::acquireIn(folder.path(), "x").held();
    ::kill(child.pid, SIGKILL);
    waitForExit(child.pid);
    EXPECT_TRUE(free);
}

TEST(InstanceLock, TheFileGoesWithItsHolder) {
    TempFolder folder;
    const auto file = folder / "x.lock";
    {
        InstanceLock lock = InstanceLock::acquireIn(folder.path(), "x");
        ASSERT_TRUE(lock.held());
        // Moving the lock moves the holding, so the file stays until the moved-to lock is
        // destroyed at the end of the block.
        InstanceLock moved = std::move(lock);
        EXPECT_TRUE(std::filesystem::exists(file)) << "a moved lock is still held";
        EXPECT_EQ(InstanceLock::acquireIn(folder.path(), "x").state(), InstanceLock::State::Busy);
        EXPECT_TRUE(std::filesystem::exists(file)) << "a refused acquire removes nothing";
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    // A process that opened the file just before its holder let go locks a file without a name;
    // the next acquire must not count on it.
    InstanceLock holder = InstanceLock::acquireIn(folder.path(), "x");
    ASSERT_TRUE(holder.held());
    // This descriptor was opened before the release and can be locked afterwards, yet a new
    // acquire must still hold the lock and the next one must be Busy.
    const int late = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(late, 0);
    holder.release();
    EXPECT_EQ(::flock(late, LOCK_EX | LOCK_NB), 0);
    InstanceLock next = InstanceLock::acquireIn(folder.path(), "x");
    EXPECT_TRUE(next.held());
    EXPECT_EQ(InstanceLock::acquireIn(folder.path(), "x").state(), InstanceLock::State::Busy);
    ::close(late);
}

// Four children make 300 acquires each. While holding the lock, a child creates a marker with
// O_CREAT | O_EXCL, which fails if another holder's marker still exists, and counts that as an
// overlap. Any overlap makes the child exit with 1, and no lock file may remain at the end.
TEST(InstanceLock, ProcessesRacingForItNeverHoldItTogether) {
    TempFolder folder;
    const auto marker = folder / "inside";
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int overlaps = 0;
            for (int round = 0; round < 300; ++round) {
                InstanceLock lock = InstanceLock::acquireIn(folder.path(), "x");
                if (!lock.held()) {
                    continue;
                }
                const int fd = ::open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                if (fd < 0) {
                    ++overlaps;
                    continue;
                }
                ::close(fd);
                ::unlink(marker.c_str());
            }
            ::_exit(overlaps == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "two holders at once";
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.lock"));
}

// A folder that does not exist makes the lock Unavailable rather than Busy.
TEST(InstanceLock, UnusableFolderIsReportedAsUnavailable) {
    TempFolder folder;
    EXPECT_EQ(InstanceLock::acquireIn(folder / "missing", "x").state(),
              InstanceLock::State::Unavailable);
}

} // namespace
} // namespace lumetta::os
