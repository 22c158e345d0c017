#pragma once
#include <string>
#include <vector>

#include "platform/sim/Simulation.h"

namespace sf::app {

// Parses the options shared by sim and play. False (after one line on stderr) on a bad one.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::vector<std::string>* rest = nullptr);

int runSim(const std::vector<std::string>& args);
int runPlay(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);

// Installs the runtime's facilities and the game's types (once).
void installGame();

}  // namespace sf::app
