// scripts/balance on a short run: two seeds of five game minutes write the report and its
// three plots, each a valid PNG image with a drawing on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// An unset variable falls back to the current directory, so the test also runs by hand from a
// folder that holds both the build and the source tree.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : ".";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Needs at + 3 to lie inside b. Each byte passes through uint8_t first, because a signed char of
// 0x80 or more would spread its sign over the higher bits. Bytes 00 00 01 90 give 256 + 144 = 400.
uint32_t bigEndian(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

TEST(BalanceScript, WritesTheReportAndThreeDrawnPlots) {
    sf::test::TempDir dir("sf_balance");
    const std::string out = dir.path() + "/balance";
    const std::string cmd = "SF_SHOPFLOOR=" + env("SF_BINARY_DIR") + "/app/shopfloor/shopfloor " +
                            env("SF_SOURCE_DIR") + "/scripts/balance --seeds 2 --minutes 5 --out " + out +
                            " > " + dir.path() + "/log.txt 2>&1";
    // Both output streams of the script go to log.txt, so a failure here shows what it printed.
    // The later checks need its files, hence the assert.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir.path() + "/log.txt");

    const std::string report = readFile(out + "/report.md");
    EXPECT_NE(report.find("## First shop"), std::string::npos) << report;
    EXPECT_NE(report.find("| Shop1EastWing | 150 |"), std::string::npos) << "bought in the first five minutes";
    EXPECT_NE(report.find("second shop never reached"), std::string::npos) << "a run too short is flagged";

    for (const char* name : {"balance.png", "zones.png", "shops.png"}) {
        SCOPED_TRACE(name);
        const std::string png = readFile(out + "/" + name);
        // A PNG opens with 8 signature bytes and a 25-byte IHDR chunk, 33 in all. Stopping here on
        // a shorter file keeps the fixed offsets below inside the string.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // The IHDR data starts at byte 16 with the width, and the height follows at 20.
        EXPECT_GE(bigEndian(png, 16), 400u);
        EXPECT_GE(bigEndian(png, 20), 300u);
        // Decoded, the picture holds more than a background: axes, text and the lines.
        const std::string check = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                  "im = Image.open(sys.argv[1]).convert('RGB'); "
                                  "sys.exit(0 if len(im.getcolors(1 << 20)) > 20 else 3)\" " +
                                  out + "/" + name;
        // Too few colours exit with 3 and a Python exception with 1, so either one fails the
        // check.
        EXPECT_EQ(std::system(check.c_str()), 0) << "blank or unreadable";
    }
}

}  // namespace
