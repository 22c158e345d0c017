#pragma once
// The character upgrade station: a trigger volume on the shop floor whose panel opens while
// the player stands in it. Two lines, walking speed and carry capacity, four levels each,
// bought with wallet money at 50, 100, 250 and 750. Levels live in the preference store:
//   "upgradeSpeed"      float, the speed level (read truncated)
//   "speedUpgrade"      float, 0.25 per speed level, added to the player's base speed
//   "maxCollectedLevel" int, the capacity level (created as 0 on the first frame)
//   "maxCollected"      int, +1 per capacity level, added to the carry capacity of 5
// A purchase needs the balance to reach the price and spends exactly the price; a short
// balance refuses silently. At the top level the line shows "MAX" and its button stops
// taking presses.
#include <cstdint>
#include <string>

#include "core/PriceButtonLook.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/world/Collider.h"

namespace sf::game {

class PlayerMovement;
class PlayerStackController;

class UpgradeCharacterSystem : public Component {
public:
    Ref<PlayerMovement> _playerMovement;                // taken when the player enters
    Ref<PlayerStackController> _playerStackController;  // taken when the player enters
    Ref<TextLabel> moneyTxtSpeed;     // price or "MAX"; its parent carries the speed button
    Ref<TextLabel> moneyTxtCapasity;  // price or "MAX"; its parent carries the capacity button
    Ref<SceneObject> uiOpen;          // the panel
    Ref<Slider> sliderSpeed;          // speed level, 0 to 4
    Ref<Slider> sliderCapacity;       // capacity level, 0 to 4
    std::string purchaseEffect;       // pool tag of the effect played at a button that bought

    static constexpr int32_t kTopLevel = 4;
    static constexpr float kSpeedPerLevel = 0.25f;  // units per second

    // Price of the level after `currentLevel`: 50, 100, 250, 750 (and 500, 600 for levels 4
    // and 5, which no purchase asks for); 0 for any other value.
    static int32_t MoneyToBuy(int32_t currentLevel);

    void onFirstFrame();
    void onActivated();
    void onFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    // The panel's buttons.
    void SpeedUpgrade();
    void MaxFollowerCapasityUpgrade();

    int32_t SpeedLevel() const;
    int32_t CapacityLevel() const;

    static void describe(TypeBuilder<UpgradeCharacterSystem>& t);

private:
    // Level bar, price label and button of one line at `level`.
    void showLine(Slider* bar, TextLabel* price, int32_t level);
    int32_t balance() const;
    PriceButtonLook speedLook_, capacityLook_;
};

}  // namespace sf::game
