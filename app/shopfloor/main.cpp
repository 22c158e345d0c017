// shopfloor: the game's one executable.
//   shopfloor play [options]       the game in a window (headless simulation without a display)
//   shopfloor sim [options]        headless run, as fast as the machine allows
//   shopfloor validate [--content DIR] [--overlay DIR]
//   shopfloor format [--check] [--content DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shopfloor/Commands.h"
#include "app/shopfloor/Format.h"

namespace {

// The caller picks the stream: help that was asked for goes to stdout, while misuse prints the
// same text to stderr beside its error.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: shopfloor <command> [options]\n"
                 "  sim       --seconds S --fps F --seed N --scene N --content DIR --prefs FILE\n"
                 "            --overlay DIR --input FILE --trace FILE --dump FILE --dump-at T1,T2,...\n"
                 "            --profile FILE.json --poses --autoplay --shop-loop --sample-period S\n"
                 "            --report FILE.json\n"
                 "  play      the same options and --screenshot-at T FILE.png --quit-after T\n"
                 "            --skip-to T --record FILE --watch; opens a window when a display is present\n"
                 "            (there --seconds S quits after S, --dump writes the state at the end\n"
                 "            and --dump-at is refused)\n"
                 "  validate  --content DIR --overlay DIR: checks every file reachable from the build list\n"
                 "  format    [--check] [--content DIR]: rewrites content files in the one layout\n");
}

}  // namespace

// Returns 0 for help and 2 for a missing or unknown command; otherwise the chosen command's own
// result becomes the exit status.
int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::string cmd = argv[1];
    // The check above guarantees argc >= 2, so this range is valid; with argc == 2 it is simply
    // empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Scanned before the command is looked at, so help wins wherever it stands: "bogus --help"
    // prints the usage and returns 0, and "sim --dump -h" shows help instead of taking -h as a
    // file name.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
    if (cmd == "sim") return sf::app::runSim(args);
    if (cmd == "play") return sf::app::runPlay(args);
    if (cmd == "validate") return sf::app::runValidate(args);
    if (cmd == "format") return sf::app::runFormat(args);
    // The scan above starts at the second argument, so help given as the first word has to be
    // caught here.
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        usage(stdout);
        return 0;
    }
    std::fprintf(stderr, "shopfloor: unknown command \"%s\"\n", cmd.c_str());
    usage(stderr);
    return 2;
}
