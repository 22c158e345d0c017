#pragma once
// Buys from the seller at the front of a receiving desk: walks onto the desk's buying spot and
// stands there while the purchase fills. Buys while the receiving pile holds less than a carry
// stack and the money is there (or, with no money on its way at all, on credit); past a full
// stack only while the machines have room for more.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class BuyFromSellerTask : public Task {
public:
    const char* name() const override { return "buy"; }
    std::optional<Proposal> propose(const View& view) override;
};

}  // namespace sf::autoplay
