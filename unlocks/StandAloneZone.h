#pragma once
// What the machine and worker zones share: the 999 row of the step table, the bought check on
// the first frame as well as on activation, and an unlock (the kind's PlaceActivateWithScale)
// that runs once per load however often it is asked for.
#include "unlocks/BuyZone.h"

namespace sf::game {

class StandAloneZone : public BuyZone {
public:
    void onDeactivated() { unlocking_ = false; }
    void CheckIfAlreadyBuy() override;
    // The kind's unlock routine.
    virtual Routine PlaceActivateWithScale() = 0;

protected:
    int32_t TenCeiling() const override { return 999; }
    bool CheckOnFirstFrame() const override { return true; }
    void Complete() override;

private:
    void Unlock();
    bool unlocking_ = false;
};

}  // namespace sf::game
