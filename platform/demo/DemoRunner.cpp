// sf_demo_runner: runs a content folder with the runtime's facilities and the demo components.
//   sf_demo_runner sim [the sim options]      exit status as shopfloor sim
//   sf_demo_runner validate --content DIR
#include <cstdio>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/demo/DemoTypes.h"
#include "platform/facilities/Facilities.h"
#include "platform/sim/Simulation.h"

namespace {

// Checks a content folder without running it: 0 when valid, 2 for a bad option or a content error.
// If --content is repeated the last one wins, and a --content with no folder after it is reported
// as an unknown option.
int validate(const std::vector<std::string>& args) {
    std::string dir = sf::defaultContentDir();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) {
            dir = args[++i];
        } else {
            std::fprintf(stderr, "unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    sf::registerAllTypes();
    sf::ContentLibrary lib(dir);
    sf::Runtime scratch;
    // Only ContentError becomes a message and status 2; other exceptions pass through.
    try {
        lib.validateAll(scratch);
    } catch (const sf::ContentError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::printf("content OK: %d scenes in %s\n", lib.sceneCount(), dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    // Skips the program name and the command. With no command the range is empty, and the usage
    // text is printed below.
    std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    // Facilities and the demo type hook are set up before either command starts loading content.
    sf::installRuntimeFacilities();
    sf::registerTypeRegistration(&sf::registerDemoTypes);
    if (cmd == "sim") {
        sf::SimOptions o;
        if (!sf::parseSimOptions(args, o)) return 2;
        sf::Simulation sim(o);
        return sim.run();
    }
    if (cmd == "validate") return validate(args);
    std::fprintf(stderr, "usage: sf_demo_runner sim [options] | validate --content DIR\n");
    return 2;
}
