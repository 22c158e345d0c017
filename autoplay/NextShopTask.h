#pragma once
// Goes on when a shop is completed: once the level-completed panel shows a button (its prize
// count done, the button grown in), presses it, at most once a second, which claims a won prize
// or opens the next shop. The walking work goes on meanwhile. A shop completed in an earlier
// game (the level list starting over after the last shop) completes again as it opens: that
// one is not left, as the whole game has been played.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

class NextShopTask : public Task {
public:
    const char* name() const override { return "next shop"; }
    std::optional<Proposal> propose(const View&) override { return std::nullopt; }
    void act(const View& view) override;

private:
    double nextPress_ = 0;
};

}  // namespace sf::autoplay
