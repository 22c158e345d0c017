#pragma once
// The manager of each level scene: the wallet facade every part of the level uses (add, spend
// and check money; the balance itself lives in the boot's UIManager and in "Score"), the
// designer-placed anchor points of customers, the full-stack indicator and the floating
// minus-amount label, and a time-scale switch.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

class UISecondManager : public Component {
public:
    // The manager of the open level scene: the newest one created.
    // One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<UISecondManager> instance;

    Ref<SceneObject> exitPointForCustomer;
    Ref<SceneObject> exitPointForCustomerBuyerCustomer;
    Ref<SceneObject> customerInstantiatePos;
    Ref<SceneObject> customerBuyerInstantiatePos;
    Ref<SceneObject> exitMiddlePoint;
    Ref<SceneObject> exitMiddlePointBuyerCustomer;
    Ref<SceneObject> max_UI;              // shown while the player carries the maximum
    Ref<SceneObject> moneyCreationField;  // parent of the floating minus-amount label
    Ref<SceneObject> moneyReachingPoint;  // where that label flies to

    // Adds (a > 0, multiplied by the boot's scoreMultiplier) or spends (a < 0, exact, the
    // balance may go below zero). Has changed and saved the balance when it returns; does
    // nothing when no UIManager runs (a level scene opened on its own).
    void ScoreAdd(int32_t a);
    // The saved balance ("Score", 0 when missing).
    int32_t ScoreCheck() const;
    // Shows "-amount" flying from moneyCreationField to moneyReachingPoint with a copy from
    // the "moneyText" pool; shows nothing when the pool has no free copy. It spends nothing.
    void SpawnMoney(int32_t amount);
    // 0 freezes timed play, 1 is normal.
    void TimeScaleChanger(int32_t timeScale);

    void onCreated();
    void onDestroyed();

    static void describe(TypeBuilder<UISecondManager>& t);
};

}  // namespace sf::game
