/*
 * Checks that the reflasher's own message numbers clash with no window message number and share a
 * number only where kSharedMessageNumbers plans it.
 */
#include "apps/reflasher/MessageNumbers.h"

#include "support/MessageNumberFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumetta::reflasher {
namespace {

TEST(UpdaterMessageNumbers, NoTwoMessagesShareANumberUnplanned) {
    EXPECT_THAT(lumetta::testing::messageNumberFaults(ui::kWindowMessageNumbers, kOwnMessageNumbers,
                                                      kSharedMessageNumbers),
                ::testing::IsEmpty());
}

} // namespace
} // namespace lumetta::reflasher
