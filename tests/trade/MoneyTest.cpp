#include "tests/trade/TradeSession.h"

#include "platform/services/Haptics.h"
#include "trade/MoneyManager.h"

using namespace sf;
using namespace sf::game;
using namespace sf::tradetest;

namespace {
struct Money : TradeShop {
    MoneyManager* pile() { return find("SellDesk/MoneyPile")->getComponent<MoneyManager>(); }
    Vec3 local(size_t i) { return pile()->moneyList[i]->position() - pile()->moneyList[0]->position(); }
};
}  // namespace

TEST_F(Money, TenNotesFillALayerAndStartTheNext) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::moneyold, 1); });
    frames(130);  // past the 2.1 s capture of the marker
    pile()->MoneyCreaterRacing(10);
    frames(40);
    ASSERT_EQ(pile()->moneyList.size(), 10u);
    MoneyManager& m = *pile();
    ASSERT_TRUE(m.stackData);
    // Cell 9 is cell 0 one layer up.
    Vec3 d = local(9);
    EXPECT_NEAR(d.y, m.stackData->Y(), 1e-4);
    EXPECT_NEAR(std::abs(d.x) + std::abs(d.z), 0, 1e-4);
    EXPECT_NEAR(local(8).y, 0, 1e-4);
}

TEST_F(Money, TwelveNotesPayOneEachFrameAndOverlappingCollectionsPayOnce) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::moneyold, 1); });
    frames(130);
    pile()->MoneyCreaterRacing(6);
    pile()->MoneyCreaterRacing(6);  // two payouts interleave
    frames(30);
    ASSERT_EQ(pile()->moneyList.size(), 12u);
    int pulses = Haptics::of(rt()).pulseCount();
    Ref<SceneObject> player = find("Player");
    pile()->startRoutine(pile()->MoneyCollecting(player));
    frames(3);
    // The player re-enters while the first collection runs: a second snapshot.
    pile()->startRoutine(pile()->MoneyCollecting(player));
    frames(20);
    EXPECT_TRUE(pile()->moneyList.empty());
    EXPECT_EQ(balance(), 60);
    EXPECT_EQ(Haptics::of(rt()).pulseCount() - pulses, 12);
}
