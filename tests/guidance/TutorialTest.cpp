// The tutorial steps, in the trade test shop: its step "tutPickUpPile" needs the key
// "ilkalan", turns buying back on and hides the pile arrow (a), and hides the buying arrow
// when it was done in an earlier run (b).
#include "tests/trade/TradeSession.h"

#include "platform/world/Collider.h"

using namespace sf;
using namespace sf::game;
using namespace sf::tradetest;

namespace {
constexpr const char* kStep = "tutPickUpPile";

struct Tutorial : TradeShop {
    BoxCollider* buyVolume() { return find("ReceiveDesk/BuySpot")->getComponent<BoxCollider>(); }
    // A body walks into the step and out again.
    void walkThrough(const char* body) {
        Vec3 away = find(body)->position();
        place(body, find(kStep)->position());
        frames(3);
        place(body, away);
        frames(3);
    }
};
}  // namespace

TEST_F(Tutorial, StepWaitsForItsPrerequisiteAndForThePlayer) {
    struct Case {
        const char* name;
        bool prerequisite;
        bool playerEnters;  // else a tagged-"customer" body walks in
        bool done;
    };
    for (Case c : {Case{"prerequisite missing", false, true, false}, Case{"not the player", true, false, false},
                   Case{"player, prerequisite present", true, true, true}}) {
        SCOPED_TRACE(c.name);
        open([&](PreferenceStore& p) {
            if (c.prerequisite) p.setInt(PrefKeys::ilkalan, 1);
        });
        frames(2);
        buyVolume()->setEnabled(false);  // as after the first purchase
        find("Tutorial/ArrowPile")->setActive(true);
        if (!c.playerEnters) {
            SceneObject* walker = rt().createObject("Walker");
            walker->setTag("customer");
            auto* body = walker->addComponent<CapsuleCollider>();
            body->radius = 0.35f;
            body->height = 1.8f;
            body->center = {0, 0.9f, 0};
            walker->setPosition({0, 0, -8});
        }
        walkThrough(c.playerEnters ? "Player" : "Walker");
        EXPECT_EQ(prefs().hasKey(kStep), c.done);
        EXPECT_EQ(buyVolume()->enabled(), c.done);
        EXPECT_EQ(find("Tutorial/ArrowPile")->activeSelf(), !c.done);
        if (!c.done) {
            // Still pending: the player completing the prerequisite later finishes it.
            prefs().setInt(PrefKeys::ilkalan, 1);
            walkThrough("Player");
            EXPECT_TRUE(prefs().hasKey(kStep));
            EXPECT_TRUE(buyVolume()->enabled());
        }
        // Done for good: turning buying off again and re-entering runs nothing.
        buyVolume()->setEnabled(false);
        walkThrough("Player");
        EXPECT_FALSE(buyVolume()->enabled());
        TearDown();
    }
}

TEST_F(Tutorial, StepDoneInAnEarlierRunRunsBOnLoad) {
    open([](PreferenceStore& p) { p.setInt(kStep, 0); });
    EXPECT_TRUE(find("Tutorial/ArrowBuy")->activeSelf());
    frames(1);
    EXPECT_FALSE(find("Tutorial/ArrowBuy")->activeSelf());
    EXPECT_FALSE(find("Tutorial/ArrowPile")->activeSelf());  // a did not run
}
