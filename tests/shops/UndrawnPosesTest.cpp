// A headless run leaves the limbs that only show where they are (nothing draws them), yet it
// plays, traces and dumps exactly as a run that writes every pose every frame, as the window
// does: the dumps, mid-run and at the end, show every limb caught up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/PrefKeys.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace sf::test {
namespace {

TEST(UndrawnPoses, AHeadlessRunPlaysTracesAndDumpsAsOneThatWritesEveryPose) {
    const char* bin = std::getenv("SF_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string exe = std::string(bin) + "/app/shopfloor/shopfloor";
    // The first shop from a new game, and the second shop.
    for (const int level : {0, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TempDir d("sf_undrawn");
        std::string out[2];
        for (int poses = 0; poses < 2; ++poses) {
            const std::string run = poses ? "every" : "undrawn";
            if (level) {
                std::string message;
                auto prefs = PreferenceStore::openFile(d.at(run + ".db"), &message);
                ASSERT_TRUE(prefs) << message;
                prefs->setInt(game::PrefKeys::Level, level);
            }
            const std::string cmd = exe + " sim --autoplay --seconds 150 --seed 11 --prefs " + d.at(run + ".db") +
                                    " --trace " + d.at(run + ".trace") + " --dump " + d.at(run + ".dump") +
                                    " --dump-at 30,75.5,150" + (poses ? " --poses" : "") + " >/dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            out[poses] = d.read(run + ".trace") + d.read(run + ".dump");
        }
        ASSERT_GT(out[0].size(), 100000u);
        EXPECT_TRUE(out[0] == out[1]) << "the runs differ";
    }
}

}  // namespace
}  // namespace sf::test
