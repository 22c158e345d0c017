/*
 * Turns the command lines of the sim and validate commands into runs and exit codes. Options are
 * peeled off in passes: parseSimOptions takes the shared ones, parseAutoplayOptions takes its own
 * from what is left, and whatever still remains in `rest` is for the caller to accept or refuse.
 * The run functions call installGame() before they build a Simulation or load content, so the
 * game's registrations are in place by then. Bad options and content faults both give status 2,
 * with the reason on stderr.
 */
#include "app/shopfloor/Commands.h"
#include "app/shopfloor/ShopChecks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shopfloor/ValidateSounds.h"
#include "autoplay/AutoplayRun.h"
#include "platform/content/ContentLibrary.h"

namespace sf::app {

bool parseAutoplayOptions(const std::vector<std::string>& rest, AutoplayChoice& out) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == "--autoplay") {
            out.on = true;
        } else if (a == "--shop-loop") {
            out.shopLoop = true;
        } else if (a == "--sample-period") {
            char* end = nullptr;
            const double v = i + 1 < rest.size() ? std::strtod(rest[i + 1].c_str(), &end) : 0;
            // The missing-value test comes first because `end` is still null in that case. "5x"
            // fails since strtod stops at the x; an empty value passes the end test but reads as 0
            // and fails the range; the negated comparison also refuses NaN.
            if (i + 1 >= rest.size() || *end != '\0' || !(v >= 0.1 && v <= 3600)) {
                std::fprintf(stderr, "option --sample-period needs seconds between 0.1 and 3600\n");
                return false;
            }
            out.samplePeriod = v;
            ++i;
        } else if (a == "--report") {
            if (i + 1 >= rest.size()) {
                std::fprintf(stderr, "option --report needs a file\n");
                return false;
            }
            out.reportFile = rest[++i];
        } else {
            out.rest.push_back(a);
        }
    }
    // Tested after the loop, so --report may stand before or after --autoplay.
    if (!out.reportFile.empty() && !out.on) {
        std::fprintf(stderr, "option --report needs --autoplay\n");
        return false;
    }
    // 60 repeats the default of AutoplayChoice::samplePeriod; the two must change together, or
    // every run without --autoplay would be refused.
    if ((out.shopLoop || out.samplePeriod != 60) && !out.on) {
        std::fprintf(stderr, "options --shop-loop and --sample-period need --autoplay\n");
        return false;
    }
    return true;
}

int runAutoplaySim(const SimOptions& o, const AutoplayChoice& choice) {
    Simulation sim(o);
    autoplay::AutoplayOptions ap;
    ap.reportFile = choice.reportFile;
    ap.wholeGame = !choice.shopLoop;
    ap.samplePeriod = choice.samplePeriod;
    return autoplay::runAutoplay(sim, ap);
}

int runSim(const std::vector<std::string>& args) {
    SimOptions o;
    std::vector<std::string> rest;
    if (!parseSimOptions(args, o, &rest)) return 2;
    AutoplayChoice ap;
    if (!parseAutoplayOptions(rest, ap)) return 2;
    if (!ap.rest.empty()) {
        std::fprintf(stderr, "unknown option %s\n", ap.rest.front().c_str());
        return 2;
    }
    installGame();
    if (ap.on) return runAutoplaySim(o, ap);
    Simulation sim(o);
    return sim.run();
}

int runValidate(const std::vector<std::string>& args) {
    std::string dir = defaultContentDir(), overlay;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) dir = args[++i];
        else if (args[i] == "--overlay" && i + 1 < args.size()) overlay = args[++i];
        else {
            std::fprintf(stderr, "unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    installGame();
    registerAllTypes();
    ContentLibrary lib(dir);
    if (!overlay.empty()) lib.setOverlayDir(overlay);
    Runtime scratch;
    ShopChecks checks;
    try {
        lib.validateAll(scratch, [&](const std::string& scene, const std::vector<SceneObject*>& roots) {
            checks.checkScene(scene, roots);
        });
    } catch (const ContentError& e) {
        // A ContentError ends the command here with its own message alone; faults gathered from
        // earlier scenes are not printed.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    checks.finish();
    // A copy, since the sound faults are appended and ShopChecks gives out only a const reference.
    std::vector<std::string> faults = checks.faults();
    for (const std::string& f : soundFaults(lib)) faults.push_back(f);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) return 2;
    std::printf("content OK: %d scenes in %s\n", lib.sceneCount(), dir.c_str());
    return 0;
}

}  // namespace sf::app
