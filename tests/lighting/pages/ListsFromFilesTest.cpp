// Lists as a profile file may hold them (empty slots before and between entries, 255 as well as
// 0, duplicates, codes without an effect) shown on the LED page against the simulated keyboard:
// after one refresh the lists stand still, and a refresh sends a bounded number of reports.
#include "LedPageFixture.h"

#include "platform/core/EventLoop.h"

namespace lumetta::test {
namespace {

using E = EffectCode;

// Runs posted messages until none is left, at most `limit`; how many ran, or -1 when they kept
// coming.
int drain(int limit = 200) {
    for (int ran = 0; ran < limit; ++ran) {
        if (!core::EventLoop::pumpOne()) {
            return ran;
        }
    }
    return -1;
}

TEST(ListsFromFiles, SettleAfterOneRefreshShowingEveryEntry) {
    const auto code = [](int value) { return static_cast<EffectCode>(value); };
    const struct Row {
        const char* what;
        bool multiLayer; // the multi-layer's list, shown on MULTILAYER; else the LED mode list
        std::vector<EffectCode> slots;
        EffectCode shown;
        std::vector<EffectCode> items;
    } rows[] = {
        {"an empty slot between entries",
         false,
         {E::STATIC, E::NONE, E::BREATH, E::OFF},
         E::STATIC,
         {E::STATIC, E::BREATH, E::OFF}},
        {"255 before and between entries",
         false,
         {code(255), code(255), E::BREATH, E::NONE, E::OFF},
         E::BREATH,
         {E::BREATH, E::OFF}},
        {"a duplicate and a code without an effect",
         false,
         {E::STATIC, E::STATIC, code(0x100B), E::OFF},
         E::STATIC,
         {E::STATIC, E::STATIC, code(0x100B), E::OFF}},
        {"layers behind 255",
         true,
         {code(255), E::BREATH, E::STATIC, E::OFF},
         E::MULTILAYER,
         {E::STATIC, E::BREATH}},
        {"layers between empty slots",
         true,
         {E::NONE, E::RIPPLE, E::NONE, E::BREATH, code(255)},
         E::MULTILAYER,
         {E::BREATH, E::RIPPLE}},
        {"nothing but 255",
         true,
         std::vector<EffectCode>(EFFECT_LIST_SLOTS, code(255)),
         E::MULTILAYER,
         {}},
        {"duplicate layers and a code beyond the effects",
         true,
         {E::BREATH, code(0x2000), E::BREATH, E::STATIC},
         E::MULTILAYER,
         {E::STATIC, E::BREATH, E::BREATH, code(0x2000)}},
    };
    LedPage f;
    ASSERT_TRUE(f.connected());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProfileRecord& profile = f.profile();
        LayerRecord& layer = row.multiLayer ? profile.multiLayer : profile.baseLayer;
        std::fill(std::begin(layer.effectList), std::end(layer.effectList), E::NONE);
        std::copy(row.slots.begin(), row.slots.end(), layer.effectList);
        profile.shownEffect = profile.activeEffect = row.shown;
        f.page->switchProfile(f.store->currentProfile);
        ASSERT_NE(drain(), -1) << "the page kept telling itself of changes";

        // Settled: another refresh runs at most one message of its own, tells of no change
        // and sends one preview.
        f.markLog();
        f.page->refreshPreview();
        EXPECT_LE(drain(), 1);
        EXPECT_LE(f.sentSinceMark().size(), 16u);
        if (row.multiLayer) {
            EXPECT_EQ(f.page->multiLayer.menu().items, row.items);
            EXPECT_EQ(f.page->multiLayer.list.ItemCount(), int(row.items.size()));
        } else {
            EXPECT_EQ(f.page->modeItems(), row.items);
            EXPECT_EQ(f.page->modeList.ItemCount(), int(row.items.size()));
        }
    }
}

} // namespace
} // namespace lumetta::test
