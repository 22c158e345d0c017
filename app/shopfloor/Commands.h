#pragma once
#include <string>
#include <vector>

#include "app/shopfloor/Install.h"
#include "platform/sim/Simulation.h"

namespace sf::app {

using sf::parseSimOptions;  // the options shared by sim and play (platform/sim/Simulation.h)

// `--autoplay` and `--report FILE.json` (sim and play); other options are left in `rest`.
struct AutoplayChoice {
    bool on = false;
    bool shopLoop = false;  // --shop-loop: only the base loop, nothing bought
    double samplePeriod = 60;  // --sample-period S: game seconds between report samples
    std::string reportFile;
    std::vector<std::string> rest;
};
bool parseAutoplayOptions(const std::vector<std::string>& rest, AutoplayChoice& out);
// The headless autoplay: progress lines, summary, the report when named.
int runAutoplaySim(const SimOptions& o, const AutoplayChoice& ap);

int runSim(const std::vector<std::string>& args);
int runPlay(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);


}  // namespace sf::app
