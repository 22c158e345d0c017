#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <memory>

#include "app/shopfloor/Commands.h"
#include "autoplay/AutoplayRun.h"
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
    if (end == v.c_str() || *end || !std::isfinite(out) || out < 0 || out > 1e6) {
        std::fprintf(stderr, "option %s needs a number of seconds, not \"%s\"\n", rest[i - 1].c_str(), v.c_str());
        return false;
    }
    return true;
}

int runHeadless(SimOptions o) {
    Simulation sim(o);
    return sim.run();
}

// The headless run in place of the window. Nothing draws there, so a screenshot asked for
// cannot be written: one line and the output-error status.
int runWithoutWindow(const SimOptions& headless, const AutoplayChoice& ap, const std::string& screenshotFile) {
    int rc = ap.on ? runAutoplaySim(headless, ap) : runHeadless(headless);
    if (!screenshotFile.empty() && rc == 0) {
        std::fprintf(stderr, "cannot write the screenshot %s: no display\n", screenshotFile.c_str());
        rc = 1;
    }
    return rc;
}

}  // namespace

int runPlay(const std::vector<std::string>& args) {
    PlayOptions p;
    std::vector<std::string> rest;
    if (!parseSimOptions(args, p.sim, &rest)) return 2;
    AutoplayChoice ap;
    if (!parseAutoplayOptions(rest, ap)) return 2;
    rest = ap.rest;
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
        } else if (a == "--watch") {
            p.watch = true;
        } else if (a == "--record") {
            if (i + 1 >= rest.size()) {
                std::fprintf(stderr, "option --record needs a file\n");
                return 2;
            }
            p.recordFile = rest[++i];
        } else if (a == "--skip-to") {
            if (!readSeconds(rest, i, p.skipTo)) return 2;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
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
        std::printf("no display: running the headless %s of the build list for %.0f s of game time\n",
                    ap.on ? "autoplay" : "simulation", headless.seconds);
        std::fflush(stdout);
        return runWithoutWindow(headless, ap, p.screenshotFile);
    }
    // The window honours --seconds as the time to quit (unless --quit-after says otherwise)
    // and --dump when it closes; it takes no dumps along the way, so it refuses --dump-at
    // rather than ignore it.
    for (const std::string& a : args) {
        if (a == "--dump-at") {
            std::fprintf(stderr, "option --dump-at is for the headless run (shopfloor sim); the window dumps once, "
                                 "when it closes (--dump)\n");
            return 2;
        }
        if (a == "--seconds" && p.quitAfter < 0) p.quitAfter = p.sim.seconds;
    }
    // In the window the autoplayer starts with the first frame and stops when the person
    // takes over (a key or a press), printing its summary then.
    std::unique_ptr<autoplay::Autoplayer> player;
    bool summarised = false;
    auto finish = [&] {
        if (!player || summarised) return;
        summarised = true;
        std::printf("%s\n", player->summary().c_str());
        std::fflush(stdout);
        if (!ap.reportFile.empty()) autoplay::writeReport(*player, ap.reportFile);
    };
    if (ap.on) {
        p.beforeFrame = [&](Runtime& rt) {
            if (!player) {
                player = std::make_unique<autoplay::Autoplayer>(rt);
                if (ap.shopLoop)
                    player->addShopTasks();
                else
                    player->addGameTasks();
                player->setSamplePeriod(ap.samplePeriod);
            }
            player->beforeFrame();
        };
        p.afterFrame = [&](Runtime&) {
            if (!player) return;
            player->afterFrame();
            if (player->takeNewSample()) {
                std::printf("%s\n", player->progressLine().c_str());
                std::fflush(stdout);
            }
        };
        p.onHandOver = [&] {
            if (!player) return;
            player->release();
            std::printf("autoplay: the person takes over\n");
            finish();
        };
    }
    int code = 0;
    PlayStatus status = runPlayWindow(p, code);
    // The window's runtime is gone: the autoplayer keeps only its last figures.
    if (player) player->detach();
    finish();
    player.reset();
    if (status == PlayStatus::Done) return code;
    return runWithoutWindow(headless, ap, p.screenshotFile);
}

}  // namespace sf::app
