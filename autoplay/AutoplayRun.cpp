/*
 * Runs a simulation with an autoplayer acting before and after its frames, then prints a summary
 * and writes the report. Setup comes first, and a failure there ends the run before a player
 * exists. The frame hooks are installed only around runFrames.
 */
#include "autoplay/AutoplayRun.h"

#include <fstream>

namespace sf::autoplay {

bool writeReport(const Autoplayer& player, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    if (out) out << player.reportJson();
    out.close();  // a write error (a full disk) shows only when the buffer goes out
    if (!out) {
        std::fprintf(stderr, "cannot write the report file %s\n", file.c_str());
        return false;
    }
    return true;
}

int runAutoplay(Simulation& sim, const AutoplayOptions& options, std::unique_ptr<Autoplayer>* keep) {
    if (int rc = sim.setup()) return rc;
    auto player = std::make_unique<Autoplayer>(sim.runtime());
    if (options.wholeGame)
        player->addGameTasks();
    else
        player->addShopTasks();
    player->setSamplePeriod(options.samplePeriod);
    Autoplayer* p = player.get();
    sim.beforeFrame = [p](Simulation&) { p->beforeFrame(); };
    // Holds options by reference and the player by raw pointer, so both must outlive the hooks.
    sim.afterFrame = [p, &options](Simulation&) {
        p->afterFrame();
        if (p->takeNewSample() && options.progress) {
            std::fprintf(options.progress, "%s\n", p->progressLine().c_str());
            std::fflush(options.progress);
        }
    };
    int rc = sim.runFrames();
    // Cleared before the player can be destroyed on return, since sim outlives this call.
    sim.beforeFrame = nullptr;
    sim.afterFrame = nullptr;
    if (options.progress) std::fprintf(options.progress, "%s\n", p->summary().c_str());
    // The report is attempted even after a failed run, whose status is kept: only rc 0 becomes 1.
    if (!options.reportFile.empty() && !writeReport(*p, options.reportFile) && rc == 0) rc = 1;
    if (keep) *keep = std::move(player);
    return rc;
}

}  // namespace sf::autoplay
