#pragma once
// Lays carried products on the sales desk that accepts their kind and state.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class UnloadAtSalesDeskTask : public Task {
public:
    const char* name() const override { return "unload at sales desk"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
