/*
 * Checks that lumetta-ctl's own message numbers, taken together with the core's, produce no fault
 * from messageNumberFaults.
 */
#include "apps/ctl/MessageNumbers.h"

#include "support/MessageNumberFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumetta::ctl {
namespace {

TEST(CtlMessageNumbers, NoTwoMessagesShareANumberUnplanned) {
    EXPECT_THAT(lumetta::testing::messageNumberFaults(kCoreMessageNumbers, kOwnMessageNumbers),
                ::testing::IsEmpty());
}

} // namespace
} // namespace lumetta::ctl
