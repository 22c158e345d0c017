// The first shop completed the way a player completes it: standing in its last zone with the
// money to pay. The level panel's confetti, the prize's first quarter and the board's count
// follow from the shop's own content.
#include "core/PrefKeys.h"
#include "guidance/NamesAndScores.h"
#include "guidance/PrizeSpritesManager.h"
#include "trade/UICameraController.h"
#include "tests/guidance/ShippedGame.h"

using namespace sf;
using namespace sf::game;
using namespace sf::test;

TEST_F(ShippedGame, BuyingTheFirstShopsLastZoneShowsConfettiThePrizeAndTheRank) {
    {
        // Every zone before the last one bought in an earlier run, and money to spare.
        auto store = PreferenceStore::openFile(dir.at("prefs.db"), nullptr);
        for (const char* zone : {"Shop1EastWing", "Shop1Washer2", "Shop1SellDesk2", "PaletSistemi", "Shop1Worker",
                                 "Shop1Decor"})
            store->setInt(zone, 1);
        store->setInt(PrefKeys::Score, 100000);
        store->setInt(PrefKeys::baslangicpara, 1);
    }
    start();
    auto* confetti = rt().findFirst<UICameraController>();
    ASSERT_NE(confetti, nullptr);
    ASSERT_TRUE(confetti->_particleConfetiEffect);
    EXPECT_FALSE(confetti->_particleConfetiEffect->activeSelf());

    find("Player")->setPosition(find("ZoneOpening")->position());
    auto* ui = game::Managers::UIManager::Instance.get();
    for (int i = 0; i < 60 * 60 && ui->currentLevel == 2; ++i) sim->step();
    ASSERT_EQ(ui->currentLevel, 3) << "the last zone completes the level";
    EXPECT_TRUE(confetti->_particleConfetiEffect->activeSelf());

    runFor(4.5);
    auto* prize = get<PrizeSpritesManager>("Boot/Canvas/LevelCompleted/PrizePanel");
    EXPECT_EQ(prize->percentageText->text, "25%");
    EXPECT_EQ(prefs().getFloat(PrefKeys::PrizeSpritePercentage), 25.0f);
    auto* you = get<NamesAndScores>("LeaderBoard/Board/You");
    EXPECT_EQ(you->rank->text, "#545");
    EXPECT_EQ(you->score->text, "105");
}
