// Processing machines: the 1-second start test, top-first take-in, the full output pile, the
// products they lay out, and the relay of the working clip's events.
#include <gtest/gtest.h>

#include "core/ItemController.h"
#include "core/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorGraph.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TweenSystem.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetMaterialFromMachine.h"
#include "production/MachineController.h"
#include "production/StackSO.h"
#include "production/StackSystem.h"

namespace sf::game {
namespace {

constexpr float kDt = 1.0f / 60;

template <class Machine>
struct MachineRig : testing::Test {
    Runtime rt;
    std::unique_ptr<RuntimeSystem> tweens = makeTweenSystem(rt);
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::inMemory();
    StackSO spacing;
    SceneObject* productRoot = rt.createTemplateObject("Product");
    Template product{"templates/product.json", productRoot};
    SceneObject* machineObj = nullptr;
    Machine* machine = nullptr;
    AddMaterialToMachine* input = nullptr;
    GetMaterialFromMachine* output = nullptr;

    void SetUp() override {
        rt.setPrefs(prefs.get());
        auto* item = productRoot->addComponent<ItemController>();
        item->isDirty = IsDirty::clean;
        rt.createTemplateObject("PileLook", productRoot);
        rt.createTemplateObject("CarryLook", productRoot);

        machineObj = rt.createStagedObject("Machine");
        auto* outLayout = machineObj->addComponent<StackSystem>();
        outLayout->materialDropPos = rt.createStagedObject("OutMarker", machineObj);
        outLayout->materialDropPos->setLocalPosition({3, 0, 0});
        outLayout->stackData = &spacing;
        SceneObject* enter = rt.createStagedObject("Enter", machineObj);
        enter->setLocalPosition({0, 1, 0});

        SceneObject* in = rt.createStagedObject("Input", machineObj);
        input = in->addComponent<AddMaterialToMachine>();
        auto* inLayout = in->addComponent<StackSystem>();
        inLayout->materialDropPos = rt.createStagedObject("InMarker", in);
        inLayout->stackData = &spacing;
        input->_stackSystem = inLayout;
        input->maxConvertedMaterial = 2;
        output = rt.createStagedObject("Output", machineObj)->addComponent<GetMaterialFromMachine>();

        machine = machineObj->addComponent<Machine>();
        machine->newProduct = &product;
        machine->material_machine_enter_pos = enter;
        machine->timePerProduce = 0.5f;
        rt.commitStaged(machineObj);
    }

    SceneObject* dirtyItem(const char* name) {
        SceneObject* o = rt.createObject(name);
        o->addComponent<ItemController>();
        rt.createObject("PileLook", o);
        rt.createObject("CarryLook", o);
        return o;
    }
    void runFor(double seconds) {
        double end = rt.time() + seconds;
        while (rt.time() + 1e-6 < end) rt.frame(kDt);
    }
    void runUntil(double t) {
        while (rt.time() + 1e-6 < t) rt.frame(kDt);
    }
};

using Washing = MachineRig<WashingMachine>;
using Repair = MachineRig<RepairMachine>;

TEST_F(Washing, IdleUntilAnItemArrivesThenTakesItAtTheNextTick) {
    runUntil(1.5);
    EXPECT_FALSE(machine->isMachineWorking);  // an empty input pile: the ticks do nothing
    SceneObject* item = dirtyItem("Dirty");
    machine->convertedMaterials.push_back(item);
    runUntil(1.95);
    EXPECT_FALSE(machine->isMachineWorking);
    runUntil(2.0);  // the tick at 2 s
    EXPECT_TRUE(machine->isMachineWorking);
    EXPECT_TRUE(machine->convertedMaterials.empty());
    EXPECT_EQ(machine->convertingItem.get(), item);
    runFor(0.35);  // the 0.3 s take-in jump lands on the processing point
    EXPECT_NEAR(distance(item->position(), Vec3(0, 1, 0)), 0, 1e-4);
}

TEST_F(Washing, ACycleLaysACleanProductAndMarksWash) {
    SceneObject* item = dirtyItem("Dirty");
    machine->convertedMaterials.push_back(item);
    runUntil(1.0);
    ASSERT_TRUE(machine->isMachineWorking);
    runFor(0.3);
    machine->StartWashing();  // the working clip's first event
    runFor(0.55);
    EXPECT_FALSE(item->child(0)->activeSelf());  // the dirty look is gone inside the machine
    machine->Press_Finished();
    ASSERT_TRUE(machine->newBox);
    EXPECT_TRUE(machine->isMachineWorking);  // until the product has slid out
    EXPECT_FALSE(prefs->hasKey(PrefKeys::wash));
    runFor(0.55);
    EXPECT_FALSE(machine->isMachineWorking);
    ASSERT_EQ(output->singleMaterial.size(), 1u);
    EXPECT_EQ(output->singleMaterial[0].get(), machine->newBox.get());
    EXPECT_EQ(prefs->getInt(PrefKeys::wash), 1);
    EXPECT_EQ(machine->_stackSystem->line, 1);  // the marker moved on to the next cell
    runFor(0.25);
    EXPECT_NEAR(distance(machine->newBox->position(), Vec3(3, 0, 0)), 0, 1e-4);  // landed on the drop marker
    Ref<SceneObject> processed = item;
    EXPECT_TRUE(processed.alive());
    runFor(4.05);
    EXPECT_FALSE(processed.alive());  // the processed item went 4 s after the landing
}

TEST_F(Washing, TakesTheTopItemFirstAndStopsWhileTheOutputIsFull) {
    SceneObject* bottom = dirtyItem("Bottom");
    SceneObject* top = dirtyItem("Top");
    machine->convertedMaterials = {bottom, top};
    output->singleMaterial = {dirtyItem("P1"), dirtyItem("P2")};  // holds maxConvertedMaterial
    runUntil(2.0);
    EXPECT_FALSE(machine->isMachineWorking);
    output->singleMaterial.pop_back();  // the player took a product
    runUntil(3.0);
    ASSERT_TRUE(machine->isMachineWorking);
    EXPECT_EQ(machine->convertingItem.get(), top);
    EXPECT_EQ(machine->convertedMaterials.size(), 1u);
}

TEST_F(Washing, WithoutParticlesAndWithoutItsAnimatorItStillWorks) {
    EXPECT_FALSE(machine->particleSystem);
    EXPECT_FALSE(machine->anim);
    machine->MachineUpgradeUpdate(3);  // no animator: nothing to speed up, nothing breaks
    machine->convertedMaterials.push_back(dirtyItem("Dirty"));
    runUntil(1.0);
    machine->StartWashing();
    runFor(0.6);
    machine->Press_Finished();
    runFor(0.8);
    EXPECT_EQ(output->singleMaterial.size(), 1u);
}

TEST_F(Repair, TheProductComesOutAtPressFinished) {
    SceneObject* item = dirtyItem("Broken");
    Ref<SceneObject> itemRef = item;
    machine->convertedMaterials.push_back(item);
    runUntil(1.0);
    ASSERT_TRUE(machine->isMachineWorking);
    runFor(0.35);
    machine->StartWashing();
    runFor(0.55);
    EXPECT_NEAR(item->eulerAngles().y, 90, 1e-2);
    machine->Press_Finished();
    EXPECT_FALSE(machine->isMachineWorking);  // the cycle ends here for the repair variant
    ASSERT_EQ(output->singleMaterial.size(), 1u);
    rt.frame(kDt);
    EXPECT_FALSE(itemRef.alive());  // destroyed at once (end of that frame)
    EXPECT_FALSE(prefs->hasKey(PrefKeys::wash));   // only washing marks it
}

TEST_F(Washing, TheAnimatedObjectRelaysTheClipsEvents) {
    SceneObject* animated = rt.createObject("Model", machineObj);
    auto* relay = animated->addComponent<AnimationsFunctionController>();
    rt.frame(kDt);  // its first frame finds the machine above it
    EXPECT_EQ(relay->machineController.get(), machine);
    machine->convertedMaterials.push_back(dirtyItem("Dirty"));
    runUntil(1.0);
    relay->StartWashing();
    runFor(0.6);
    relay->PressFinished();
    EXPECT_TRUE(machine->newBox);
}

// The upgrade station and designer-wired calls reach the speed level by name; the machine's
// links found at creation appear in its description (and so in the state dump) by their names.
TEST(MachineSpeed, UpgradeByNameAddsTheLevelToTheStartingAnimSpeed) {
    Runtime rt;
    AnimatorGraph graph;
    graph.parameters.push_back({"anim_speed", AnimParamKind::Float, false, 1.5f, 0});
    graph.parameters.push_back({"isWalking", AnimParamKind::Bool, false, 0, 0});
    graph.states.push_back({"Idle", {}, 1, "anim_speed", AnimLoopMode::FromClip, {}});
    SceneObject* obj = rt.createStagedObject("Washer");
    auto* machine = obj->addComponent<WashingMachine>();
    auto* animator = rt.createStagedObject("Model", obj)->addComponent<Animator>();
    animator->graph = &graph;
    rt.commitStaged(obj);
    ASSERT_EQ(machine->anim.get(), animator);
    EXPECT_FLOAT_EQ(machine->animStartValue, 1.5f);

    const TypeInfo& type = typeOf<WashingMachine>();
    const OperationInfo* upgrade = type.operation("MachineUpgradeUpdate");
    ASSERT_NE(upgrade, nullptr);
    upgrade->invoke(static_cast<Component*>(machine), Value(int64_t(3)));
    EXPECT_FLOAT_EQ(animator->getFloat("anim_speed"), 4.5f);
    upgrade->invoke(static_cast<Component*>(machine), Value(int64_t(0)));
    EXPECT_FLOAT_EQ(animator->getFloat("anim_speed"), 1.5f);  // from the start value, not added up

    for (const char* name : {"_stackSystem", "anim", "_addMaterialToMachine", "_getMaterialFromMachine"})
        EXPECT_NE(type.field(name), nullptr) << name;
}

}  // namespace
}  // namespace sf::game
