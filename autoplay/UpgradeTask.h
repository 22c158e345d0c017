#pragma once
// Buys character and machine upgrades that pay for themselves soon. The rule: a level is worth
// buying when its price comes back within kPaybackMinutes of the shop's income so far, taking
// as its gain a share of that income:
//   carry capacity   half of 1/c of the income (c the capacity now: one more item a round,
//                    and rounds are about half carrying)
//   walking speed    half of the speed's relative rise (0.25 on the speed now)
//   machine speed    half of 1/(level + 1) of the machine's share of the income (the
//                    machines of the floor share it evenly)
//   machine capacity a twentieth of the machine's share (an input pile rarely fills)
// Only what the wallet can pay now, and nothing in a shop's first minute (no income figure
// yet). It walks into the station, waits for the panel to open and presses the line's button,
// as a person would; the purchase goes into the report.
#include "autoplay/Autoplayer.h"

namespace sf::autoplay {

inline constexpr double kPaybackMinutes = 3;

class UpgradeTask : public Task {
public:
    const char* name() const override { return "upgrade"; }
    std::optional<Proposal> propose(const View& view) override;
    void act(const View& view) override;

    // The gain shares above, as fractions of the income per minute.
    static double capacityGain(int capacity);
    static double walkingSpeedGain(float speed);
    static double machineSpeedGain(int level, int machines);
    static double machineCapacityGain(int machines);
    // Whether a level at `price` with this gain pays back in time.
    static bool worthBuying(int price, double gain, double incomePerMinute) {
        return price > 0 && incomePerMinute > 0 && double(price) <= kPaybackMinutes * gain * incomePerMinute;
    }

private:
    double insideSince_ = -1;
};

}  // namespace sf::autoplay
