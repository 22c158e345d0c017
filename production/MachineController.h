#pragma once
// A processing machine: takes the top item of its input pile at a 1-second start test,
// processes it in step with its working animation (whose events StartWashing and
// PressFinished call back here), and lays a product on its output pile. The variants
// WashingMachine and RepairMachine differ in how the item moves through and how the product
// comes out. The pace is the animation's, scaled by the animator float "anim_speed".
#include <vector>

#include "core/Interfaces.h"
#include "platform/anim/Animator.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "platform/mesh/MeshRenderer.h"
#include "platform/tween/Tween.h"
#include "production/StationLinks.h"

namespace sf::game {

class StackSystem;
class AddMaterialToMachine;
class GetMaterialFromMachine;

class MachineController : public Component, public IMachineController, public IMachinePiles {
public:
    std::vector<Ref<SceneObject>> convertedMaterials;  // the input pile, top last
    Ref<SceneObject> material_machine_enter_pos;       // the processing point
    Ref<StackSystem> _stackSystem;                     // the output pile's layout, on this object
    bool isMachineWorking = false;
    Ref<Animator> anim;
    Ref<AddMaterialToMachine> _addMaterialToMachine;
    Ref<GetMaterialFromMachine> _getMaterialFromMachine;
    Ref<Template> newProduct;
    float timePerProduce = 1;
    float stackFinishZposIncreaser = 0;  // washing only: the slide along world x
    float animStartValue = 0;
    Ref<ParticleEffect> particleSystem;

    void StartWashing() override {}
    void Press_Finished() override {}
    void MachineUpgradeUpdate(int) override {}

    std::vector<Ref<SceneObject>>& ConvertedMaterials() override { return convertedMaterials; }
    StackSystem* OutputStackSystem() override;

    static void describe(TypeBuilder<MachineController>& t);

protected:
    // What both variants do when created: find the parts, start the 1-second start test,
    // remember the animation speed.
    void setUp();
    // Steps 1 to 3 of the start test; the item taken, or nullptr when the machine stays idle.
    SceneObject* takeNextItem();
    void setWorking(bool working);
    void playParticles();
    void stopParticles();
    // The product joins the output list and the marker advances while it is still in the air.
    void layOnOutputPile(SceneObject& product);
    Vec3 enterPosition() const;
    Vec3 outputDropPosition() const;
    // What an upgrade does in both variants: "anim_speed" = animStartValue + level.
    void setSpeedLevel(int currentLevel);
};

// What both variants add to the machine, written once: the item of the current cycle and the
// product just made, their set-up at creation, the 1-second start test (the top input item
// jumps to the processing point), the clip's StartWashing running the processing move and the
// upgrade's speed level. A variant supplies how the item is taken in (takeIn, as its jump
// starts), MaterialGoingToProcess and Press_Finished.
template <class Self>
class MachineVariant : public MachineController {
public:
    Ref<SceneObject> convertingItem;
    Ref<SceneObject> newBox;

    void onCreated() { setUp(); }
    void MachineStartedWorking();
    void StartWashing() override { static_cast<Self&>(*this).MaterialGoingToProcess(); }
    void MachineUpgradeUpdate(int currentLevel) override { setSpeedLevel(currentLevel); }

    static void describe(TypeBuilder<Self>& t) {
        t.template base<MachineController>();
        t.template field<&Self::convertingItem>("convertingItem");
        t.template field<&Self::newBox>("newBox");
        t.template operation<&Self::MachineStartedWorking>("MachineStartedWorking");
        t.template operation<&Self::MaterialGoingToProcess>("MaterialGoingToProcess");
    }
};

// Dirty items in, clean products out: the product slides along world x, then jumps onto the
// output pile; "wash" is saved after every cycle.
class WashingMachine : public MachineVariant<WashingMachine> {
public:
    void MaterialGoingToProcess();
    void Press_Finished() override;

private:
    friend class MachineVariant<WashingMachine>;
    void takeIn(SceneObject& item, Tween& jump);
};

// Broken items in, repaired ones out: the item spins while it is worked on and the product
// jumps from the processing point onto the output pile.
class RepairMachine : public MachineVariant<RepairMachine> {
public:
    void MaterialGoingToProcess();
    void Press_Finished() override;

private:
    friend class MachineVariant<RepairMachine>;
    void takeIn(SceneObject& item, Tween& jump);
};

// On the machine's animated object: relays the working clip's events to the machine.
class AnimationsFunctionController : public Component {
public:
    Ref<MachineController> machineController;
    void onFirstFrame();
    void StartWashing();
    void PressFinished();
    static void describe(TypeBuilder<AnimationsFunctionController>& t);
};

// Scrolls a conveyor belt's texture all the time.
class UVAnimationMachine : public Component {
public:
    Ref<MeshRenderer> belt;
    float scrollSpeed = 1;
    int32_t index_material = 0;  // which material of the belt scrolls; renderers have one today
    float offSet = 0;
    void onFrame();
    static void describe(TypeBuilder<UVAnimationMachine>& t);
};

}  // namespace sf::game
