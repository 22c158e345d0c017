/*
 * Runs a machine's production cycle from the input list to the output list. A repeating test takes
 * the top input item when the machine is idle and the output has room, and the variant's takeIn
 * starts the effects. The working clip's events then arrive through the relay component:
 * StartWashing moves the item, and Press_Finished makes the product, lists it and frees the
 * machine. isMachineWorking stays set from the take to the listing, so one item is processed at a
 * time, and convertingItem hands it from step to step. A separate component scrolls a belt
 * texture.
 */
#include "production/MachineController.h"

#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "core/TransformExtension.h"
#include "platform/anim/Animator.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TransformTweens.h"
#include "platform/mesh/MeshRenderer.h"
#include "player/RotateAround.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetMaterialFromMachine.h"
#include "production/StackSystem.h"

namespace sf::game {

namespace {
constexpr float kTakeInPower = 0.25f, kTakeInSeconds = 0.3f;
constexpr float kOutPower = 0.5f, kOutSeconds = 0.2f;
constexpr float kProcessedItemLife = 4.0f;  // the washed item lingers after the product lands
}  // namespace

StackSystem* MachineController::OutputStackSystem() { return _stackSystem.get(); }

void MachineController::setUp() {
    _stackSystem = object().getComponent<StackSystem>();
    anim = object().getComponentInChildren<Animator>(true);
    _addMaterialToMachine = object().getComponentInChildren<AddMaterialToMachine>(true);
    _getMaterialFromMachine = object().getComponentInChildren<GetMaterialFromMachine>(true);
    // Both variants name their start test MachineStartedWorking.
    invokeRepeating("MachineStartedWorking", 1.0f, 1.0f);
    // The base for every later speed level. It has to be read before a level is applied, or that
    // level would be counted into the base.
    if (Animator* a = anim.get()) animStartValue = a->getFloat(TagManager::ANIM_SPEED_FLOAT);
}

SceneObject* MachineController::takeNextItem() {
    GetMaterialFromMachine* out = _getMaterialFromMachine.get();
    AddMaterialToMachine* in = _addMaterialToMachine.get();
    if (isMachineWorking || convertedMaterials.empty() || !out || !in) return nullptr;
    // The input's capacity also limits the output: at 12, a start is refused once 12 products
    // wait. The refusal comes before any change of state, so the next test simply tries again.
    if (int(out->singleMaterial.size()) >= in->maxConvertedMaterial) return nullptr;
    setWorking(true);
    // Copied, not referenced, because pop_back destroys the list's own element. The layout is
    // stepped back afterwards, from the list that is already one shorter.
    Ref<SceneObject> top = convertedMaterials.back();
    convertedMaterials.pop_back();
    if (StackSystem* layout = in->_stackSystem.get()) layout->SetTheStackPositonBack(convertedMaterials);
    return top.get();
}

void MachineController::setWorking(bool working) {
    isMachineWorking = working;
    if (Animator* a = anim.get()) a->setBool(TagManager::WALKING_BOOL_ANIM, working);
}

void MachineController::playParticles() {
    if (ParticleEffect* p = particleSystem.get()) p->play();
}
void MachineController::stopParticles() {
    if (ParticleEffect* p = particleSystem.get()) p->stop();
}

// Callers read outputDropPosition before calling this, because the advance at the end moves the
// marker to the next cell; in the other order the product would jump to the wrong cell.
void MachineController::layOnOutputPile(SceneObject& product) {
    if (GetMaterialFromMachine* out = _getMaterialFromMachine.get()) {
        detail::roomForOneMore(out->singleMaterial);  // the pile keeps room for twice its highest
        out->singleMaterial.push_back(&product);
    }
    if (StackSystem* s = _stackSystem.get()) s->DropPointHandle();
}

void MachineController::setSpeedLevel(int currentLevel) {
    // Computed from the stored base, not from the animator's present value, so repeated calls do
    // not add up: base 1 and level 3 give 4 each time.
    if (Animator* a = anim.get()) a->setFloat(TagManager::ANIM_SPEED_FLOAT, animStartValue + float(currentLevel));
}

Vec3 MachineController::enterPosition() const {
    SceneObject* p = material_machine_enter_pos.get();
    return p ? p->position() : object().position();
}

// Without a layout or a marker the product lands at the machine's own position, the same fallback
// enterPosition uses.
Vec3 MachineController::outputDropPosition() const {
    StackSystem* s = _stackSystem.get();
    SceneObject* marker = s ? s->materialDropPos.get() : nullptr;
    return marker ? marker->position() : object().position();
}

void MachineController::describe(TypeBuilder<MachineController>& t) {
    t.field<&MachineController::convertedMaterials>("convertedMaterials");
    t.field<&MachineController::material_machine_enter_pos>("material_machine_enter_pos");
    t.field<&MachineController::_stackSystem>("_stackSystem");
    t.field<&MachineController::isMachineWorking>("isMachineWorking");
    t.field<&MachineController::anim>("anim");
    t.field<&MachineController::_addMaterialToMachine>("_addMaterialToMachine");
    t.field<&MachineController::_getMaterialFromMachine>("_getMaterialFromMachine");
    t.field<&MachineController::newProduct>("newProduct");
    t.field<&MachineController::timePerProduce>("timePerProduce");
    t.field<&MachineController::stackFinishZposIncreaser>("stackFinishZposIncreaser");
    t.field<&MachineController::animStartValue>("animStartValue");
    t.field<&MachineController::particleSystem>("particleSystem");
    // The machine upgrade station raises the speed level through it (virtual: the variant's).
    t.operation<&MachineController::MachineUpgradeUpdate>("MachineUpgradeUpdate");
}

// --- both variants ------------------------------------------------------------------------

template <class Self>
void MachineVariant<Self>::MachineStartedWorking() {
    // A null result means this second's test changed nothing and the machine stays as it was.
    // Otherwise the 0.3-second jump is handed to takeIn, so that a variant can wait for the
    // landing.
    SceneObject* item = takeNextItem();
    if (!item) return;
    convertingItem = item;
    Tween jump = jumpTo(*item, enterPosition(), kTakeInPower, 1, kTakeInSeconds);
    static_cast<Self&>(*this).takeIn(*item, jump);
}

// The template's body is in this file, so it is instantiated here for other files to link against.
// A further variant needs a line of its own.
template class MachineVariant<WashingMachine>;
template class MachineVariant<RepairMachine>;

// --- washing ------------------------------------------------------------------------------

void WashingMachine::takeIn(SceneObject&, Tween&) { playParticles(); }

void WashingMachine::MaterialGoingToProcess() {
    SceneObject* item = convertingItem.get();
    if (!item) return;
    Ref<SceneObject> ref = item;
    // When the move ends only the item's first child is hidden. The object itself stays, because
    // Press_Finished still reads its position and removes it later.
    moveTo(*item, enterPosition(), timePerProduce).onComplete([ref] {
        if (SceneObject* o = ref.get())
            if (SceneObject* look = o->child(0)) TransformExtension::SetActive(*look, false);
    });
}

void WashingMachine::Press_Finished() {
    stopParticles();
    SceneObject* item = convertingItem.get();
    const Template* product = newProduct.get();
    if (!product) return;
    // The product appears where the item is now, or at the processing point if the item is gone.
    Vec3 at = item ? item->position() : enterPosition();
    SceneObject* box = runtime().instantiate(*product, at, Quat::identity());
    newBox = box;
    Ref<WashingMachine> self = this;
    Ref<SceneObject> boxRef = box, itemRef = item;
    // The slide goes along world x despite the field's name: from x = 2 with an increaser of 3 it
    // ends at x = 5. The machine and the box may be gone by then, so both references are checked
    // again.
    moveTo(*box, at + Vec3{stackFinishZposIncreaser, 0, 0}, timePerProduce).onComplete([self, boxRef, itemRef] {
        WashingMachine* m = self.get();
        SceneObject* b = boxRef.get();
        if (!m || !b) return;
        Runtime& rt = m->runtime();
        // The callback uses the item captured in this cycle. The machine is freed below while the
        // box is still in the air, so convertingItem may already name the next item when the jump
        // ends.
        jumpTo(*b, m->outputDropPosition(), kOutPower, 1, kOutSeconds).onComplete([itemRef, &rt] {
            if (SceneObject* i = itemRef.get()) rt.destroy(i, kProcessedItemLife);
        });
        m->layOnOutputPile(*b);
        m->setWorking(false);
        if (PreferenceStore* prefs = rt.prefs()) prefs->setInt(PrefKeys::wash, 1);
    });
}


// --- repair -------------------------------------------------------------------------------

void RepairMachine::takeIn(SceneObject& item, Tween& jump) {
    Ref<RepairMachine> self = this;
    Ref<SceneObject> ref = &item;
    // Spin and particles wait for the landing, unlike washing, where the particles start with the
    // jump. An item without a RotateAround still gets the particles.
    jump.onComplete([self, ref] {
        RepairMachine* m = self.get();
        SceneObject* i = ref.get();
        if (!m || !i) return;
        if (RotateAround* spin = i->getComponent<RotateAround>()) spin->setEnabled(true);
        m->playParticles();
    });
}

void RepairMachine::MaterialGoingToProcess() {
    SceneObject* item = convertingItem.get();
    if (!item) return;
    // The turn and the move start together and both last timePerProduce. Neither has a completion
    // step; the clip's next event ends the work.
    rotateTo(*item, {0, 90, 0}, timePerProduce);
    moveTo(*item, enterPosition(), timePerProduce);
}

void RepairMachine::Press_Finished() {
    stopParticles();
    if (SceneObject* item = convertingItem.get()) {
        if (RotateAround* spin = item->getComponent<RotateAround>()) spin->setEnabled(false);
        // Removed at once, without washing's delay, since the product takes its place at the
        // processing point in this same call.
        runtime().destroy(item);
    }
    const Template* product = newProduct.get();
    if (!product) return;
    SceneObject* box = runtime().instantiate(*product, enterPosition(), Quat::identity());
    newBox = box;
    // The target is read here, before layOnOutputPile moves the marker. The machine is then freed
    // without waiting for the 0.2-second jump, so the next start test can run while the box is in
    // the air.
    jumpTo(*box, outputDropPosition(), kOutPower, 1, kOutSeconds);
    layOnOutputPile(*box);
    setWorking(false);
}


// --- relays -------------------------------------------------------------------------------

void AnimationsFunctionController::onFirstFrame() {
    // A link set beforehand is kept; the parent search only fills an empty one.
    if (!machineController) machineController = object().getComponentInParent<MachineController>();
}
void AnimationsFunctionController::StartWashing() {
    if (MachineController* m = machineController.get()) m->StartWashing();
}
void AnimationsFunctionController::PressFinished() {
    if (MachineController* m = machineController.get()) m->Press_Finished();
}
void AnimationsFunctionController::describe(TypeBuilder<AnimationsFunctionController>& t) {
    t.field<&AnimationsFunctionController::machineController>("machineController");
    t.operation<&AnimationsFunctionController::StartWashing>("StartWashing");
    t.operation<&AnimationsFunctionController::PressFinished>("PressFinished");
}

void UVAnimationMachine::onFrame() {
    // Scaled by frame time, so the pace does not depend on the frame rate: a scrollSpeed of 1
    // shifts the texture by 0.2 per second, one full width in 5 seconds.
    offSet += runtime().deltaTime() * scrollSpeed / 5;
    if (MeshRenderer* r = belt.get()) r->uvOffset = {offSet, 0};
}

void UVAnimationMachine::describe(TypeBuilder<UVAnimationMachine>& t) {
    t.field<&UVAnimationMachine::belt>("belt");
    t.field<&UVAnimationMachine::scrollSpeed>("scrollSpeed");
    t.field<&UVAnimationMachine::index_material>("index_material");
    t.field<&UVAnimationMachine::offSet>("offSet");
}

}  // namespace sf::game
