#include <cstdio>
#include <cstdlib>

#include "app/shopfloor/Commands.h"

namespace sf::app {

int runPlay(const std::vector<std::string>& args) {
    SimOptions o;
    std::vector<std::string> rest;
    if (!parseSimOptions(args, o, &rest)) return 2;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay = (display && *display) || (wayland && *wayland);
    if (!hasDisplay) {
        std::printf("no display: running the headless simulation of the build list for %.0f s of game time\n", o.seconds);
        installGame();
        o.session.usePlayerSave = o.session.prefsFile.empty() ? false : false;
        Simulation sim(o);
        return sim.run();
    }
    std::fprintf(stderr, "the window is not built yet: running the headless simulation instead\n");
    installGame();
    Simulation sim(o);
    return sim.run();
}

}  // namespace sf::app
