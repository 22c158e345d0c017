/*
 * Checks that an image survives being written as PNG and loaded again, that flipping swaps whole
 * rows, and that bad images and paths give false.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Image.h"

using namespace sf::render;

namespace {

TEST(Image, PngRoundTripAndRowFlip) {
    Image img;
    img.width = 3;
    img.height = 2;
    // Top row red, green, blue; bottom row translucent greys.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 10, 10, 128, 20, 20, 20, 64, 30, 30, 30, 0};
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "render_image_test.png").string();
    ASSERT_TRUE(writePng(path, img));
    Image back;
    ASSERT_TRUE(loadImage(path, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    // Exact equality also covers the last pixel, whose grey of 30 must survive an alpha of 0.
    EXPECT_EQ(back.rgba, img.rgba);

    Image flipped = img;
    flipRows(flipped);
    // A row is 3 pixels of 4 bytes, so byte 12 starts the second one.
    EXPECT_TRUE(std::equal(flipped.rgba.begin(), flipped.rgba.begin() + 12, img.rgba.begin() + 12));
    EXPECT_TRUE(std::equal(flipped.rgba.begin() + 12, flipped.rgba.end(), img.rgba.begin()));
    std::filesystem::remove(path);
}

TEST(Image, FailuresAreReported) {
    Image empty;
    EXPECT_FALSE(writePng((std::filesystem::path(::testing::TempDir()) / "empty.png").string(), empty));
    Image short_;
    short_.width = 4;
    short_.height = 4;
    // 4 x 4 pixels need 64 bytes, so 10 contradict the stated size.
    short_.rgba.resize(10);
    EXPECT_FALSE(writePng((std::filesystem::path(::testing::TempDir()) / "short.png").string(), short_));
    // This image is valid, leaving the missing directory as the reason to fail.
    Image one{1, 1, {1, 2, 3, 4}};
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", one));
    Image out;
    EXPECT_FALSE(loadImage("/nonexistent-dir/x.png", out));
}

}  // namespace
