#pragma once
// The paying logic that every unlock zone shares. While the player stands in the zone's
// trigger volume with money in the wallet, a hold bar fills in one second; then the zone takes
// one step of money per frame (the step grows with the remaining price, see StepFor) until the
// price is paid, and the kind of zone performs its unlock (Complete). Leaving stops paying at
// once and drains the hold bar; the amount paid stays.
//
// Save: saveName (presence: bought) and saveName + "mfb" (the remaining price). The remainder
// and the balance are written in one store transaction at every paying tick, so a kill at any
// moment neither loses nor duplicates money.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace sf {
class Collider;
}  // namespace sf

namespace sf::game {

void RevealZone(SceneObject* zone);

class BuyZone : public Component {
public:
    int32_t MoneyForBuy = 25;        // the price; at run time the remaining price
    Ref<TextLabel> moneyTxt;         // shows the remaining price
    Ref<Slider> slider;              // paid bar: maximum the full price, value the amount paid
    Ref<Slider> waitBeforeBuySlider; // hold bar, 0..100
    RoutineHandle BuySeats;          // the paying routine, once started (never cleared)
    RoutineHandle StartBuy;          // the hold routine, once started (never cleared)
    int32_t moneyDecreaseAmount = 1; // the payment step in force; not saved
    int32_t value = 0;               // the full price, captured on the first frame
    std::string saveName;            // key stem in the save; unique per zone
    Ref<SceneObject> player;         // the player that last entered with money
    std::string purchaseEffect;      // pool tag of the effect played where the zone is seen, once paid

    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kResetSeconds = 0.2f;
    static constexpr int kTickPulseMs = 10;
    static constexpr int kUnlockPulseMs = 50;

    // The payment step for a remaining price r, given the step in force. Remainders above
    // `tenCeiling` (9999 for plain zones, 999 for the stand-alone kinds) keep the step in force.
    static int32_t StepFor(int32_t r, int32_t current, int32_t tenCeiling);

    // Empty bar and label links are taken from the zone's shape: the first text label under
    // child 0, the first and second slider under child 1 (paid, hold).
    void onCreated();
    void onActivated();
    void onFirstFrame();
    void onBodyEntered(Collider& other);
    void onBodyLeft(Collider& other);

    Routine CheckIfUserStillOn();
    Routine BuySeat();
    Routine ResetSlider();
    // Runs when the zone is activated: an already bought zone performs its unlock again.
    virtual void CheckIfAlreadyBuy() = 0;

    // Reveals this zone when it was set up hidden (a branch off another zone's chain).
    void Reveal() { RevealZone(&object()); }
    bool Bought() const;
    std::string RemainderKey() const { return saveName + "mfb"; }

protected:
    virtual int32_t TenCeiling() const = 0;
    // The stand-alone kinds run the bought check on the first frame too (between setting up
    // the bars and restoring the remainder).
    virtual bool CheckOnFirstFrame() const { return false; }
    virtual void Complete() = 0;

    int32_t Balance() const;
    // Brings a negative balance back to exactly 0, without the income multiplier.
    void ZeroNegativeBalance();
    // Bought, and any overdraft of the last step given back, in one write to the save.
    void RecordPurchase();
    // Disables the canvases of children 0 and 1 (label and bars vanish at once).
    void HideCanvases();
    void ShowPrice();
};

// Sets the object's scale to 0, activates it and bounces it in to full size over 0.75 s.
void GrowIn(SceneObject* target);
// Reveals a hidden zone of a chain: enables its box collider and activates its children 0
// and 1 (label and bars).
void RevealZone(SceneObject* zone);
// Disables the canvas components of children 0 and 1 of a zone.
void HideZoneCanvases(SceneObject& zone);
// Sends an animator trigger to the first animator on `target` or below it.
void SendAnimatorTrigger(SceneObject* target, const char* trigger);

}  // namespace sf::game
