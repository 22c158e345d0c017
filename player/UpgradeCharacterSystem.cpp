/*
 * Sells speed and capacity levels to the player standing in the station's volume. Entering opens
 * the panel and remembers the player's components; while it is open, each frame compares wallet
 * and prices to set the look of the buttons. A purchase runs in a fixed order: check the level,
 * check the balance, take the money, write the preference store, then tell the player component to
 * reload from it. The store is the only home of the levels, so the display and the next purchase
 * both read them back from there.
 */
#include "player/UpgradeCharacterSystem.h"
#include "core/SavedValue.h"

#include <string>

#include "core/InterfacePoint.h"
#include "core/PrefKeys.h"
#include "core/TagManager.h"
#include "core/UISecondManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "player/PlayerFeedback.h"
#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"

namespace sf::game {

namespace {
constexpr const char* kMax = "MAX";
}  // namespace

// Indexed by the level already owned: at level 2 the next one costs 250. All four levels together
// cost 50 + 100 + 250 + 750 = 1150.
int32_t UpgradeCharacterSystem::MoneyToBuy(int32_t currentLevel) {
    switch (currentLevel) {
        case 0: return 50;
        case 1: return 100;
        case 2: return 250;
        case 3: return 750;
        case 4: return 500;
        case 5: return 600;
        default: return 0;
    }
}

int32_t UpgradeCharacterSystem::SpeedLevel() const {
    PreferenceStore* prefs = runtime().prefs();
    // The level is stored as a float and the cast drops the fraction, so 2.9 would count as level
    // 2.
    return int32_t(savedFloat(prefs, PrefKeys::upgradeSpeed, 0.0f, float(kMaxSavedLevel)));
}

int32_t UpgradeCharacterSystem::CapacityLevel() const {
    PreferenceStore* prefs = runtime().prefs();
    return savedInt(prefs, PrefKeys::maxCollectedLevel, 0, kMaxSavedLevel);
}

int32_t UpgradeCharacterSystem::balance() const {
    UISecondManager* wallet = UISecondManager::instance.get();
    // No wallet counts as an empty one, which leaves every level on sale unaffordable.
    return wallet ? wallet->ScoreCheck() : 0;
}

void UpgradeCharacterSystem::showLine(Slider* bar, TextLabel* price, int32_t level) {
    if (bar) bar->setValue(float(level));
    // This only switches the button off, at the top level; below it the button is not touched here
    // and the label gets the price of the next level.
    if (level >= kTopLevel) {
        if (Button* b = PriceButtonOf(price)) b->interactable = false;
        if (price) price->setText(kMax);
    } else if (price) {
        price->setText(std::to_string(MoneyToBuy(level)));
    }
}

void UpgradeCharacterSystem::onFirstFrame() {
    PreferenceStore* prefs = runtime().prefs();
    // Written only when the key is absent, so a saved level is never reset.
    if (prefs && !prefs->hasKey(PrefKeys::maxCollectedLevel)) prefs->setInt(PrefKeys::maxCollectedLevel, 0);
}

void UpgradeCharacterSystem::onActivated() {
    showLine(sliderSpeed.get(), moneyTxtSpeed.get(), SpeedLevel());
    showLine(sliderCapacity.get(), moneyTxtCapasity.get(), CapacityLevel());
}

void UpgradeCharacterSystem::onFrame() {
    // Grey a button whose next level the balance cannot pay for (or that is at the top), so
    // the player sees it while the money comes and goes; only while the panel is open.
    SceneObject* panel = uiOpen.get();
    if (!panel || !panel->activeInHierarchy()) return;
    const int32_t money = balance();
    const int32_t a = SpeedLevel(), c = CapacityLevel();
    // The level test has to come first: MoneyToBuy(4) is 500, so a rich player at the top level
    // would otherwise see a live button.
    speedLook_.show(PriceButtonOf(moneyTxtSpeed.get()), a < kTopLevel && money >= MoneyToBuy(a));
    capacityLook_.show(PriceButtonOf(moneyTxtCapasity.get()), c < kTopLevel && money >= MoneyToBuy(c));
}

void UpgradeCharacterSystem::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    // Both references are kept after the player leaves, and are taken anew at each entry.
    _playerMovement = other.object().getComponent<PlayerMovement>();
    _playerStackController = other.object().getComponent<PlayerStackController>();
    if (SceneObject* panel = uiOpen.get()) panel->setActive(true);
}

void UpgradeCharacterSystem::onBodyLeft(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    if (SceneObject* panel = uiOpen.get()) panel->setActive(false);
}

void UpgradeCharacterSystem::SpeedUpgrade() {
    PreferenceStore* prefs = runtime().prefs();
    UISecondManager* wallet = UISecondManager::instance.get();
    if (!prefs) return;
    int32_t a = SpeedLevel();
    // The bar is set before the checks, so even a refused press leaves it showing the saved level.
    if (Slider* bar = sliderSpeed.get()) bar->setValue(float(a));
    if (a >= kTopLevel) {
        showLine(sliderSpeed.get(), moneyTxtSpeed.get(), a);
        return;
    }
    // A balance equal to the price is enough. Nothing has been written yet at this point, so a
    // refusal leaves money and levels as they were.
    if (!wallet || wallet->ScoreCheck() < MoneyToBuy(a)) return;
    wallet->ScoreAdd(-MoneyToBuy(a));
    // Two keys describe one purchase and must change together: the level for this panel and the
    // resulting bonus for the movement. Buying from level 1 stores level 2 and a bonus of 0.25 x 1
    // + 0.25 = 0.5.
    prefs->setFloat(PrefKeys::upgradeSpeed, float(a + 1));
    prefs->setFloat(PrefKeys::speedUpgrade, kSpeedPerLevel * float(a) + kSpeedPerLevel);
    // A press that did not come through the volume (a scripted call) still reaches the player.
    PlayerMovement* movement = _playerMovement.get();
    if (!movement) movement = runtime().findFirst<PlayerMovement>();
    // Has to follow the writes, because SpeedUpdated reloads the bonus from the store.
    if (movement) movement->SpeedUpdated();
    if (Button* b = PriceButtonOf(moneyTxtSpeed.get())) PlayInterfaceEffect(purchaseEffect, b->object());
    // The level is read again, so the line shows what was saved; after the last purchase this
    // turns it to "MAX".
    showLine(sliderSpeed.get(), moneyTxtSpeed.get(), SpeedLevel());
}

void UpgradeCharacterSystem::MaxFollowerCapasityUpgrade() {
    PreferenceStore* prefs = runtime().prefs();
    UISecondManager* wallet = UISecondManager::instance.get();
    if (!prefs) return;
    int32_t c = CapacityLevel();
    if (Slider* bar = sliderCapacity.get()) bar->setValue(float(c));
    if (c >= kTopLevel) {
        showLine(sliderCapacity.get(), moneyTxtCapasity.get(), c);
        return;
    }
    // Same rule as for speed: the exact price suffices, and a refusal changes nothing.
    if (!wallet || wallet->ScoreCheck() < MoneyToBuy(c)) return;
    wallet->ScoreAdd(-MoneyToBuy(c));
    prefs->setInt(PrefKeys::maxCollectedLevel, c + 1);
    // Counted up from its own saved value rather than derived from the level, so a bonus of 3
    // becomes 4 whatever the level is.
    prefs->setInt(PrefKeys::maxCollected, savedInt(prefs, PrefKeys::maxCollected, 0, kMaxSavedLevel) + 1);
    PlayerStackController* stack = _playerStackController.get();
    // Covers a call made before any player has entered the volume.
    if (!stack) stack = PlayerStackController::instance.get();
    if (stack) {
        // Recomputes from the store, so it must run after the writes and before the sign below
        // compares against `maxStackCount`.
        stack->MaxStackCountUpdated();
        // The full-stack sign follows the new capacity now, not at the next pick-up: a player
        // who bought room while carrying a full stack sees the room.
        if (SceneObject* sign = PlayerFeedback::FullStackIndicator())
            sign->setActive(stack->carriedCount() >= stack->maxStackCount);
    }
    if (Button* b = PriceButtonOf(moneyTxtCapasity.get())) PlayInterfaceEffect(purchaseEffect, b->object());
    showLine(sliderCapacity.get(), moneyTxtCapasity.get(), CapacityLevel());
}

void UpgradeCharacterSystem::describe(TypeBuilder<UpgradeCharacterSystem>& t) {
    t.field<&UpgradeCharacterSystem::_playerMovement>("_playerMovement");
    t.field<&UpgradeCharacterSystem::_playerStackController>("_playerStackController");
    t.field<&UpgradeCharacterSystem::moneyTxtSpeed>("moneyTxtSpeed");
    t.field<&UpgradeCharacterSystem::moneyTxtCapasity>("moneyTxtCapasity");
    t.field<&UpgradeCharacterSystem::uiOpen>("uiOpen");
    t.field<&UpgradeCharacterSystem::sliderSpeed>("sliderSpeed");
    t.field<&UpgradeCharacterSystem::sliderCapacity>("sliderCapacity");
    t.field<&UpgradeCharacterSystem::purchaseEffect>("purchaseEffect");
    t.operation<&UpgradeCharacterSystem::SpeedUpgrade>("SpeedUpgrade");
    t.operation<&UpgradeCharacterSystem::MaxFollowerCapasityUpgrade>("MaxFollowerCapasityUpgrade");
}

}  // namespace sf::game
