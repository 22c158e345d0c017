#pragma once
// The headless autoplay run behind `shopfloor sim --autoplay` (and `play` without a display):
// the simulation with the autoplayer hooked around every frame, a progress line every sample
// period, the summary at the end and, when asked, the report file.
#include <cstdio>
#include <memory>
#include <string>

#include "autoplay/Autoplayer.h"
#include "platform/sim/Simulation.h"

namespace sf::autoplay {

struct AutoplayOptions {
    std::string reportFile;         // empty: none
    std::FILE* progress = stdout;   // progress lines and summary; nullptr: silent
    double samplePeriod = 60;       // game seconds between samples and progress lines
    bool wholeGame = true;          // zones, upgrades, trash, next shop; false: the base loop only
};

// Sets the simulation up, plays its `seconds` of game time through the joystick, then writes
// the dump (if asked) and the report. The exit status of Simulation::run, or 1 when the
// report cannot be written. `keep` (optional) receives the autoplayer for its figures.
int runAutoplay(Simulation& sim, const AutoplayOptions& options, std::unique_ptr<Autoplayer>* keep = nullptr);

// Writes the report; false (after one line on stderr) when the file cannot be written.
bool writeReport(const Autoplayer& player, const std::string& file);

}  // namespace sf::autoplay
