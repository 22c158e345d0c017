#pragma once
#include <string>
#include <vector>

#include "app/shopfloor/Install.h"
#include "platform/sim/Simulation.h"

namespace sf::app {

// Parses the options shared by sim and play. False (after one line on stderr) on a bad one.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::vector<std::string>* rest = nullptr);

int runSim(const std::vector<std::string>& args);
int runPlay(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);


}  // namespace sf::app
