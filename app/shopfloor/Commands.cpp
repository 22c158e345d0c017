#include "app/shopfloor/Commands.h"
#include "app/shopfloor/ShopChecks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/shopfloor/ValidateSounds.h"
#include "autoplay/AutoplayRun.h"
#include "platform/content/ContentLibrary.h"

namespace sf::app {

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::vector<std::string>* rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "option %s needs a value\n", a.c_str());
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](double& out) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            out = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end) {
                std::fprintf(stderr, "option %s needs a number, not \"%s\"\n", a.c_str(), v.c_str());
                return false;
            }
            return true;
        };
        double d = 0;
        if (a == "--seconds") {
            if (!number(d) || d < 0) return false;
            o.seconds = d;
        } else if (a == "--fps") {
            if (!number(d) || d <= 0) return false;
            o.fps = int(d);
            o.fpsGiven = true;
        } else if (a == "--seed") {
            if (!number(d)) return false;
            o.session.seed = uint64_t(d);
            o.seedGiven = true;
        } else if (a == "--scene") {
            if (!number(d) || d < 0) return false;
            o.scene = int(d);
        } else if (a == "--content") {
            if (!value(o.session.contentDir)) return false;
        } else if (a == "--prefs") {
            if (!value(o.session.prefsFile)) return false;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--trace") {
            if (!value(o.session.traceFile)) return false;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return false;
        } else if (a == "--dump-at") {
            std::string list;
            if (!value(list)) return false;
            o.dumpAt.clear();
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                const std::string item = list.substr(start, comma - start);
                char* end = nullptr;
                const double t = std::strtod(item.c_str(), &end);
                if (item.empty() || *end || !std::isfinite(t) || t < 0) {
                    std::fprintf(stderr, "option --dump-at needs game times like 10,20.5,30, not \"%s\"\n", list.c_str());
                    return false;
                }
                o.dumpAt.push_back(t);
                start = comma + 1;
            }
        } else if (rest) {
            rest->push_back(a);
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

bool parseAutoplayOptions(const std::vector<std::string>& rest, AutoplayChoice& out) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == "--autoplay") {
            out.on = true;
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
    if (!out.reportFile.empty() && !out.on) {
        std::fprintf(stderr, "option --report needs --autoplay\n");
        return false;
    }
    return true;
}

int runAutoplaySim(const SimOptions& o, const std::string& reportFile) {
    Simulation sim(o);
    autoplay::AutoplayOptions ap;
    ap.reportFile = reportFile;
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
    if (ap.on) return runAutoplaySim(o, ap.reportFile);
    Simulation sim(o);
    return sim.run();
}

int runValidate(const std::vector<std::string>& args) {
    std::string dir = defaultContentDir();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) dir = args[++i];
        else {
            std::fprintf(stderr, "unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    installGame();
    registerAllTypes();
    ContentLibrary lib(dir);
    Runtime scratch;
    ShopChecks checks;
    try {
        lib.validateAll(scratch, [&](const std::string& scene, const std::vector<SceneObject*>& roots) {
            checks.checkScene(scene, roots);
        });
    } catch (const ContentError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    checks.finish();
    std::vector<std::string> faults = checks.faults();
    for (const std::string& f : soundFaults(dir, lib.scenes())) faults.push_back(f);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) return 2;
    std::printf("content OK: %d scenes in %s\n", lib.sceneCount(), dir.c_str());
    return 0;
}

}  // namespace sf::app
