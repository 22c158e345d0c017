/*
 * Passes the level's money changes on as ScoreAdded events and answers balance questions from the
 * preference store, so this component holds no balance of its own. The floating label is a
 * separate path: SpawnMoney borrows a pooled object, animates it and hands it back by switching it
 * off. Because that object is used again, whatever the animation changes on it has to be put back
 * at the end.
 */
#include "core/UISecondManager.h"

#include <string>

#include "core/Events.h"
#include "core/PoolSystem.h"
#include "core/PrefKeys.h"
#include "core/UIManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

void UISecondManager::describe(TypeBuilder<UISecondManager>& t) {
    t.field<&UISecondManager::exitPointForCustomer>("exitPointForCustomer");
    t.field<&UISecondManager::exitPointForCustomerBuyerCustomer>("exitPointForCustomerBuyerCustomer");
    t.field<&UISecondManager::customerInstantiatePos>("customerInstantiatePos");
    t.field<&UISecondManager::customerBuyerInstantiatePos>("customerBuyerInstantiatePos");
    t.field<&UISecondManager::exitMiddlePoint>("exitMiddlePoint");
    t.field<&UISecondManager::exitMiddlePointBuyerCustomer>("exitMiddlePointBuyerCustomer");
    t.field<&UISecondManager::max_UI>("max_UI");
    t.field<&UISecondManager::moneyCreationField>("moneyCreationField");
    t.field<&UISecondManager::moneyReachingPoint>("moneyReachingPoint");
    t.operation<&UISecondManager::ScoreAdd>("ScoreAdd");
    t.operation<&UISecondManager::SpawnMoney>("SpawnMoney");
    t.operation<&UISecondManager::TimeScaleChanger>("TimeScaleChanger");
}

void UISecondManager::onCreated() { instance = this; }

// Clears the shared reference only while it still points here. If the next level's manager was
// created first, its onCreated has already replaced the reference, and an unconditional clear
// would wipe the new one.
void UISecondManager::onDestroyed() {
    if (instance.get() == this) instance = nullptr;
}

void UISecondManager::ScoreAdd(int32_t a) { Events::ScoreAdded.raise(a); }

int32_t UISecondManager::ScoreCheck() const {
    PreferenceStore* p = runtime().prefs();
    return p ? p->getInt(PrefKeys::Score) : 0;
}

void UISecondManager::TimeScaleChanger(int32_t timeScale) { runtime().setTimeScale(float(timeScale)); }

void UISecondManager::SpawnMoney(int32_t amount) {
    PoolSystem* pool = PoolSystem::instance.get();
    if (!pool) return;
    SceneObject* copy = pool->SpawnFromPool("moneyText", nullptr);
    if (!copy) return;
    copy->setParent(moneyCreationField.get(), true);
    // Set after the parent change, because local values are relative to the new parent: zero scale
    // at its origin.
    copy->setLocalScale({0, 0, 0});
    copy->setLocalPosition({0, 0, 0});
    TextLabel* label = copy->getComponentInChildren<TextLabel>(true);
    Color original = label ? label->color : Color{};
    if (label) label->text = "-" + std::to_string(amount);

    // With no reaching point the target is the label's own place, so it grows and fades without
    // travelling.
    Vec3 target = moneyReachingPoint ? moneyReachingPoint->position() : copy->position();
    Ref<SceneObject> copyRef(copy);
    Ref<TextLabel> labelRef(label);
    Sequence s = makeSequence(*copy);
    // Half a second of growth, then one second of flight. The fade below lasts as long as the
    // flight.
    s.append(scaleTo(*copy, Vec3{1.5f, 1.5f, 1.5f}, 0.5f)).append(moveTo(*copy, target, 1.0f));
    if (label) {
        Color faded = original;
        faded.a = 0;
        s.join(tweenColor(*label, [labelRef] { return labelRef ? labelRef->color : Color{}; },
                          [labelRef](Color c) {
                              if (TextLabel* l = labelRef.get()) l->color = c;
                          },
                          faded, 1.0f));
    }
    // The callbacks hold Refs and test them, since the copy may be gone before the tween ends. The
    // colour must be restored before the copy goes back: the next SpawnMoney reads it as the
    // original, and a leftover alpha of 0 would make that label invisible.
    s.onComplete([copyRef, labelRef, original] {
        if (SceneObject* o = copyRef.get()) {
            o->setLocalScale({0, 0, 0});
            if (TextLabel* l = labelRef.get()) l->color = original;
            o->setActive(false);  // back to its pool
        }
        if (Managers::UIManager* ui = Managers::UIManager::Instance.get()) ui->ScoreAddNumeric(1);
    });
}

}  // namespace sf::game
