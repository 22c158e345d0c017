#pragma once
// Walks onto a money pile to collect the notes before they pile up, and at once when the wallet
// cannot pay for the next purchase.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class CollectMoneyTask : public Task {
public:
    const char* name() const override { return "collect money"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
