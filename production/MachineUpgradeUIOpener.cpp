/*
 * Sells speed and capacity levels for one machine and keeps the saved levels, the panel and the
 * machine in step. The levels live in the preference store and are read from it each time instead
 * of being held in fields, so activation, entry, purchases and the frame check all work from the
 * same numbers. CheckStart pushes them out to labels, bars, animator and input pile. A purchase
 * charges the wallet, saves the next level and reads it back for the display. Entering the trigger
 * attaches the button handlers and slides the panel in; leaving undoes both.
 */
#include "production/MachineUpgradeUIOpener.h"
#include "core/SavedValue.h"

#include "core/InterfacePoint.h"
#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "core/UISecondManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"
#include "production/AddMaterialToMachine.h"
#include "production/MachineController.h"

namespace sf::game {

namespace {
constexpr const char* kMax = "MAX";
// An unlinked label or bar is skipped here, so callers can pass their links without checking them.
void showNumber(TextLabel* label, int32_t n) {
    if (label) label->setText(std::to_string(n));
}
void showBar(Slider* bar, int32_t level) {
    if (bar) bar->setValue(float(level));
}
}  // namespace

int32_t MachineUpgradeUIOpener::MoneyToBuy(int32_t currentLevel) {
    switch (currentLevel) {
        case 0: return 40;
        case 1: return 100;
        case 2: return 200;
        case 3: return 250;
        case 4: return 500;
        case 5: return 600;
        default: return 0;
    }
}

const MachineUpgradeUIOpener::Keys& MachineUpgradeUIOpener::keys() const {
    // Rebuilt when the name changes. The flag is needed for an empty name, which would equal the
    // name in a fresh cache and leave the keys unbuilt.
    if (!keysBuilt_ || keys_.name != machine_upgrade_name) {
        keys_.name = machine_upgrade_name;
        keys_.speedLevel = PrefKeys::upgSpeed + machine_upgrade_name;
        keys_.speedBonus = PrefKeys::speedUpgrade + machine_upgrade_name;
        keys_.capacityLevel = PrefKeys::maxCollectedLevel + machine_upgrade_name;
        keys_.capacity = PrefKeys::maxCollected + machine_upgrade_name;
        keysBuilt_ = true;
    }
    return keys_;
}

int32_t MachineUpgradeUIOpener::SpeedLevel() const {
    PreferenceStore* prefs = runtime().prefs();
    // The cast drops any fraction, so a stored 2.9 counts as level 2.
    return int32_t(savedFloat(prefs, keys().speedLevel, 0.0f, float(kMaxSavedLevel)));
}

int32_t MachineUpgradeUIOpener::CapacityLevel() const {
    PreferenceStore* prefs = runtime().prefs();
    return savedInt(prefs, keys().capacityLevel, 0, kMaxSavedLevel);
}

void MachineUpgradeUIOpener::onCreated() {
    if (!machineController) machineController = object().getComponentInParent<MachineController>();
    // Unlinked, the station serves its own machine's input (found when the machine was created).
    if (!addMaterialToMachine)
        if (MachineController* m = machineController.get()) addMaterialToMachine = m->_addMaterialToMachine;
    PreferenceStore* prefs = runtime().prefs();
    if (!prefs) return;
    // A key is created only when it is absent, so levels bought earlier survive. The links above
    // are made first and do not depend on the store.
    if (!prefs->hasKey(keys().capacityLevel)) prefs->setInt(keys().capacityLevel, 0);
    // Written as an integer, as the first value always has been; it reads back as level 0.
    if (!prefs->hasKey(keys().speedLevel)) prefs->setInt(keys().speedLevel, 0);
}

void MachineUpgradeUIOpener::onActivated() { CheckStart(); }

void MachineUpgradeUIOpener::showPrice(TextLabel* price, int32_t level) {
    // At level 4 the label still shows 500, the price of the fifth level; at level 5 it shows the
    // top text and the button stops taking presses.
    if (level > kTopLevel - 1) {
        if (Button* b = PriceButtonOf(price)) b->interactable = false;
        if (price) price->setText(kMax);
    } else if (price) {
        price->setText(std::to_string(MoneyToBuy(level)));
    }
}

// Can be run any number of times: each value is set outright from the saved level, not added to
// what is there. With a start value of 12, capacity level 3 gives 18 on every call.
void MachineUpgradeUIOpener::CheckStart() {
    const int32_t L = SpeedLevel();
    showNumber(Level_TxtSpeed.get(), L);
    showBar(levelBarSpeed.get(), L);
    if (MachineController* m = machineController.get()) m->MachineUpgradeUpdate(L);
    showPrice(moneyTxtSpeed.get(), L);

    const int32_t C = CapacityLevel();
    showNumber(Level_TxtCapasity.get(), C);
    showBar(levelBarCapacity.get(), C);
    if (AddMaterialToMachine* in = addMaterialToMachine.get())
        in->maxConvertedMaterial = machineMaxStackCountStartValue + kCapacityPerLevel * C;
    showPrice(moneyTxtCapasity.get(), C);
}

// Each refusal (no store, top level, no wallet, too little money) returns before anything is
// charged or saved. A balance equal to the price is enough: at level 2 with 200, the balance drops
// to 0, level 3 and a bonus of 2.5 are saved, and the animator gets 4.
void MachineUpgradeUIOpener::BuyUpgradeSpeed() {
    PreferenceStore* prefs = runtime().prefs();
    UISecondManager* wallet = UISecondManager::instance.get();
    if (!prefs) return;
    const int32_t L = SpeedLevel();
    showNumber(Level_TxtSpeed.get(), L);
    if (L > kTopLevel - 1) {
        showPrice(moneyTxtSpeed.get(), L);
        return;
    }
    if (!wallet || wallet->ScoreCheck() < MoneyToBuy(L)) return;
    // L keeps the level from before the purchase through the rest of the method, so the price, the
    // bonus and the animator value below all derive from it, while now holds the level read back
    // for display.
    wallet->ScoreAdd(-MoneyToBuy(L));
    prefs->setFloat(keys().speedLevel, float(L + 1));
    prefs->setFloat(keys().speedBonus, float(L) + 0.5f);
    const int32_t now = SpeedLevel();
    showNumber(Level_TxtSpeed.get(), now);
    showBar(levelBarSpeed.get(), now);
    // The new level + 1, not the machine's starting value + the level: see the header.
    MachineController* m = machineController.get();
    if (Animator* a = m ? m->anim.get() : nullptr) a->setFloat(TagManager::ANIM_SPEED_FLOAT, float(L + 1) + 1);
    if (Button* b = PriceButtonOf(Level_TxtSpeed.get())) PlayInterfaceEffect(purchaseEffect, b->object());
    showPrice(moneyTxtSpeed.get(), now);
}

// Follows the same order as the speed purchase, but saves integers. At level 1 it charges 100,
// saves level 2 and sets the input's limit to 12 + 2 * 2 = 16 for a start value of 12.
void MachineUpgradeUIOpener::MaxFollowerCapasityUpgrade() {
    PreferenceStore* prefs = runtime().prefs();
    UISecondManager* wallet = UISecondManager::instance.get();
    if (!prefs) return;
    const int32_t C = CapacityLevel();
    showNumber(Level_TxtCapasity.get(), C);
    if (C > kTopLevel - 1) {
        showPrice(moneyTxtCapasity.get(), C);
        return;
    }
    if (!wallet || wallet->ScoreCheck() < MoneyToBuy(C)) return;
    wallet->ScoreAdd(-MoneyToBuy(C));
    prefs->setInt(keys().capacityLevel, C + 1);
    // This entry grows by 2 from its own saved value, whereas the limit set below is worked out
    // from the level.
    prefs->setInt(keys().capacity, savedInt(prefs, keys().capacity, 0, kMaxSavedLevel) + kCapacityPerLevel);
    const int32_t now = CapacityLevel();
    showNumber(Level_TxtCapasity.get(), now);
    showBar(levelBarCapacity.get(), now);
    if (AddMaterialToMachine* in = addMaterialToMachine.get())
        in->maxConvertedMaterial = machineMaxStackCountStartValue + kCapacityPerLevel * (C + 1);
    if (Button* b = PriceButtonOf(Level_TxtCapasity.get())) PlayInterfaceEffect(purchaseEffect, b->object());
    showPrice(moneyTxtCapasity.get(), now);
}

void MachineUpgradeUIOpener::slidePanel(Vec3 to) {
    SceneObject* panel = uiSection.get();
    if (!panel) return;
    // Without this, a player who leaves within the 0.15 seconds of the opening slide would have
    // two tweens moving the panel to different places.
    slide_.kill();  // a slide still under way gives way to the new one
    slide_ = localMoveTo(*panel, to, kSlideSeconds);
}

void MachineUpgradeUIOpener::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    playerInside_ = true;
    Ref<MachineUpgradeUIOpener> self = this;
    // The handler holds a reference and checks it on each press, because the button may outlast
    // this station.
    if (Button* b = PriceButtonOf(Level_TxtSpeed.get())) b->addListener([self] {
            if (MachineUpgradeUIOpener* s = self.get()) s->BuyUpgradeSpeed();
        }, "MachineUpgradeUIOpener.BuyUpgradeSpeed");
    if (Button* b = PriceButtonOf(Level_TxtCapasity.get())) b->addListener([self] {
            if (MachineUpgradeUIOpener* s = self.get()) s->MaxFollowerCapasityUpgrade();
        }, "MachineUpgradeUIOpener.MaxFollowerCapasityUpgrade");
    // Refreshed before the slide starts, so the panel comes into view with the current levels and
    // prices.
    CheckStart();
    slidePanel(kShown);
}

void MachineUpgradeUIOpener::onBodyLeft(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    playerInside_ = false;
    // With its handlers gone, a press no longer buys from this station once the player has walked
    // away.
    if (Button* b = PriceButtonOf(Level_TxtSpeed.get())) b->removeAllRuntimeListeners();
    if (Button* b = PriceButtonOf(Level_TxtCapasity.get())) b->removeAllRuntimeListeners();
    slidePanel(kHidden);
}

void MachineUpgradeUIOpener::onFrame() {
    // While the panel is in view, grey a button the balance cannot pay for or at the top.
    if (!playerInside_) return;
    UISecondManager* wallet = UISecondManager::instance.get();
    // Without a wallet the balance counts as 0, which greys both buttons, since the lowest price
    // is 40.
    const int32_t money = wallet ? wallet->ScoreCheck() : 0;
    const int32_t L = SpeedLevel(), C = CapacityLevel();
    // The level test is needed beside the price test, because MoneyToBuy returns 0 above level 5
    // and any balance would cover that. At level 4 a balance of 450 greys the button and 500
    // lights it. Levels are read every frame, so a purchase shows on the next check.
    speedLook_.show(PriceButtonOf(moneyTxtSpeed.get()), L < kTopLevel && money >= MoneyToBuy(L));
    capacityLook_.show(PriceButtonOf(moneyTxtCapasity.get()), C < kTopLevel && money >= MoneyToBuy(C));
}

void MachineUpgradeUIOpener::describe(TypeBuilder<MachineUpgradeUIOpener>& t) {
    t.field<&MachineUpgradeUIOpener::uiSection>("uiSection");
    t.field<&MachineUpgradeUIOpener::machine_upgrade_name>("machine_upgrade_name");
    t.field<&MachineUpgradeUIOpener::moneyTxtSpeed>("moneyTxtSpeed");
    t.field<&MachineUpgradeUIOpener::moneyTxtCapasity>("moneyTxtCapasity");
    t.field<&MachineUpgradeUIOpener::Level_TxtSpeed>("Level_TxtSpeed");
    t.field<&MachineUpgradeUIOpener::Level_TxtCapasity>("Level_TxtCapasity");
    t.field<&MachineUpgradeUIOpener::machineController>("machineController");
    t.field<&MachineUpgradeUIOpener::machineMaxStackCountStartValue>("machineMaxStackCountStartValue");
    t.field<&MachineUpgradeUIOpener::addMaterialToMachine>("addMaterialToMachine");
    t.field<&MachineUpgradeUIOpener::levelBarSpeed>("levelBarSpeed");
    t.field<&MachineUpgradeUIOpener::levelBarCapacity>("levelBarCapacity");
    t.field<&MachineUpgradeUIOpener::purchaseEffect>("purchaseEffect");
    t.operation<&MachineUpgradeUIOpener::CheckStart>("CheckStart");
    t.operation<&MachineUpgradeUIOpener::BuyUpgradeSpeed>("BuyUpgradeSpeed");
    t.operation<&MachineUpgradeUIOpener::MaxFollowerCapasityUpgrade>("MaxFollowerCapasityUpgrade");
}

}  // namespace sf::game
