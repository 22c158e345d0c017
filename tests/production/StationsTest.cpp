/*
 * Drives the pick-up and drop-off stations in a bare runtime by calling their body callbacks
 * directly and stepping frames of 1/60 s. Items travel from a station's singleMaterial list to the
 * carry stack of a player or worker, and from there to the materials list of a pile's owner. At
 * each stop the list and the layout's marker have to agree, since the marker stands on the next
 * free cell. The tests build their objects first, run one frame so that the components can start,
 * and only then lay items or enter. Stack changes made by the player are counted through a global
 * event, which workers must not raise.
 */
#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/ItemController.h"
#include "core/PrefKeys.h"
#include "platform/scene/Runtime.h"
#include "platform/services/Haptics.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/world/CharacterController.h"
#include "player/PlayerStackController.h"
#include "production/AddMaterialToDesk.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetDirtyProducts.h"
#include "production/GetMaterialFromMachine.h"
#include "production/LevelSetupPile.h"
#include "production/StackSystem.h"

using namespace sf;
using namespace sf::game;

namespace {
// With this step 0.2 s are 12 frames, and 0.12 s fall between the 7th and the 8th.
constexpr float kDt = 1.0f / 60;

// A worker's carry stack, as the hired workers will have it.
struct TestWorker : Component, IWorkerStack {
    std::vector<Ref<SceneObject>> carried;
    std::vector<Ref<SceneObject>> slots;
    // Lower than the five slots makeWorker() creates, so a worker that stops at three was stopped
    // by this limit and not by a lack of slots.
    int max = 3;
    // Counts the requests to close up the stack; this worker moves nothing in response.
    int reseats = 0;
    std::vector<Ref<SceneObject>>& WorkerStackedMaterials() override { return carried; }
    int WorkerMaxStackCount() const override { return max; }
    // Gives null past the last slot instead of reading beyond the vector.
    SceneObject* WorkerSlot(int i) const override { return i < int(slots.size()) ? slots[size_t(i)].get() : nullptr; }
    void StackPositionHandler() override { ++reseats; }
};

// Holds the runtime, an in-memory store and the builders for players, workers, items and stations.
// Tests call makePlayer() or makeWorker() themselves, so the pointers stay null for a body a test
// does not create.
struct Floor : testing::Test {
    Runtime rt;
    // Built from rt, so it has to be declared after it.
    TweenSystem tweens{rt};
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    // One spacing is shared by the layouts of all stations a test builds.
    StackSO spacing;
    SceneObject* player = nullptr;
    CharacterController* body = nullptr;
    PlayerStackController* carry = nullptr;
    SceneObject* worker = nullptr;
    CharacterController* workerBody = nullptr;
    TestWorker* workerStack = nullptr;
    int stackedEvents = 0;
    int sub = 0;

    void SetUp() override {
        // The store is attached before any component exists, so values such as the carry capacity
        // can be read from it at start.
        rt.setPrefs(prefs.get());
        sub = Events::MaterialStackedEvent.subscribe([this] { ++stackedEvents; });
    }
    // The event outlives the fixture and the handler captures this, so a subscription left behind
    // would call into a destroyed object.
    void TearDown() override { Events::MaterialStackedEvent.unsubscribe(sub); }
    // tweens is destroyed before rt, as members go in reverse order; taking it out first keeps the
    // runtime from holding a dead system.
    ~Floor() override { rt.removeSystem(&tweens); }

    void makePlayer() {
        player = rt.createObject("Player");
        player->setTag("Player");
        player->setPosition({5, 0, 5});
        body = player->addComponent<CharacterController>();
        carry = player->addComponent<PlayerStackController>();
        // Nine slots of each kind cover the largest capacity used here, 5 + 4 purchased. Hands and
        // pallet sit at different places, so a parent check tells which set was used.
        for (int i = 0; i < 9; ++i) {
            SceneObject* hand = rt.createObject("Hand" + std::to_string(i), player);
            hand->setLocalPosition({0, 1 + 0.3f * float(i), 0.5f});
            carry->stackTransform.push_back(hand);
            SceneObject* pallet = rt.createObject("Pallet" + std::to_string(i), player);
            pallet->setLocalPosition({0, 0.5f + 0.3f * float(i), -0.8f});
            carry->stackTransformPalet.push_back(pallet);
        }
    }
    void makeWorker() {
        worker = rt.createObject("Worker");
        worker->setTag("ai");
        workerBody = worker->addComponent<CharacterController>();
        workerStack = worker->addComponent<TestWorker>();
        for (int i = 0; i < 5; ++i) workerStack->slots.push_back(rt.createObject("W" + std::to_string(i), worker));
    }
    SceneObject* item(DirtyItems kind, IsDirty state) {
        SceneObject* o = rt.createObject("Item");
        auto* ic = o->addComponent<ItemController>();
        ic->currentItem = kind;
        ic->isDirty = state;
        // The order of the two children matters: child 0 is the look on a pile, child 1 the look
        // while carried, and a pick-up switches from one to the other.
        rt.createObject("OnPile", o);
        rt.createObject("Carried", o)->setActive(false);
        return o;
    }
    // A pile owner with its layout and a station below it.
    template <class Station>
    Station* station(const char* name, Vec3 at, LevelSetupPile** ownerOut = nullptr) {
        // The owner and its layout sit on the root and the station on a child, so the station has
        // to find its pile above itself. ownerOut hands back the owner whose materials list the
        // drop-off tests read.
        SceneObject* root = rt.createObject(name);
        root->setPosition(at);
        SceneObject* marker = rt.createObject("Drop", root);
        auto* layout = root->addComponent<StackSystem>();
        layout->materialDropPos = marker;
        layout->stackData = &spacing;
        auto* owner = root->addComponent<LevelSetupPile>();
        if (ownerOut) *ownerOut = owner;
        SceneObject* volume = rt.createObject("Station", root);
        // Decided at compile time: drop-off stations get a second layout on their own object, with
        // a marker of its own, while pick-up stations have just the root's.
        if constexpr (std::is_base_of_v<AddMaterialBase, Station>) {
            // Drop-off stations lay out the pile they stand on.
            root->getComponent<StackSystem>()->materialDropPos = marker;
            auto* own = volume->addComponent<StackSystem>();
            own->materialDropPos = rt.createObject("Drop", volume);
            own->stackData = &spacing;
        }
        return volume->addComponent<Station>();
    }
    // Lays n items on a pick-up station's pile, as the pile's owner does.
    template <class Station>
    void lay(Station* s, std::vector<SceneObject*> items) {
        // The last item given ends up on top and is the first to be picked up.
        for (SceneObject* o : items) {
            // The marker's place is read before DropPointHandle() moves it on; the other way
            // round, the first item would land on cell 1 and cell 0 would stay empty.
            o->setPosition(s->PileLayout()->materialDropPos->position());
            s->singleMaterial.push_back(o);
            s->PileLayout()->DropPointHandle();
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    // Rounds to whole frames: 0.13 s is 7.8 and becomes 8. Without the half, the cast would cut it
    // to 7, which is too short for a 0.12 s step.
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }
    int pulses() { return Haptics::of(rt).pulseCount(); }
};
}  // namespace

TEST_F(Floor, PickUpTakesTopFirstOnePerJumpUpToTheCapacity) {
    makePlayer();
    auto* s = station<GetDirtyProducts>("Receiving", {0, 0, 0});
    s->progressTime = 0.2f;
    frames(1);
    std::vector<SceneObject*> laid;
    for (int i = 0; i < 7; ++i) laid.push_back(item(DirtyItems::item1, IsDirty::dirty));
    lay(s, laid);
    StackSystem* layout = s->PileLayout();
    s->onBodyEntered(*body);
    // The first item moves at once, the others one per 0.2 s.
    ASSERT_EQ(carry->carriedCount(), 1);
    // Seven items were laid, so the top one is laid[6]. It joins the carry stack and its slot as
    // the jump starts, not when it lands.
    EXPECT_EQ(carry->stackedMaterials[0].get(), laid[6]);
    EXPECT_EQ(laid[6]->parent(), carry->stackTransform[0].get());
    EXPECT_FALSE(laid[6]->child(0)->activeSelf());
    EXPECT_TRUE(laid[6]->child(1)->activeSelf());
    // With six items left, the marker is back on cell 6, the one just freed.
    EXPECT_EQ(layout->materialDropPos->localPosition(), layout->CellPosition(6));
    // 6 frames are short of the 12 that a jump takes; the 9 after them make 15, enough for the
    // second item but not for a third.
    seconds(0.1f);
    EXPECT_EQ(carry->carriedCount(), 1);
    seconds(0.15f);
    EXPECT_EQ(carry->carriedCount(), 2);
    seconds(2);
    ASSERT_EQ(carry->carriedCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Taking from the top reverses the order: carried item 0 is laid[6], item 4 is laid[2].
        EXPECT_EQ(carry->stackedMaterials[size_t(i)].get(), laid[size_t(6 - i)]);
        EXPECT_EQ(laid[size_t(6 - i)]->parent(), carry->stackTransform[size_t(i)].get());
        EXPECT_NEAR(laid[size_t(6 - i)]->localPosition().y, 0, 1e-5);
    }
    EXPECT_EQ(s->singleMaterial.size(), 2u);
    EXPECT_EQ(layout->materialDropPos->localPosition(), layout->CellPosition(2));
    EXPECT_EQ(stackedEvents, 5);
    EXPECT_EQ(pulses(), 10);  // two per change
    // Full: nothing more, even after items leave the carry stack, until entering again.
    carry->stackedMaterials.pop_back();
    // A free place does not restart the chain, which ended when the stack was full. Only a new
    // entry does.
    seconds(1);
    EXPECT_EQ(carry->carriedCount(), 4);
    s->onBodyLeft(*body);
    s->onBodyEntered(*body);
    EXPECT_EQ(carry->carriedCount(), 5);
}

TEST_F(Floor, CapacityGrowsWithPurchasesAndThePalletUsesItsSlots) {
    // The purchased 4 add to the base capacity of 5. Both keys are set before the player exists,
    // because it takes them in when it starts.
    prefs->setInt(PrefKeys::maxCollected, 4);
    prefs->setInt(PrefKeys::PaletSistemi, 0);  // presence is what counts
    makePlayer();
    auto* s = station<GetMaterialFromMachine>("Output", {0, 0, 0});
    s->progressTime = 0.1f;
    frames(1);
    EXPECT_EQ(carry->maxStackCount, 9);
    std::vector<SceneObject*> laid;
    for (int i = 0; i < 12; ++i) laid.push_back(item(DirtyItems::item2, IsDirty::clean));
    lay(s, laid);
    s->onBodyEntered(*body);
    // Nine jumps of 0.1 s take 0.9 s, so the chain is over by now and 12 - 9 = 3 items stay on the
    // pile.
    seconds(2);
    ASSERT_EQ(carry->carriedCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(carry->stackedMaterials[size_t(i)]->parent(), carry->stackTransformPalet[size_t(i)].get());
    EXPECT_EQ(s->singleMaterial.size(), 3u);
}

TEST_F(Floor, LeavingStopsTheChainAfterTheJumpInFlightAndReenteringDoublesIt) {
    makePlayer();
    auto* s = station<GetDirtyProducts>("Receiving", {0, 0, 0});
    s->progressTime = 0.5f;
    frames(1);
    std::vector<SceneObject*> laid;
    for (int i = 0; i < 5; ++i) laid.push_back(item(DirtyItems::item1, IsDirty::dirty));
    lay(s, laid);
    s->onBodyEntered(*body);
    // Leaves in the middle of the first 0.5 s jump.
    seconds(0.2f);
    s->onBodyLeft(*body);
    seconds(1);
    EXPECT_EQ(carry->carriedCount(), 1);  // the item in flight landed, no next one
    EXPECT_NEAR(laid[4]->localPosition().y, 0, 1e-5);
    // Re-entering while a jump is in flight: the old chain's step also goes on.
    s->onBodyEntered(*body);  // item 2 jumps
    seconds(0.2f);
    s->onBodyLeft(*body);
    // Item 3 leaves at 0.2 s and lands at 0.7 s. Being inside again is enough for item 2's landing
    // to continue, so two chains now run side by side.
    s->onBodyEntered(*body);  // item 3 jumps; item 2's landing continues its own chain
    EXPECT_EQ(carry->carriedCount(), 3);
    // The clock is at 0.6 s: past item 2's landing, before item 3's.
    seconds(0.4f);            // item 2 lands: item 4 starts
    EXPECT_EQ(carry->carriedCount(), 4);
    // At 0.8 s item 3 has landed as well. Item 4 is still in the air until 1.0 s, so item 5 can
    // only come from the second chain.
    seconds(0.2f);            // item 3 lands: item 5 starts
    EXPECT_EQ(carry->carriedCount(), 5);
    EXPECT_TRUE(s->singleMaterial.empty());
}

TEST_F(Floor, EnteringAnEmptyPileWaitsForTheNextVisit) {
    makePlayer();
    auto* s = station<GetDirtyProducts>("Receiving", {0, 0, 0});
    frames(1);
    s->onBodyEntered(*body);
    // Laid while the player already stands inside. The pile was empty on entry, so no chain was
    // started that could notice it.
    lay(s, {item(DirtyItems::item1, IsDirty::dirty)});
    seconds(1);
    EXPECT_EQ(carry->carriedCount(), 0);
    s->onBodyLeft(*body);
    s->onBodyEntered(*body);
    EXPECT_EQ(carry->carriedCount(), 1);
}

TEST_F(Floor, WorkerTakesOnePerPhysicsStepSilently) {
    makePlayer();
    makeWorker();
    auto* s = station<GetMaterialFromMachine>("Output", {0, 0, 0});
    frames(1);
    std::vector<SceneObject*> laid;
    for (int i = 0; i < 5; ++i) laid.push_back(item(DirtyItems::item1, IsDirty::clean));
    lay(s, laid);
    // Each call stands for one physics step and moves at most one item; the last two calls find
    // the worker full.
    for (int i = 0; i < 5; ++i) s->onBodyStays(*workerBody);
    EXPECT_EQ(workerStack->carried.size(), 3u);  // its own limit
    EXPECT_EQ(workerStack->carried[0].get(), laid[4]);
    EXPECT_EQ(laid[4]->parent(), workerStack->slots[0].get());
    EXPECT_EQ(stackedEvents, 0);
    // A body tagged "ai" without a carry stack is ignored.
    SceneObject* stranger = rt.createObject("Stranger");
    // The tag alone is not enough: the station also needs a carry stack on the body, and without
    // one the pile keeps its two items.
    stranger->setTag("ai");
    s->onBodyStays(*stranger->addComponent<CharacterController>());
    EXPECT_EQ(s->singleMaterial.size(), 2u);
}

TEST_F(Floor, DropOffUnloadsOnlyTheAcceptedItemsTopFirst) {
    makePlayer();
    LevelSetupPile* machine = nullptr;
    auto* s = station<AddMaterialToMachine>("Washer", {3, 0, 0}, &machine);
    // Kind and state both have to match. Below, b fails on the kind and c on the state.
    s->levelMachine = DirtyItems::item1;
    s->_isDirty = IsDirty::dirty;
    auto* src = station<GetDirtyProducts>("Receiving", {0, 0, 0});
    src->progressTime = 0.05f;
    frames(1);
    // Carried bottom to top: A1 B A2 C A3 (A accepted).
    SceneObject* a1 = item(DirtyItems::item1, IsDirty::dirty);
    SceneObject* b = item(DirtyItems::item2, IsDirty::dirty);
    SceneObject* a2 = item(DirtyItems::item1, IsDirty::dirty);
    SceneObject* c = item(DirtyItems::item1, IsDirty::clean);
    SceneObject* a3 = item(DirtyItems::item1, IsDirty::dirty);
    // Laid in reverse because a pick-up takes the top first: a1 goes into slot 0 and a3 ends on
    // top in slot 4.
    lay(src, {a3, c, a2, b, a1});
    src->onBodyEntered(*body);
    seconds(1);
    src->onBodyLeft(*body);
    ASSERT_EQ(carry->carriedCount(), 5);
    ASSERT_EQ(carry->stackedMaterials[4].get(), a3);
    // The five pick-ups raised the event too, so the count starts over for the unloading.
    stackedEvents = 0;
    StackSystem* pile = s->_stackSystem.get();
    ASSERT_NE(pile, nullptr);
    // Read before entering, since the marker moves on as soon as the first item is dropped.
    const Vec3 cell0 = pile->materialDropPos->position();

    s->onBodyEntered(*body);
    // The top item leaves at once; the next accepted one 0.12 s later.
    ASSERT_EQ(machine->materials.size(), 1u);
    EXPECT_EQ(machine->materials[0].get(), a3);
    EXPECT_EQ(a3->parent(), nullptr);
    // 6 frames are 0.1 s: the first item has reached its cell in x and z, and the next is not due
    // yet.
    frames(6);
    EXPECT_EQ(machine->materials.size(), 1u);
    EXPECT_NEAR(a3->position().x, cell0.x, 1e-4);
    EXPECT_NEAR(a3->position().z, cell0.z, 1e-4);
    // 8 frames are 0.133 s, just past the 0.12 s step.
    frames(2);
    EXPECT_EQ(machine->materials.size(), 2u);
    seconds(1);
    ASSERT_EQ(machine->materials.size(), 3u);
    // The walk goes down from the top and steps over c and b, so the pile receives a3, a2, a1.
    EXPECT_EQ(machine->materials[1].get(), a2);
    EXPECT_EQ(machine->materials[2].get(), a1);
    EXPECT_EQ(stackedEvents, 3);
    // The rejected ones closed up: B in slot 0, C in slot 1.
    ASSERT_EQ(carry->carriedCount(), 2);
    EXPECT_EQ(carry->stackedMaterials[0].get(), b);
    EXPECT_EQ(carry->stackedMaterials[1].get(), c);
    EXPECT_EQ(b->parent(), carry->stackTransform[0].get());
    EXPECT_EQ(c->parent(), carry->stackTransform[1].get());
    EXPECT_NEAR(c->localPosition().y, 0, 1e-5);
    // Three items fill cells 0 to 2, which leaves the marker on cell 3.
    EXPECT_EQ(pile->materialDropPos->localPosition(), pile->CellPosition(3));
}

TEST_F(Floor, FullMachineInputEndsTheWalkUntilTheNextVisit) {
    makePlayer();
    LevelSetupPile* machine = nullptr;
    auto* s = station<AddMaterialToMachine>("Washer", {3, 0, 0}, &machine);
    s->maxConvertedMaterial = 2;
    frames(1);
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = item(DirtyItems::item1, IsDirty::dirty);
        // The items are placed in the hands directly, so no pick-up station or its timing is
        // involved.
        o->setParent(carry->stackTransform[size_t(i)].get(), false);
        carry->stackedMaterials.push_back(o);
    }
    s->onBodyEntered(*body);
    seconds(1);
    EXPECT_EQ(machine->materials.size(), 2u);
    EXPECT_TRUE(s->CheckIsMax());
    // Room appears while the player is still inside, but the walk ended at the full input, so the
    // pile stays at one item.
    machine->materials.pop_back();  // the machine takes one while the player stays
    seconds(1);
    EXPECT_EQ(machine->materials.size(), 1u);
    EXPECT_EQ(carry->carriedCount(), 2);
    s->onBodyLeft(*body);
    s->onBodyEntered(*body);
    // Re-entering fills the one free place at once and the input is full again: of the four items,
    // 2 + 1 are gone and 1 is left.
    EXPECT_EQ(machine->materials.size(), 2u);
    EXPECT_EQ(carry->carriedCount(), 1);
}

TEST_F(Floor, LeavingMidWalkKeepsTheItemInFlightOnThePile) {
    makePlayer();
    LevelSetupPile* desk = nullptr;
    auto* s = station<AddMaterialToDesk>("Desk", {3, 0, 0}, &desk);
    frames(1);
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = item(DirtyItems::item1, IsDirty::clean);
        o->setParent(carry->stackTransform[size_t(i)].get(), false);
        carry->stackedMaterials.push_back(o);
    }
    s->onBodyEntered(*body);
    // 8 frames pass the 0.12 s step, so the second item has left the hands. Leaving now must not
    // lose it, while the third, due at 0.24 s, must stay with the player.
    frames(8);  // the second item is in flight
    s->onBodyLeft(*body);
    seconds(1);
    EXPECT_EQ(desk->materials.size(), 2u);
    EXPECT_EQ(carry->carriedCount(), 2);
}

TEST_F(Floor, WorkersUnloadAtTheDeskOnlyAndSilently) {
    makePlayer();
    makeWorker();
    LevelSetupPile* desk = nullptr;
    LevelSetupPile* machine = nullptr;
    auto* atDesk = station<AddMaterialToDesk>("Desk", {3, 0, 0}, &desk);
    auto* atMachine = station<AddMaterialToMachine>("Washer", {6, 0, 0}, &machine);
    // The machine is set to accept clean items, so its refusal is due to the worker and not to the
    // items' state.
    atMachine->_isDirty = IsDirty::clean;
    frames(1);
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = item(DirtyItems::item1, IsDirty::clean);
        o->setParent(workerStack->slots[size_t(i)].get(), false);
        workerStack->carried.push_back(o);
    }
    atMachine->onBodyEntered(*workerBody);
    seconds(0.5f);
    EXPECT_TRUE(machine->materials.empty());
    // Entering did nothing for the worker at the machine; at the desk, it is staying inside that
    // starts the walk. The second call finds a walk under way and must not take another item.
    atDesk->onBodyStays(*workerBody);
    atDesk->onBodyStays(*workerBody);  // one walk at a time
    EXPECT_EQ(desk->materials.size(), 1u);
    // 8 frames, enough for one step of 0.12 s but not for two.
    seconds(0.13f);
    EXPECT_EQ(desk->materials.size(), 2u);
    seconds(0.5f);
    EXPECT_EQ(desk->materials.size(), 3u);
    EXPECT_TRUE(workerStack->carried.empty());
    // The stack is closed up once for each item that leaves it.
    EXPECT_EQ(workerStack->reseats, 3);
    EXPECT_EQ(stackedEvents, 0);
}

TEST_F(Floor, StationsWithoutTheirOwnerDoNothing) {
    makePlayer();
    // Neither object has a parent or a pile, so the stations find no owner and no layout to work
    // with.
    SceneObject* lone = rt.createObject("Lone");
    auto* drop = lone->addComponent<AddMaterialToMachine>();
    auto* pick = rt.createObject("LonePick")->addComponent<GetMaterialFromMachine>();
    frames(1);
    SceneObject* o = item(DirtyItems::item1, IsDirty::dirty);
    o->setParent(carry->stackTransform[0].get(), false);
    carry->stackedMaterials.push_back(o);
    drop->onBodyEntered(*body);
    pick->onBodyEntered(*body);
    seconds(0.5f);
    EXPECT_EQ(carry->carriedCount(), 1);
    // A station without an owner has no list to measure and reports that it is not full.
    EXPECT_FALSE(drop->CheckIsMax());
}
