#pragma once
// Buys the shop's growth: walks into an unlock zone the wallet can pay in full and stands in it
// until it is paid (hired workers come through their zones too). The rule: among the zones
// showing on the floor that the path planner can reach, the one with the lowest remaining price
// first (nearest among equal prices). A zone the wallet cannot pay in full waits, so money is
// never left half-spent in one zone while another could have been bought.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class BuyZoneTask : public Task {
public:
    const char* name() const override { return "buy zone"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
