// Fuzzes content loading: the packed folder is validated, and when it validates, a short
// headless run plays its build list from scene 0. Any outcome but a crash, a hang or a
// sanitizer report is fine; faults are printed as one line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/shopfloor/Install.h"
#include "fuzz/ContentPack.h"
#include "platform/content/ContentLibrary.h"
#include "platform/sim/Simulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sf_fuzz_content_" + std::to_string(::getpid()));
    static bool once = [] {
        sf::app::installGame();
        sf::registerAllTypes();
        return true;
    }();
    (void)once;
    sf::fuzz::unpack(std::string_view(reinterpret_cast<const char*>(data), size), dir);
    bool valid = false;
    {
        sf::ContentLibrary lib(dir.string());
        sf::Runtime scratch;
        try {
            lib.validateAll(scratch);
            valid = true;
        } catch (const sf::ContentError&) {
        }
    }
    if (valid) {
        sf::SimOptions o;
        o.session.contentDir = dir.string();
        o.seconds = 0.5;
        o.fps = 30;
        sf::Simulation sim(o);
        sim.run();
    }
    return 0;
}
