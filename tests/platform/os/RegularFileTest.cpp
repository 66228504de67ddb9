/*
 * Checks that readFileLimited reads only regular files, returning Ok with the bytes, Missing for
 * an absent path, and Failed with a specific error for folders, pipes, links to pipes, devices and
 * paths through a file. None of these reads may wait on a pipe that has no writer.
 */
#include "platform/os/RegularFile.h"

#include "TestFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace lumetta::os {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Reads path on another thread. A read that blocks is freed by opening the pipe's other end,
// and reported as blocked.
FileContent readWithoutWaitingForEver(const fs::path& path, const fs::path& pipe, bool& blocked) {
    // The read runs on its own thread with a 1024-byte limit and counts as blocked after 10
    // seconds of waiting; the writer opened to free it closes at the end of that scope.
    auto reading = std::async(std::launch::async, [path] { return readFileLimited(path, 1024); });
    blocked = reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (blocked) {
        UniqueFd writer(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        return reading.get();
    }
    return reading.get();
}

TEST(RegularFile, OnlyARegularFileIsReadAndNothingElseBlocks) {
    TempFolder folder;
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Each row makes its path only inside the loop, just before the read, and gives the expected
    // status and, for rows that are not Ok, the expected error.
    const struct Row {
        const char* what;
        std::function<fs::path()> make;
        FileContent::Status status;
        std::errc error; // when not Ok
    } rows[] = {
        {"a regular file",
         [&] {
             testing::writeBytes(folder / "file", "abc");
             return folder / "file";
         },
         FileContent::Status::Ok, std::errc()},
        {"nothing", [&] { return folder / "missing"; }, FileContent::Status::Missing,
         std::errc::no_such_file_or_directory},
        {"a folder",
         [&] {
             fs::create_directory(folder / "dir");
             return folder / "dir";
         },
         FileContent::Status::Failed, std::errc::is_a_directory},
        {"a named pipe without a writer", [&] { return pipe; }, FileContent::Status::Failed,
         std::errc::invalid_argument},
        {"a link to the pipe",
         [&] {
             // The link leads to the pipe, so it fails with invalid_argument just like the pipe
             // itself and the device.
             fs::create_symlink(pipe, folder / "link");
             return folder / "link";
         },
         FileContent::Status::Failed, std::errc::invalid_argument},
        {"a device", [] { return fs::path("/dev/null"); }, FileContent::Status::Failed,
         std::errc::invalid_argument},
        {"a path through a file",
         [&] {
             // Using a regular file as a folder in the path gives not_a_directory.
             testing::writeBytes(folder / "plain", "x");
             return folder / "plain" / "below";
         },
         FileContent::Status::Failed, std::errc::not_a_directory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bool blocked = false;
        const FileContent content = readWithoutWaitingForEver(row.make(), pipe, blocked);
        EXPECT_FALSE(blocked) << "the read waited for a writer";
        EXPECT_EQ(content.status, row.status);
        if (row.status == FileContent::Status::Ok) {
            EXPECT_EQ(std::string(content.bytes.begin(), content.bytes.end()), "abc");
        } else {
            // A read that fails or finds nothing leaves no bytes.
            EXPECT_EQ(content.error, std::make_error_code(row.error)) << content.error.message();
            EXPECT_TRUE(content.bytes.empty());
        }
    }
}

} // namespace
} // namespace lumetta::os
