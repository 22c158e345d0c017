/*
 * Checks that tracking calls reach the trace and, once a file is enabled, a JSON-lines file as
 * well. The tests report purchases through a shared helper, then parse the trace or file and
 * compare the fields. Environment variables are changed through a scoped guard, so the default
 * file path can be tested without affecting later tests. An unusable path must leave the tracker
 * counting calls with its file off.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "platform/services/Tracking.h"
#include "tests/platform/services/ServicesTestSupport.h"

using namespace sf;
using namespace sf::servicestest;

namespace {

// Sets an environment variable for one scope.
struct EnvVar {
    std::string name;
    std::string old;
    // Tells a variable that was unset from one set to an empty string, so the destructor can
    // restore either state.
    bool had;
    EnvVar(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        // Copied at once, because setenv or unsetenv may invalidate the pointer getenv returned.
        if (had) old = o;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    // Guards in one scope are undone in reverse order, and also when a failed ASSERT returns early
    // from the test.
    ~EnvVar() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// The purchase of an unlock zone, as the game reports it.
void buyZone(Tracking& t, const std::string& zone, float price) {
    // The order matters: the tests expect the progression line first and the resource flow second.
    t.progression("Complete", zone);
    t.resourceFlow("Sink", "Money", price, "UnlockZone", zone);
}

// "2024-05-01T12:34:56.789Z"
bool isUtcTimestamp(const std::string& s) {
    const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (s.size() != shape.size()) return false;
    // A d in the shape stands for any digit; other characters must match exactly. The cast is
    // needed because isdigit is undefined for negative char values. Ranges are not checked, so a
    // month of 99 would pass.
    for (size_t i = 0; i < s.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
    return true;
}

}  // namespace

TEST(Tracking, CallsAppearInTheTrace) {
    Runtime rt;
    std::string trace;
    rt.trace().captureTo(&trace);
    rt.frame(1.f / 60);
    buyZone(Tracking::of(rt), "Washer 2", 250.5f);
    EXPECT_EQ(Tracking::of(rt).callCount(), 2);
    EXPECT_FALSE(Tracking::of(rt).fileEnabled());

    auto lines = ofKind(jsonLines(trace), "track");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "progression");
    EXPECT_EQ(lines[0]["status"], "Complete");
    EXPECT_EQ(lines[0]["name"], "Washer 2");
    EXPECT_EQ(lines[1]["event"], "resourceFlow");
    EXPECT_EQ(lines[1]["flow"], "Sink");
    EXPECT_EQ(lines[1]["currency"], "Money");
    // 250.5 is exact in binary, so passing through a float loses nothing; a price such as 0.1
    // would fail this comparison. The same holds for 99.25 in the file test.
    EXPECT_DOUBLE_EQ(lines[1]["amount"].get<double>(), 250.5);
    EXPECT_EQ(lines[1]["itemType"], "UnlockZone");
    EXPECT_EQ(lines[1]["itemId"], "Washer 2");
    EXPECT_EQ(lines[1]["frame"], 1);
}

TEST(Tracking, FileGetsOneJsonLinePerCallWhenAPathIsSet) {
    TempDir tmp;
    // Points the default path into the temporary folder, so the check that no default file exists
    // cannot be upset by one in the real home folder.
    EnvVar xdg("XDG_DATA_HOME", tmp.path().c_str());
    const std::string path = tmp.at("nested/folder/tracking.jsonl");
    {
        Runtime rt;
        Tracking& t = Tracking::of(rt);
        buyZone(t, "before the file", 1);  // not written: the file is off by default
        EXPECT_FALSE(std::filesystem::exists(Tracking::defaultFilePath()));
        ASSERT_TRUE(t.enableFile(path));  // creates the folders
        EXPECT_EQ(t.filePath(), path);
        rt.frame(0.25f);
        buyZone(t, "Repair \"A\"", 99.25f);
        // Each line is on disk as soon as the call returns.
        EXPECT_EQ(jsonLines(readFile(path)).size(), 2u);
    }
    {
        // The first runtime is gone by now, so its two lines must survive a new tracker opening
        // the same path.
        Runtime rt;  // a later session appends
        ASSERT_TRUE(Tracking::of(rt).enableFile(path));
        Tracking::of(rt).progression("Complete", "Desk 3");
        Tracking::of(rt).disableFile();
        Tracking::of(rt).progression("Complete", "after the file");
    }
    auto lines = jsonLines(readFile(path));
    // Two lines from the purchase and one for Desk 3; the calls made before enabling and after
    // disabling the file are absent.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("timestamp"));
        EXPECT_TRUE(isUtcTimestamp(l["timestamp"].get<std::string>())) << l.dump();
    }
    EXPECT_EQ(lines[0]["event"], "progression");
    EXPECT_EQ(lines[0]["status"], "Complete");
    EXPECT_EQ(lines[0]["name"], "Repair \"A\"");
    // Game time, unlike the timestamp, follows the frames: one frame of 0.25 s ran before the
    // purchase.
    EXPECT_DOUBLE_EQ(lines[0]["gameTime"].get<double>(), 0.25);
    EXPECT_EQ(lines[1]["event"], "resourceFlow");
    EXPECT_EQ(lines[1]["flow"], "Sink");
    EXPECT_EQ(lines[1]["currency"], "Money");
    EXPECT_DOUBLE_EQ(lines[1]["amount"].get<double>(), 99.25);
    EXPECT_EQ(lines[1]["itemType"], "UnlockZone");
    EXPECT_EQ(lines[1]["itemId"], "Repair \"A\"");
    EXPECT_EQ(lines[2]["name"], "Desk 3");
}

TEST(Tracking, DefaultFilePathAndUnwritablePaths) {
    {
        EnvVar xdg("XDG_DATA_HOME", "/data/me");
        EXPECT_EQ(Tracking::defaultFilePath(), "/data/me/shopfloor/tracking.jsonl");
    }
    {
        // A relative XDG_DATA_HOME is ignored and the path falls back to HOME, just as when the
        // variable is unset.
        EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
        EnvVar home("HOME", "/home/me");
        EXPECT_EQ(Tracking::defaultFilePath(), "/home/me/.local/share/shopfloor/tracking.jsonl");
    }
    {
        EnvVar xdg("XDG_DATA_HOME", nullptr);
        EnvVar home("HOME", "/home/you");
        EXPECT_EQ(Tracking::defaultFilePath(), "/home/you/.local/share/shopfloor/tracking.jsonl");
    }
    TempDir tmp;
    // A regular file stands where the path needs a folder, so creating the folder fails whatever
    // the user's permissions.
    tmp.write("plain-file", "x");
    Runtime rt;
    Tracking& t = Tracking::of(rt);
    EXPECT_FALSE(t.enableFile(tmp.at("plain-file/tracking.jsonl")));  // a file in the way
    EXPECT_FALSE(t.fileEnabled());
    t.progression("Complete", "still traced");  // and nothing breaks
    EXPECT_EQ(t.callCount(), 1);
}
