// The truck's deliveries onto its pile and the trash can's dumping of the carry stack.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Events.h"
#include "core/ItemController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/world/CharacterController.h"
#include "player/PlayerStackController.h"
#include "production/StackSystem.h"
#include "production/TrashCanController.h"
#include "production/TruckController.h"

using namespace sf;
using namespace sf::game;

namespace {
constexpr float kDt = 1.0f / 60;

// Base fixture that steps a private runtime by hand, so every timing below is a count of 1/60 s
// frames. Declaration order matters: tweens is built on rt, so it must come after it, and members
// are destroyed in reverse order.
struct World : testing::Test {
    Runtime rt;
    TweenSystem tweens{rt};
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    // The body runs while every member is still alive. Since tweens is destroyed before rt, the
    // runtime has to let go of it here or it would be left with a dangling system.
    ~World() override { rt.removeSystem(&tweens); }
    void SetUp() override { rt.setPrefs(prefs.get()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};

// --- truck ---------------------------------------------------------------------------------

struct Truck : World {
    StackSO spacing;
    SceneObject* packageRoot = nullptr;
    std::unique_ptr<Template> package;
    TruckController* truck = nullptr;
    StackSystem* pile = nullptr;

    // Each component's references are filled in between createStagedObject and commitStaged. One
    // frame is then run, so tests start from an already running truck. With the root at x = 10,
    // the pile marker at local x = -3 starts at world x = 7.
    void SetUp() override {
        World::SetUp();
        spacing.x = 0.6f;
        spacing.y = 0.5f;
        spacing.z = 0.7f;
        packageRoot = rt.createTemplateObject("Package");
        package = std::make_unique<Template>("templates/package.json", packageRoot);
        SceneObject* root = rt.createStagedObject("Truck");
        root->setPosition({10, 0, 0});
        SceneObject* from = rt.createStagedObject("Back", root);
        from->setLocalPosition({0, 1.5f, -2});
        SceneObject* marker = rt.createStagedObject("PileDrop", root);
        marker->setLocalPosition({-3, 0, 0});
        truck = root->addComponent<TruckController>();
        truck->instantiatePos = from;
        truck->materialPrefab = package.get();
        pile = root->addComponent<StackSystem>();
        pile->materialDropPos = marker;
        pile->stackData = &spacing;
        rt.commitStaged(root);
        frames(1);
    }
    // Tests read this list as throw order: back() is the newest package and index 0 the oldest.
    // Packages must stay root objects to be counted, and those awaiting destruction are left out.
    std::vector<SceneObject*> packages() const {
        std::vector<SceneObject*> out;
        for (SceneObject* o : rt.roots())
            if (o->name() == "Package" && !o->destroyPending()) out.push_back(o);
        return out;
    }
    // CellPosition is relative to the truck, so it is converted to world space to compare with
    // object positions. The expected cells come from the pile's own layout, so the tests check
    // where packages land against it, not the spacing itself.
    Vec3 cell(int k) { return truck->object().transformPoint(pile->CellPosition(k)); }
};

// One round is 11 + 1 + 21 + 3 = 36 frames, or 0.6 s: a 0.2 s wait, then 0.4 s of flight. Each
// round ends with the landing, so at most one package is in the air here.
TEST_F(Truck, OneEventThrowsOnePackageThatLandsOnTheNextCellAfterSixTenths) {
    for (int k = 0; k < 5; ++k) {
        truck->TruckMovement();
        frames(11);  // 0.18 s: not thrown yet
        EXPECT_EQ(packages().size(), size_t(k)) << k;
        frames(1);   // 0.2 s: thrown from the truck's back (and one frame on its way)
        ASSERT_EQ(packages().size(), size_t(k + 1)) << k;
        SceneObject* p = packages().back();
        // The package has already flown for one frame, so it is only near the throw point, hence
        // the wide tolerance.
        EXPECT_LT(distance(p->position(), truck->instantiatePos->position()), 0.5f);
        frames(21);  // 0.55 s: still in the air, the marker not moved
        EXPECT_EQ(pile->materialDropPos->position(), cell(k)) << k;
        EXPECT_GT(distance(p->position(), cell(k)), 0.01f);
        frames(3);   // 0.6 s: landed on its cell, the marker on the next
        EXPECT_EQ(p->position(), cell(k)) << k;
        EXPECT_EQ(pile->materialDropPos->position(), cell(k + 1)) << k;
    }
}

TEST_F(Truck, TwoPackagesInTheAirAtOnceLandOnConsecutiveCells) {
    // The first package flies from 0.2 to 0.6 s and the second from 0.5 to 0.9 s. At the second
    // throw the marker still stands on cell 0, so a throw aimed at the marker's current place
    // would put both packages on one cell.
    truck->TruckMovement();
    frames(18);  // 0.3 s
    truck->TruckMovement();
    frames(60);
    auto ps = packages();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]->position(), cell(0));
    EXPECT_EQ(ps[1]->position(), cell(1));
    EXPECT_EQ(pile->materialDropPos->position(), cell(2));
}

// --- trash can -----------------------------------------------------------------------------

struct Trash : World {
    AnimatorGraph lid;
    SceneObject* player = nullptr;
    CharacterController* body = nullptr;
    PlayerStackController* carry = nullptr;
    TrashCanController* can = nullptr;
    Animator* anim = nullptr;
    int stacked = 0;
    int sub = 0;

    void SetUp() override {
        World::SetUp();
        // The event outlives the fixture and the lambda captures this, so the subscription id is
        // kept for TearDown to remove it.
        sub = Events::MaterialStackedEvent.subscribe([this] { ++stacked; });
        lid.parameters.push_back({"open", AnimParamKind::Bool, false, 0, 0});
        lid.states.push_back({"Closed", {}, 1, "", AnimLoopMode::FromClip, {}});

        player = rt.createObject("Player");
        player->setTag("Player");
        body = player->addComponent<CharacterController>();
        carry = player->addComponent<PlayerStackController>();
        // Nine slots in one column at x = 0, from height 1 to 3.4. Both lists share the same
        // hands, so an item's slot is the same whichever list is in use.
        for (int i = 0; i < 9; ++i) {
            SceneObject* hand = rt.createObject("Hand" + std::to_string(i), player);
            hand->setLocalPosition({0, 1 + 0.3f * float(i), 0.5f});
            carry->stackTransform.push_back(hand);
            carry->stackTransformPalet.push_back(hand);
        }
        SceneObject* root = rt.createStagedObject("TrashCan");
        root->setPosition({10, 0, 0});
        SceneObject* inside = rt.createStagedObject("TrashPos", root);
        inside->setLocalPosition({0, 0.4f, 0});
        SceneObject* model = rt.createStagedObject("Model", root);
        anim = model->addComponent<Animator>();
        anim->graph = &lid;
        can = root->addComponent<TrashCanController>();
        can->trashPos = inside;
        rt.commitStaged(root);
        frames(1);
    }
    void TearDown() override { Events::MaterialStackedEvent.unsubscribe(sub); }

    // Puts an item straight into the player's stack without going through a pickup. The slot index
    // is the count before push_back, so the first item goes to slot 0; pushing first would leave a
    // gap at the bottom.
    SceneObject* carried(DirtyItems kind, IsDirty state) {
        SceneObject* o = rt.createObject("Item");
        auto* ic = o->addComponent<ItemController>();
        ic->currentItem = kind;
        ic->isDirty = state;
        int i = carry->carriedCount();
        o->setParent(carry->ActiveSlot(i), false);
        carry->stackedMaterials.push_back(o);
        return o;
    }
    Collider* bodyTagged(const char* tag) {
        SceneObject* o = rt.createObject(tag);
        o->setTag(tag);
        return o->addComponent<CharacterController>();
    }
};

// Times of the throws (an item leaves its slot towards the can) and of the landings (it leaves
// the carried list), in seconds after entering.
TEST_F(Trash, ThrowsEveryKindBottomFirstOnTimeAndEachLeavesTheListOnLanding) {
    std::vector<SceneObject*> items = {carried(DirtyItems::item1, IsDirty::dirty), carried(DirtyItems::item2, IsDirty::clean),
                                       carried(DirtyItems::item6, IsDirty::dirty), carried(DirtyItems::item3, IsDirty::clean),
                                       carried(DirtyItems::item1, IsDirty::clean)};
    // Landing destroys the items, so the loop follows them through refs, which turn null, instead
    // of the raw pointers.
    std::vector<Ref<SceneObject>> refs(items.begin(), items.end());
    std::vector<Vec3> slotAt;
    for (SceneObject* o : items) slotAt.push_back(o->position());
    can->onBodyEntered(*body);
    EXPECT_TRUE(anim->getBool("open"));

    // -1 means not seen yet, so only the first frame of each change is recorded.
    std::vector<float> thrown(5, -1), landed(5, -1);
    const double start = rt.time();
    // 120 frames are 2 s, well past the last landing at 1.1 + 0.25 = 1.35 s.
    for (int f = 0; f < 120; ++f) {
        frames(1);
        const float t = float(rt.time() - start);
        for (size_t i = 0; i < 5; ++i) {
            SceneObject* o = refs[i].get();
            // Only a throw moves an item along x: the re-seats move it down its column.
            if (thrown[i] < 0 && o && std::fabs(o->position().x - slotAt[i].x) > 1e-3f) thrown[i] = t;
            bool listed = std::find(carry->stackedMaterials.begin(), carry->stackedMaterials.end(), refs[i]) !=
                          carry->stackedMaterials.end();
            if (landed[i] < 0 && !listed) landed[i] = t;
        }
    }
    // Throw i is due at 0.1 + 0.25 * i. A flight also takes 0.25 s, so each throw coincides with
    // the previous landing: item 1 leaves at 0.35 s, just as item 0 lands.
    const float expected[] = {0.1f, 0.35f, 0.6f, 0.85f, 1.1f};
    for (size_t i = 0; i < 5; ++i) {
        // Within a frame of the nominal times.
        EXPECT_NEAR(thrown[i], expected[i], kDt + 1e-4f) << i;
        EXPECT_NEAR(landed[i] - thrown[i], 0.25f, kDt + 1e-4f) << i;
        EXPECT_FALSE(refs[i]) << "destroyed on landing " << i;
    }
    EXPECT_EQ(carry->carriedCount(), 0);
    EXPECT_EQ(stacked, 5);
    EXPECT_TRUE(anim->getBool("open"));  // until a body leaves
}

TEST_F(Trash, AnyBodyLeavingStopsTheThrowsAndClosesTheLidTheRestStayCarried) {
    for (int i = 0; i < 4; ++i) carried(DirtyItems::item2, IsDirty::dirty);
    // A copy, because the player's own list shrinks as items land.
    std::vector<Ref<SceneObject>> refs = carry->stackedMaterials;
    can->onBodyEntered(*body);
    frames(24);  // 0.4 s: the first landed, the second in the air
    // The tag differs from the player's on purpose: entering is filtered by tag, leaving is not.
    Collider* customer = bodyTagged("customer");
    can->onBodyLeft(*customer);
    EXPECT_FALSE(anim->getBool("open"));
    // The third throw was due at 0.6 s, so 2 s more shows it was cancelled and not merely late.
    frames(120);
    EXPECT_FALSE(refs[0]);
    EXPECT_FALSE(refs[1]) << "the item in the air still lands";
    ASSERT_EQ(carry->carriedCount(), 2);
    EXPECT_EQ(carry->stackedMaterials[0], refs[2]);
    EXPECT_EQ(carry->stackedMaterials[1], refs[3]);
    // Settled at the bottom, so the next item picked up gets a free slot.
    EXPECT_EQ(refs[2]->parent(), carry->ActiveSlot(0));
    EXPECT_EQ(refs[3]->parent(), carry->ActiveSlot(1));

    // Entering again throws the rest from a fresh copy.
    can->onBodyEntered(*body);
    // Two items need 0.35 + 0.25 = 0.6 s, so 1 s is enough.
    frames(60);
    EXPECT_EQ(carry->carriedCount(), 0);
}

TEST_F(Trash, EnteringEmptyHandedOnlyOpensTheLidAndOtherTagsDoNothing) {
    can->onBodyEntered(*bodyTagged("ai"));
    EXPECT_FALSE(anim->getBool("open"));
    can->onBodyEntered(*body);
    // Runs well past the 0.1 s at which a first throw would come, so the empty stack has had its
    // turn without raising the event.
    frames(60);
    EXPECT_TRUE(anim->getBool("open"));
    EXPECT_EQ(stacked, 0);
}

}  // namespace
