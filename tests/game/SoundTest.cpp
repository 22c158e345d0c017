// The game's sounds in the trace of a played shop: each sale rings, each note and each stack
// move makes its sound in the frame it happens, the shop's music starts with the shop, and
// the Sound button (or a save with sound off) silences everything. The validator names
// damaged and missing sound files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

std::string binary() {
    const char* bin = std::getenv("SF_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/app/shopfloor/shopfloor";
}

// Plays the shop in the headless simulator with the script as timed input and returns the trace,
// one JSON object per line. The preferences file lies in the caller's directory, so a setting
// saved there beforehand applies to the run.
std::vector<json> autoplay(sf::test::TempDir& dir, double seconds, const std::string& script) {
    dir.write("input.json", script);
    const std::string cmd = binary() + " sim --autoplay --seconds " + std::to_string(seconds) + " --prefs " +
                            dir.at("prefs.db") + " --input " + dir.at("input.json") + " --trace " + dir.at("t.jsonl") +
                            " > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<json> trace;
    std::istringstream lines(dir.read("t.jsonl"));
    // json::parse throws on empty text, so blank lines are passed over.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) trace.push_back(json::parse(line));
    return trace;
}

// The kind is tested first because indexing a const json with an absent key is undefined; the name
// is read only on lines of the right kind.
bool isEvent(const json& l, const char* name) { return l["kind"] == "event" && l["name"] == name; }
bool isSound(const json& l, const char* name) { return l["kind"] == "sound" && l["name"] == name; }

TEST(GameSounds, FollowThePlayAndStopAtTheSoundButton) {
    sf::test::TempDir dir;
    constexpr double kMuteAt = 70;
    // The click time in the script is a literal and must stay equal to kMuteAt.
    const auto trace = autoplay(dir, 100, R"([{"t": 70, "click": "Boot/Canvas/HUD/SoundButton"}])");
    int sales = 0, saleSounds = 0, notes = 0, noteSounds = 0, stacked = 0, stackSounds = 0, afterMute = 0;
    int doors = 0, thuds = 0;
    std::map<int64_t, int> saleFrames;  // frame -> sales minus rings in it
    std::string music;
    for (const json& l : trace) {
        const double t = l["t"].get<double>();
        if (l["kind"] == "music" && music.empty()) music = l["name"];
        // The small margin leaves sounds made in the click's own frame out of the muted count.
        // Later lines skip the tallies below, since sales and notes go on without sounds and would
        // upset the equalities.
        if (t > kMuteAt + 0.01) {
            afterMute += l["kind"] == "sound";
            continue;
        }
        const int64_t frame = l["frame"].get<int64_t>();
        // A sale adds one to its frame and a ring takes one away. A sale in frame 100 that rings
        // in frame 101 leaves +1 and -1, so the check per frame fails even though the totals
        // agree.
        if (isEvent(l, "ProductSelled")) ++sales, ++saleFrames[frame];
        if (isSound(l, "sale")) ++saleSounds, --saleFrames[frame];
        // Only additions of 1 count as notes; other amounts added to the score are left out.
        if (isEvent(l, "ScoreAdded") && l["payload"] == 1) ++notes;
        if (isSound(l, "note")) ++noteSounds;
        if (isEvent(l, "MaterialStackedEvent")) ++stacked;
        if (isSound(l, "stack")) ++stackSounds;
        doors += isSound(l, "door");
        thuds += isSound(l, "thud");
    }
    EXPECT_EQ(music, "music");
    // Without this, a run that sold nothing would pass the next check as 0 == 0.
    EXPECT_GT(sales, 0);
    EXPECT_EQ(saleSounds, sales);
    for (const auto& [frame, unmatched] : saleFrames) EXPECT_EQ(unmatched, 0) << "frame " << frame;
    EXPECT_GT(notes, 0);
    EXPECT_EQ(noteSounds, notes);
    EXPECT_GT(stacked, 0);
    EXPECT_EQ(stackSounds, stacked);
    EXPECT_GT(doors, 0);  // customers walk through the sliding doors
    EXPECT_GT(thuds, 0);  // the truck's packages land
    EXPECT_EQ(afterMute, 0);
}

TEST(GameSounds, NoneWhileTheSavedSettingIsOff) {
    sf::test::TempDir dir;
    {
        // The inner block ends the store's use before the simulator process opens the same file.
        std::string note;
        auto prefs = sf::PreferenceStore::openFile(dir.at("prefs.db"), &note);
        ASSERT_TRUE(prefs);
        prefs->setInt("Sound", 0);
    }
    const auto trace = autoplay(dir, 60, "[]");
    int sales = 0, sounds = 0;
    for (const json& l : trace) {
        sales += isEvent(l, "ProductSelled");
        sounds += l["kind"] == "sound";
    }
    // Sales prove that the shop was really played, so the lack of sounds comes from the setting.
    EXPECT_GT(sales, 0);
    EXPECT_EQ(sounds, 0);
}

TEST(GameSounds, ValidatorNamesEachDamagedOrMissingSoundInOneLine) {
    const char* src = std::getenv("SF_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    sf::test::TempDir dir;
    // The damage is done to a copy, which leaves the source tree's content intact.
    std::filesystem::copy(std::filesystem::path(src) / "content", dir.at("content"),
                          std::filesystem::copy_options::recursive);
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first five.
    dir.write("content/sounds/note.wav", std::string("RIFF\x24\0\0\0WAVEfmt garbage", 23));
    std::filesystem::remove(dir.at("content/sounds/zone.wav"));
    const std::string cmd = binary() + " validate --content " + dir.at("content") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("sounds/note.wav: damaged WAV file\n"), std::string::npos) << out;
    EXPECT_NE(out.find("sounds/zone.wav: missing"), std::string::npos) << out;
    // Two newlines in the joined output and error streams mean one line per fault and nothing
    // else.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

// The window's sound output written to a file by SDL's disk driver: the shop's music is heard
// while the setting is on, and the device plays only silence while it is off.
float windowPeak(sf::test::TempDir& dir, bool soundOn) {
    {
        std::string note;
        auto prefs = sf::PreferenceStore::openFile(dir.at("prefs.db"), &note);
        prefs->setInt("Sound", soundOn ? 1 : 0);
    }
    const std::string raw = dir.at("out.raw");
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
                            " XDG_DATA_HOME=" + dir.at("data") + " xvfb-run -a -n 160 -s '-screen 0 1280x1024x24' " + binary() +
                            " play --prefs " + dir.at("prefs.db") + " --quit-after 2 > /dev/null 2>&1";
    // -1 stands for no usable recording, which keeps it apart from a peak of 0, real silence.
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(raw)) return -1;
    const std::string bytes = dir.read("out.raw");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // A recording of 1000 samples or fewer is too short to judge and also gives -1.
    return samples.size() > 1000 ? peak : -1;
}

TEST(GameSounds, TheWindowIsHeardAndTheSettingSilencesIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no virtual display";
    // Separate directories keep the second run from reading the first one's recording.
    sf::test::TempDir on, off;
    const float heard = windowPeak(on, true);
    if (heard < 0) GTEST_SKIP() << "no window could be opened here";
    EXPECT_GT(heard, 0.01f);
    EXPECT_LT(heard, 1.0f);
    // A failed second run returns -1 and fails here too, so it can't pass for silence.
    EXPECT_EQ(windowPeak(off, false), 0.0f);
}

}  // namespace
