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

class WashingMachine : public MachineController {
public:
    Ref<SceneObject> convertingItem;
    Ref<SceneObject> newBox;

    void onCreated() { setUp(); }
    void MachineStartedWorking();
    void MaterialGoingToProcess();
    void StartWashing() override { MaterialGoingToProcess(); }
    void Press_Finished() override;
    void MachineUpgradeUpdate(int currentLevel) override { setSpeedLevel(currentLevel); }

    static void describe(TypeBuilder<WashingMachine>& t);
};

class RepairMachine : public MachineController {
public:
    Ref<SceneObject> convertingItem;
    Ref<SceneObject> newBox;

    void onCreated() { setUp(); }
    void MachineStartedWorking();
    void MaterialGoingToProcess();
    void StartWashing() override { MaterialGoingToProcess(); }
    void Press_Finished() override;
    void MachineUpgradeUpdate(int currentLevel) override { setSpeedLevel(currentLevel); }

    static void describe(TypeBuilder<RepairMachine>& t);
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
