#pragma once
// Picks up bought items at the receiving pile, preferring to wait for a full carry stack before
// the walk to the machine, unless the machine that takes them stands idle.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class PickUpAtReceivingPileTask : public Task {
public:
    const char* name() const override { return "pick up bought items"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
