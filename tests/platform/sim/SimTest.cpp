#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/Simulation.h"
#include "tests/platform/content/TestTypes.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace sf;

namespace {

// A folder with a content subfolder and room for scripts, traces and dumps.
struct TempDir : sf::test::TempDir {
    TempDir() : sf::test::TempDir("sf_sim") {}
};

void writeRollerContent(const TempDir& d) {
    d.write("content/build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    d.write("content/scenes/a.json", R"({"objects": [{"name": "Roller", "components": [{"type": "Roller"}]},
                                                     {"name": "Target", "components": [{"type": "Probe"}]}]})");
    d.write("content/scenes/b.json", R"({"objects": [{"name": "Other"}]})");
    d.write("input.json", R"([{"t": 0.5, "stick": [1, 0]}, {"t": 1.0, "stick": null},
                             {"t": 1.2, "place": {"object": "Roller", "position": [0, 0, 5]}},
                             {"t": 1.5, "call": {"object": "Target", "operation": "AddCount", "argument": 3}},
                             {"t": 1.6, "call": {"object": "Target:Probe", "operation": "Bump"}}])");
}

int runOnce(const TempDir& d, uint64_t seed, const std::string& trace, const std::string& dump) {
    SimOptions o;
    o.session.contentDir = d.at("content");
    o.session.traceFile = d.at(trace);
    o.session.seed = seed;
    o.seconds = 3;
    o.inputFile = d.at("input.json");
    o.dumpFile = d.at(dump);
    Simulation sim(o);
    return sim.run();
}

}  // namespace

TEST(Sim, SameSeedAndInputGiveTheSameTraceByteForByte) {
    sf::test::registerTestTypes();
    TempDir d;
    writeRollerContent(d);
    ASSERT_EQ(runOnce(d, 7, "t1.jsonl", "d1.json"), 0);
    ASSERT_EQ(runOnce(d, 7, "t2.jsonl", "d2.json"), 0);
    ASSERT_EQ(runOnce(d, 8, "t3.jsonl", "d3.json"), 0);
    std::string t1 = d.read("t1.jsonl");
    EXPECT_FALSE(t1.empty());
    EXPECT_EQ(t1, d.read("t2.jsonl"));
    EXPECT_EQ(d.read("d1.json"), d.read("d2.json"));
    EXPECT_NE(t1, d.read("t3.jsonl"));  // the seed matters

    // Every trace line carries t, frame and kind.
    std::istringstream lines(t1);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        EXPECT_EQ(line.rfind("{\"t\": ", 0), 0u) << line;
        EXPECT_NE(line.find("\"frame\": "), std::string::npos) << line;
        EXPECT_NE(line.find("\"kind\": "), std::string::npos) << line;
    }
    EXPECT_GT(n, 10);
    EXPECT_NE(t1.find("\"kind\": \"scene\""), std::string::npos);

    // The script's steps took effect: the stick moved the roller for 0.5 s, the call added 3.
    std::string dump = d.read("d1.json");
    EXPECT_NE(dump.find("\"count\": 3"), std::string::npos);
    EXPECT_NE(dump.find("\"scene\": 0"), std::string::npos);
}

TEST(Sim, BadInputScriptIsExitStatusTwo) {
    sf::test::registerTestTypes();
    TempDir d;
    writeRollerContent(d);
    d.write("input.json", R"([{"t": 1, "jump": true}])");
    SimOptions o;
    o.session.contentDir = d.at("content");
    o.inputFile = d.at("input.json");
    Simulation sim(o);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sim.run(), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/0/jump"), std::string::npos) << err;
}

TEST(Sim, SceneOptionOpensOneSceneAlone) {
    sf::test::registerTestTypes();
    TempDir d;
    writeRollerContent(d);
    SimOptions o;
    o.session.contentDir = d.at("content");
    o.scene = 1;
    o.seconds = 0.1;
    Simulation sim(o);
    ASSERT_EQ(sim.setup(), 0);
    EXPECT_EQ(sim.runtime().activeSceneIndex(), 1);
    EXPECT_NE(sim.runtime().findByPath("Other"), nullptr);
    EXPECT_EQ(sim.runtime().findByPath("Roller"), nullptr);
}

// A scene the run reaches after the start (a level the boot loads) that turns out bad ends the
// run with the bad-content status after its one line, instead of playing on without it.
TEST(Sim, ABadSceneReachedDuringTheRunIsExitStatusTwo) {
    sf::test::registerTestTypes();
    TempDir d;
    writeRollerContent(d);
    d.write("content/scenes/b.json", R"({"objects": [{"name": "Other", "components": [{"type": "Probe", "count": "x"}]}]})");
    SimOptions o;
    o.session.contentDir = d.at("content");
    o.seconds = 1;
    Simulation sim(o);
    ASSERT_EQ(sim.setup(), 0);
    sim.runtime().loadScene(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sim.runFrames(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "scenes/b.json: /objects/0/components/0/count: expected an integer\n");
}

// Save keys are any bytes; the dump (UTF-8 JSON) shows a key that is not UTF-8 with U+FFFD
// instead of aborting the run.
TEST(Sim, DumpOfASaveKeyThatIsNotUtf8) {
    sf::test::registerTestTypes();
    TempDir d;
    writeRollerContent(d);
    SimOptions o;
    o.session.contentDir = d.at("content");
    Simulation sim(o);
    ASSERT_EQ(sim.setup(), 0);
    sim.session().prefs().setInt(std::string("k\xff\xfe", 3), 7);
    const std::string dump = sim.session().stateDump();
    EXPECT_NE(dump.find("\"k\xef\xbf\xbd\xef\xbf\xbd\""), std::string::npos) << dump.substr(0, 300);
}

// Every option is read as its exact type and range: a bad value is one line naming the option
// and status 2; an output that cannot be written is one line and status 1.
TEST(Sim, CommandLineValuesAndOutputErrors) {
    const char* bin = std::getenv("SF_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string exe = std::string(bin) + "/app/shopfloor/shopfloor";
    TempDir d;
    struct Case {
        const char* args;
        int status;
        const char* says;  // on the one line of stderr
    } cases[] = {
        {"sim --seconds nan", 2, "option --seconds"},
        {"sim --seconds inf", 2, "option --seconds"},
        {"sim --seconds 1e30", 2, "option --seconds"},
        {"sim --seconds -1", 2, "option --seconds"},
        {"sim --fps 0", 2, "option --fps"},
        {"sim --fps 30.5", 2, "option --fps"},
        {"sim --fps 1e12", 2, "option --fps"},
        {"sim --scene -1", 2, "option --scene"},
        {"sim --scene 1.5", 2, "option --scene"},
        {"sim --scene 1e10", 2, "option --scene"},
        {"sim --seed 1.5", 2, "option --seed"},
        {"sim --seed -1", 2, "option --seed"},
        {"sim --seconds 0.1 --seed 9007199254740993", 0, nullptr},
        {"sim --seconds 0.1 --trace nope/t.jsonl", 1, "cannot write the trace file nope/t.jsonl"},
        {"sim --seconds 0.1 --trace /dev/full", 1, "cannot write the trace file /dev/full"},
        {"sim --seconds 0.1 --dump /dev/full", 1, "cannot write the dump file /dev/full"},
        {"sim --seconds 0.1 --autoplay --report /dev/full", 1, "cannot write the report file /dev/full"},
        {"play --seconds 0.1 --screenshot-at 0.05 shot.png", 1, "cannot write the screenshot shot.png: no display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string cmd = "cd " + d.path() + " && env -u DISPLAY -u WAYLAND_DISPLAY " + exe + " " + c.args +
                                " >/dev/null 2>" + d.at("err.txt");
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string err = d.read("err.txt");
        if (c.says) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

// The shipped command: validate on a folder with one broken file prints one line naming the
// file and the JSON pointer, with exit status 2.
TEST(Sim, ValidateCommandReportsOneLine) {
    const char* bin = std::getenv("SF_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    std::string exe = std::string(bin) + "/app/shopfloor/shopfloor";
    ASSERT_TRUE(fs::exists(exe));
    TempDir d;
    d.write("content/build.json", R"({"scenes": ["scenes/a.json"]})");
    d.write("content/scenes/a.json", R"({"objects": [{"name": "A", "position": [1, 2]}]})");
    std::string cmd = exe + " validate --content " + d.at("content") + " 2>" + d.at("err.txt");
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string err = d.read("err.txt");
    EXPECT_EQ(err, "scenes/a.json: /objects/0/position: expected an array of 3 numbers\n");

    // The shipped content validates.
    std::string ok = exe + " validate >/dev/null 2>&1";
    int s2 = std::system(ok.c_str());
    EXPECT_EQ(WEXITSTATUS(s2), 0);
}
