/*
 * Checks the configurator's own message numbers against the window message numbers and the planned
 * shared pairs, then tests messageNumberFaults itself on small tables. Each row gives platform
 * numbers, own numbers, planned pairs and the exact fault texts expected, in order. The second
 * test therefore fixes both which faults are found and their wording.
 */
#include "apps/lumetta/MessageNumbers.h"

#include "support/MessageNumberFaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumetta::configurator {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(ConfiguratorMessageNumbers, NoTwoMessagesShareANumberUnplanned) {
    EXPECT_THAT(lumetta::testing::messageNumberFaults(ui::kWindowMessageNumbers, kOwnMessageNumbers,
                                                      kSharedMessageNumbers),
                IsEmpty());
}

// The check itself, on small lists: each kind of fault is found, and nothing else.
TEST(MessageNumberFaults, FindsEveryKindOfFault) {
    using core::MessageNumber;
    using core::SharedMessageNumber;
    struct Case {
        const char* what;
        std::vector<MessageNumber> platform;
        std::vector<MessageNumber> own;
        std::vector<SharedMessageNumber> shared;
        std::vector<std::string> faults;
    };
    // Per these rows, own numbers must be at least 0x400 (0x3FF is one short) and platform numbers
    // must stay below it. A planned pair may share a number in either order, but a third name on
    // that number still clashes with each of the two. A pair that no longer shares a number, or
    // that names an absent message, is itself a fault. Numbers are printed in decimal: 0x10
    // appears as 16.
    const std::vector<Case> cases = {
        {"clean", {{"P", 0x10}}, {{"A", 1100}, {"B", 1101}}, {}, {}},
        {"own number below FirstUser",
         {{"P", 0x10}},
         {{"A", 0x3FF}},
         {},
         {"A lies below FirstUser"}},
        {"window message at FirstUser",
         {{"P", 0x400}},
         {},
         {},
         {"P lies at or above FirstUser"}},
        {"unplanned collision", {}, {{"A", 1100}, {"B", 1100}}, {}, {"A and B share 1100"}},
        {"collision with a window message",
         {{"P", 0x10}},
         {{"A", 0x10}},
         {},
         {
             "A lies below FirstUser",
             "P and A share 16",
         }},
        {"planned collision, either order", {}, {{"A", 1100}, {"B", 1100}}, {{"B", "A"}}, {}},
        {"a third message on a planned number",
         {},
         {{"A", 1100}, {"B", 1100}, {"C", 1100}},
         {{"A", "B"}},
         {"A and C share 1100", "B and C share 1100"}},
        {"name listed twice", {}, {{"A", 1100}, {"A", 1101}}, {}, {"A is listed twice"}},
        {"stale plan",
         {},
         {{"A", 1100}, {"B", 1101}},
         {{"A", "B"}},
         {"the shared pair A / B no longer shares a number"}},
        {"plan names a missing message",
         {},
         {{"A", 1100}},
         {{"A", "Z"}},
         {"the shared pair A / Z names a message the list lacks"}},
    };
    // ElementsAreArray demands exactly these faults in exactly this order, so an extra, missing or
    // reordered fault fails the row. row.what names the row that failed.
    for (const auto& row : cases) {
        EXPECT_THAT(lumetta::testing::messageNumberFaults(row.platform, row.own, row.shared),
                    ElementsAreArray(row.faults))
            << row.what;
    }
}

} // namespace
} // namespace lumetta::configurator
