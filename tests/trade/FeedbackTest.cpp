// Screen feedback (money pieces, pooled interface effects, confetti) and the automatic doors,
// on small worlds built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "core/Events.h"
#include "core/PoolSystem.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UIParticle.h"
#include "platform/world/CharacterController.h"
#include "trade/DoorOpener.h"
#include "trade/MoneyTransformer.h"
#include "trade/UICameraController.h"
#include "trade/VfxManager.h"

using namespace sf;
using namespace sf::game;

namespace {
constexpr float kDt = 1.0f / 60;

struct World : testing::Test {
    Runtime rt;
    TweenSystem tweens{rt};
    ~World() override { rt.removeSystem(&tweens); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};

// --- money pieces --------------------------------------------------------------------------

TEST(MoneyShares, TenPiecesPayExactlyTheTruncatedAmountInAFixedOrder) {
    struct Case {
        float amount;
        std::vector<int> shares;
    };
    const Case cases[] = {
        {25, {3, 3, 3, 3, 3, 2, 2, 2, 2, 2}},
        {25.9f, {3, 3, 3, 3, 3, 2, 2, 2, 2, 2}},
        {7, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
        {0.5f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {-13, {-2, -2, -2, -1, -1, -1, -1, -1, -1, -1}},
        {std::nanf(""), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const int32_t total = MoneyTransformer::TotalOf(c.amount);
        std::vector<int> got;
        for (int i = 0; i < MoneyTransformer::kPieces; ++i)
            got.push_back(MoneyTransformer::PieceShare(total, MoneyTransformer::kPieces, i));
        EXPECT_EQ(got, c.shares) << c.amount;
        EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), total) << c.amount;
    }
    EXPECT_EQ(MoneyTransformer::TotalOf(1e12f), 2147483520);
    EXPECT_EQ(MoneyTransformer::TotalOf(-1e12f), -2147483520);
}

TEST(MoneyPieces, CoinsWhenIsCoinElseNotes) {
    Runtime rt;
    Template note{"templates/note.json", rt.createTemplateObject("Note")};
    Template coin{"templates/coin.json", rt.createTemplateObject("Coin")};
    for (bool isCoin : {false, true}) {
        SceneObject* o = rt.createStagedObject("Money");
        auto* m = o->addComponent<MoneyTransformer>();
        m->money2D = &note;
        m->coin2D = &coin;
        m->isCoin = isCoin;
        rt.commitStaged(o);
        EXPECT_EQ(m->objectToSpawn.get(), isCoin ? &coin : &note);
    }
}

// --- pooled interface effects --------------------------------------------------------------

struct Effects : World {
    // An effect burst of `life` seconds on an object, not playing until asked.
    static ParticleEffect* burst(SceneObject* o, float life) {
        auto* fx = o->addComponent<ParticleEffect>();
        fx->screenSpace = true;
        fx->looping = false;
        fx->duration = 0.1f;
        fx->emissionRate = 0;
        fx->burstCount = 4;
        fx->startLifetime = life;
        fx->playOnAwake = false;
        return fx;
    }
};

TEST_F(Effects, TheStopActionStopsAtTheFirstChildWithoutAnEffect) {
    SceneObject* root = rt.createObject("Sparkle");
    burst(root, 1);
    ParticleEffect* first = burst(rt.createObject("A", root), 1);
    rt.createObject("Plain", root);
    ParticleEffect* after = burst(rt.createObject("B", root), 1);
    VfxManager::MakeParticleSystemDisableAfterPlay(*root);
    EXPECT_EQ(root->getComponent<ParticleEffect>()->stopAction, StopAction::Disable);
    EXPECT_EQ(first->stopAction, StopAction::Disable);
    EXPECT_EQ(after->stopAction, StopAction::None);
}

TEST_F(Effects, AnEffectRequestPlaysAFreePooledCopyThatReturnsWhenItEnds) {
    SceneObject* protoRoot = rt.createTemplateObject("Sparkle");
    Template proto{"templates/sparkle.json", protoRoot};
    burst(protoRoot, 0.5f);
    burst(rt.createTemplateObject("Ring", protoRoot), 0.3f);

    SceneObject* poolObj = rt.createStagedObject("Pool");
    auto* pool = poolObj->addComponent<PoolSystem>();
    pool->pools.push_back({"sparkle", &proto, 1});
    rt.commitStaged(poolObj);
    SceneObject* ui = rt.createObject("Interface");
    ui->addComponent<VfxManager>();
    frames(1);

    Events::SpawnVFXForUIEvent.raise("sparkle", {120, -40, 0}, 2.5f);
    SceneObject* copy = pool->poolDictionary["sparkle"].back().get();
    ASSERT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->parent(), ui);
    EXPECT_EQ(copy->position(), Vec3(120, -40, 0));
    ASSERT_NE(copy->getComponent<UIParticle>(), nullptr);
    EXPECT_FLOAT_EQ(copy->getComponent<UIParticle>()->scale, 2.5f);
    EXPECT_TRUE(copy->getComponent<ParticleEffect>()->isPlaying());
    EXPECT_TRUE(copy->child(0)->getComponent<ParticleEffect>()->isPlaying());

    // In use: a second request shows nothing.
    Events::SpawnVFXForUIEvent.raise("sparkle", {0, 0, 0}, 1);
    EXPECT_EQ(copy->position(), Vec3(120, -40, 0));
    Events::SpawnVFXForUIEvent.raise("unknown", {0, 0, 0}, 1);

    frames(40);  // both bursts have died: the copy switched itself off
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->child(0)->activeSelf());

    // Free again, and its ring plays again too.
    Events::SpawnVFXForUIEvent.raise("sparkle", {1, 2, 0}, 1);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_TRUE(copy->child(0)->activeInHierarchy());
    EXPECT_TRUE(copy->child(0)->getComponent<ParticleEffect>()->isPlaying());

    ui->setActive(false);  // no longer listening
    frames(40);
    Events::SpawnVFXForUIEvent.raise("sparkle", {5, 5, 0}, 1);
    EXPECT_FALSE(copy->activeInHierarchy());
}

TEST_F(Effects, ConfettiShowsOnLevelCompletedAndHidesOnStop) {
    SceneObject* holder = rt.createObject("UICamera");
    SceneObject* confetti = rt.createObject("Confetti");
    confetti->setActive(false);
    auto* c = holder->addComponent<UICameraController>();
    c->_particleConfetiEffect = confetti;
    Events::LevelCompletedEvent.raise();
    EXPECT_TRUE(confetti->activeSelf());
    Events::StopConfettiesEvent.raise();
    EXPECT_FALSE(confetti->activeSelf());
    holder->setActive(false);
    Events::LevelCompletedEvent.raise();
    EXPECT_FALSE(confetti->activeSelf());
}

// --- doors ---------------------------------------------------------------------------------

struct Door : World {
    DoorOpener* door = nullptr;
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    void SetUp() override {
        SceneObject* o = rt.createObject("Door");
        o->setPosition({-4, 0, 10});
        left = rt.createObject("Left", o);
        left->setLocalPosition({-0.8f, 0, 0});
        right = rt.createObject("Right", o);
        right->setLocalPosition({0.8f, 0, 0});
        door = o->addComponent<DoorOpener>();
        frames(1);
    }
    Collider* body(const char* tag) {
        SceneObject* o = rt.createObject(tag);
        o->setTag(tag);
        return o->addComponent<CharacterController>();
    }
    bool open() const { return left->position() == Vec3(-5.55f, 0, 10) && right->position() == Vec3(-2.45f, 0, 10); }
    bool closed() const { return left->position() == Vec3(-4.8f, 0, 10) && right->position() == Vec3(-3.2f, 0, 10); }
};

TEST_F(Door, OpensInTwoTenthsForThePlayerAndCustomersOnly) {
    struct Case {
        const char* tag;
        bool opens;
    };
    for (Case c : {Case{"Player", true}, Case{"customer", true}, Case{"ai", false}, Case{"Untagged", false}}) {
        Collider* b = body(c.tag);
        door->onBodyEntered(*b);
        frames(12);
        EXPECT_EQ(open(), c.opens) << c.tag;
        EXPECT_EQ(closed(), !c.opens) << c.tag;
        door->onBodyLeft(*b);
        frames(12);
        EXPECT_TRUE(closed()) << c.tag;
    }
}

TEST_F(Door, StaysOpenUntilTheLastQualifyingBodyHasLeft) {
    Collider* player = body("Player");
    Collider* customer = body("customer");
    door->onBodyEntered(*player);
    door->onBodyEntered(*customer);
    frames(12);
    door->onBodyLeft(*customer);
    frames(12);
    EXPECT_TRUE(open()) << "the player is still in the doorway";
    EXPECT_EQ(door->insideCount(), 1);
    door->onBodyLeft(*customer);  // a repeated leave changes nothing
    door->onBodyLeft(*player);
    frames(12);
    EXPECT_TRUE(closed());
}

TEST_F(Door, LeavingWhileItOpensTurnsTheLeavesBackFromWhereTheyAre) {
    Collider* player = body("Player");
    door->onBodyEntered(*player);
    frames(6);
    const float halfway = left->position().x;
    EXPECT_LT(halfway, -4.8f);
    EXPECT_GT(halfway, -5.55f);
    door->onBodyLeft(*player);
    frames(1);
    EXPECT_GT(left->position().x, halfway) << "heading back, not first to the open position";
    frames(12);
    EXPECT_TRUE(closed());
}

}  // namespace
