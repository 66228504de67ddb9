/*
 * Checks that debug output reaches standard error only while enabled, while writeStandardError
 * always writes, by capturing standard error into a file around each group of calls.
 */
#include "platform/os/DebugOutput.h"

#include "TestFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lumetta::os {
namespace {

// What the calls write to standard error while it points at a file.
template <typename Calls> std::string standardErrorOf(Calls calls) {
    testing::TempFolder folder;
    const auto path = folder / "stderr";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The real standard error is kept aside and restored before the file is read, so later test
    // output still reaches it.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    calls();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DebugOutput, GoesToStandardErrorOnlyWhenAskedFor) {
    ASSERT_EQ(std::getenv("LUMETTA_DEBUG_OUTPUT"), nullptr) << "the test needs it unset";
    EXPECT_EQ(standardErrorOf([] { debugOutput("trace\n"); }), "");
    EXPECT_EQ(standardErrorOf([] {
                  enableDebugOutput();
                  debugOutput("trace\n");
                  enableDebugOutput(false);
                  debugOutput("dropped\n");
              }),
              "trace\n");
    EXPECT_EQ(standardErrorOf([] { writeStandardError("message\n"); }), "message\n");
}

} // namespace
} // namespace lumetta::os
