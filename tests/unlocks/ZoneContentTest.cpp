// The zones' save keys in content: `validate` refuses a scene where two zones share a
// saveName or one has none, and the shipped shops give every zone a key of its own across
// all of them, since the save is one for the whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/unlocks/ZoneWorld.h"

using namespace sf;
using namespace sf::unlocktest;

namespace {

// Outcome of one validator run: the process's exit code and everything it wrote to stderr.
struct Validation {
    int status;
    std::string err;
};

// Runs the built shopfloor program on a content folder through the shell, sending stderr to
// errFile and reading it back whole. SF_BINARY_DIR must be set.
Validation validate(const std::string& contentDir, const std::string& errFile) {
    const std::string bin = std::string(std::getenv("SF_BINARY_DIR")) + "/app/shopfloor/shopfloor";
    const int rc = std::system((bin + " validate --content " + contentDir + " 2>" + errFile).c_str());
    std::ifstream in(errFile);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // std::system returns a wait status, not the exit code, so WEXITSTATUS extracts the value the
    // tests compare with 0 or 2.
    return {WEXITSTATUS(rc), err};
}

}  // namespace

TEST(ZoneContent, ValidateRefusesADuplicateOrEmptySaveName) {
    struct Case {
        const char* from;
        const char* to;
        const char* fault;
    };
    const Case cases[] = {
        {R"("saveName": "zoneB")", R"("saveName": "zoneA")", "the zone \"B\" has the saveName \"zoneA\" of \"A\""},
        {R"("saveName": "mach")", R"("saveName": "")", "the zone \"Mach\" has no saveName"},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps one fault from carrying into the next.
        ZoneWorld w;
        std::string level = zoneLevel();
        // The text in from must occur in zoneLevel() exactly as written, spacing included;
        // otherwise find gives npos and replace throws.
        level.replace(level.find(c.from), std::string(c.from).size(), c.to);
        w.dir.write("content/scenes/zones.json", level);
        Validation r = validate(w.dir.at("content"), w.dir.at("err.txt"));
        EXPECT_EQ(r.status, 2) << c.to;
        EXPECT_NE(r.err.find("scenes/zones.json: /objects/"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("/saveName: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
        // One newline means one reported fault, so a single bad name must not set off further
        // messages.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The unedited world must pass, which ties the refusals above to the edits.
    ZoneWorld ok;
    EXPECT_EQ(validate(ok.dir.at("content"), ok.dir.at("err.txt")).status, 0);
}

TEST(ZoneContent, ShippedShopsGiveEveryZoneItsOwnKey) {
    using nlohmann::json;
    const std::string content = std::string(std::getenv("SF_SOURCE_DIR")) + "/content/";
    const json build = json::parse(std::ifstream(content + "build.json"));
    // One set serves all the scenes, so a key repeated in a different shop is caught as well.
    std::set<std::string> keys;
    int zones = 0;
    // A std::function, since the lambda calls itself for nested children.
    std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& scene) {
        for (const json& c : o.value("components", json::array())) {
            const std::string type = c.value("type", "");
            // Only these component types count as zones; a new zone type has to be added here or
            // its keys go unchecked.
            if (type == "BuyPlaceTrigger" || type == "BuyMachines" || type == "BuyAITrigger" || type == "BuyExtraCarriage") {
                ++zones;
                const std::string key = c.value("saveName", "");
                EXPECT_FALSE(key.empty()) << scene << ": " << o.value("name", "");
                // insert reports false in second when the key is already in the set.
                EXPECT_TRUE(keys.insert(key).second) << scene << ": " << o.value("name", "") << " reuses " << key;
            }
        }
        for (const json& ch : o.value("children", json::array())) walk(ch, scene);
    };
    for (const json& s : build["scenes"]) {
        const json scene = json::parse(std::ifstream(content + s.get<std::string>()));
        for (const json& o : scene["objects"]) walk(o, s.get<std::string>());
    }
    // At least 22 zones must be found, so the test cannot pass by matching nothing.
    EXPECT_GE(zones, 6 + 8 + 8);
}
