#include <cstdio>
#include <cstdlib>

#include "app/shopfloor/Commands.h"
#include "platform/view/PlayWindow.h"

namespace sf::app {

namespace {

bool readSeconds(const std::vector<std::string>& rest, size_t& i, double& out) {
    if (i + 1 >= rest.size()) {
        std::fprintf(stderr, "option %s needs a value\n", rest[i].c_str());
        return false;
    }
    const std::string& v = rest[++i];
    char* end = nullptr;
    out = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || *end || out < 0) {
        std::fprintf(stderr, "option %s needs a number of seconds, not \"%s\"\n", rest[i - 1].c_str(), v.c_str());
        return false;
    }
    return true;
}

int runHeadless(SimOptions o) {
    Simulation sim(o);
    return sim.run();
}

}  // namespace

int runPlay(const std::vector<std::string>& args) {
    PlayOptions p;
    std::vector<std::string> rest;
    if (!parseSimOptions(args, p.sim, &rest)) return 2;
    bool autoplay = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == "--screenshot-at") {
            if (!readSeconds(rest, i, p.screenshotAt)) return 2;
            if (i + 1 >= rest.size()) {
                std::fprintf(stderr, "option --screenshot-at needs a time and a file\n");
                return 2;
            }
            p.screenshotFile = rest[++i];
        } else if (a == "--quit-after") {
            if (!readSeconds(rest, i, p.quitAfter)) return 2;
        } else if (a == "--autoplay") {
            autoplay = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (autoplay) std::printf("--autoplay is not available yet: playing by hand\n");
    // The player's own save, unless a preference file is named.
    p.sim.session.usePlayerSave = p.sim.session.prefsFile.empty();

    installGame();

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasDisplay = (display && *display) || (wayland && *wayland);
    // Without a display the run is the headless one, and it never touches the player's save.
    SimOptions headless = p.sim;
    headless.session.usePlayerSave = false;
    if (!hasDisplay) {
        std::printf("no display: running the headless simulation of the build list for %.0f s of game time\n",
                    headless.seconds);
        return runHeadless(headless);
    }
    int code = 0;
    if (runPlayWindow(p, code) == PlayStatus::Done) return code;
    return runHeadless(headless);
}

}  // namespace sf::app
