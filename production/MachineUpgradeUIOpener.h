#pragma once
// The upgrade station beside a machine: while the player stands in its volume, the machine's
// upgrade panel slides into view and its two buttons buy the next speed or capacity level.
// Five levels each, at 40, 100, 200, 250 and 500. The levels are saved per machine, under
// keys ending in `machine_upgrade_name` (which must be unique in the game and not empty,
// or two machines, or a machine and the character, share one entry):
//   "upgSpeed" + name           float, the speed level (created holding the integer 0)
//   "speedUpgrade" + name       float, the level before the last speed purchase + 0.5
//   "maxCollectedLevel" + name  int, the capacity level (created as 0)
//   "maxCollected" + name       int, +2 per capacity purchase
// A speed level raises the machine animator's "anim_speed"; a capacity level raises the input
// pile's capacity (and with it the output pile's limit) by 2 from
// machineMaxStackCountStartValue.
//
// "anim_speed" is set two ways: on activation and on entering, to the machine's starting
// value + the level; by a purchase, to the new level + 1. The two agree for a machine whose
// animator starts at 1.
#include <cstdint>
#include <string>

#include "core/PriceButtonLook.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/world/Collider.h"

namespace sf::game {

class MachineController;
class AddMaterialToMachine;

class MachineUpgradeUIOpener : public Component {
public:
    Ref<SceneObject> uiSection;        // the panel (a RectTransform under a canvas)
    std::string machine_upgrade_name;  // the machine's key suffix
    Ref<TextLabel> moneyTxtSpeed;      // price or "MAX"; its parent's button stops at the top
    Ref<TextLabel> moneyTxtCapasity;
    Ref<TextLabel> Level_TxtSpeed;     // the level; its parent's button gets the click handler
    Ref<TextLabel> Level_TxtCapasity;
    Ref<MachineController> machineController;  // on this object or a parent
    int32_t machineMaxStackCountStartValue = 12;
    Ref<AddMaterialToMachine> addMaterialToMachine;  // unlinked: the machine's own input
    // Optional level bars beside the level numbers (0 to 5).
    Ref<Slider> levelBarSpeed;
    Ref<Slider> levelBarCapacity;
    std::string purchaseEffect;  // pool tag of the effect played at a button that bought

    static constexpr int32_t kTopLevel = 5;
    static constexpr int32_t kCapacityPerLevel = 2;
    static constexpr Vec3 kShown{0, -800, 0};    // the panel's local position in view
    static constexpr Vec3 kHidden{0, -1500, 0};  // and out of view
    static constexpr float kSlideSeconds = 0.15f;

    // 40, 100, 200, 250, 500, 600 for levels 0 to 5; 0 for any other value.
    static int32_t MoneyToBuy(int32_t currentLevel);

    void onCreated();
    void onActivated();
    void onFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    // Brings the panel, the machine's speed and the input capacity in line with the saved
    // levels.
    void CheckStart();
    // Click handlers of the two buttons, added while the player is inside.
    void BuyUpgradeSpeed();
    void MaxFollowerCapasityUpgrade();

    int32_t SpeedLevel() const;
    int32_t CapacityLevel() const;
    bool playerInside() const { return playerInside_; }

    static void describe(TypeBuilder<MachineUpgradeUIOpener>& t);

private:
    // The four composed keys, built once per name (reading the levels every frame allocates
    // nothing).
    struct Keys {
        std::string name, speedLevel, speedBonus, capacityLevel, capacity;
    };
    const Keys& keys() const;
    // Price label and button of one line at `level` ("MAX" and no more presses at the top).
    void showPrice(TextLabel* price, int32_t level);
    void slidePanel(Vec3 to);

    mutable Keys keys_;
    mutable bool keysBuilt_ = false;
    bool playerInside_ = false;
    Tween slide_;
    PriceButtonLook speedLook_, capacityLook_;
};

}  // namespace sf::game
