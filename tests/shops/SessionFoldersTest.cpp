// A session reads every file from its own folders: with an overlay, the overlay's sprite,
// sound and template of a path replace the content folder's, and everything else still comes
// from the content folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/shopfloor/Install.h"
#include "platform/audio/Audio.h"
#include "platform/sim/Simulation.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"

namespace sf::test {
namespace {

std::string be32(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}
// The start of a PNG file: signature and header chunk, all a size lookup reads.
std::string pngHeader(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\0\0\0", 5);
}
// A 16-bit mono PCM WAV file of `frames` silent samples at 22050 Hz.
std::string wav(uint32_t frames) {
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = frames * 2;
    return "RIFF" + u32(36 + bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
           u16(16) + "data" + u32(bytes) + std::string(bytes, '\0');
}

TEST(SessionFolders, SpritesAndSoundsComeFromTheOverlayFirst) {
    app::installGame();
    TempDir overlay("sf_overlay");
    overlay.write("sprites/core/debug_icon.png", pngHeader(7, 3));
    overlay.write("sounds/click.wav", wav(33075));      // replaces the shipped click: 1.5 s
    overlay.write("sounds/overlay_only.wav", wav(441));  // a sound the content folder lacks
    SimOptions o;
    o.session.overlayDir = overlay.path();
    o.scene = 2;
    Simulation sim(o);
    ASSERT_EQ(sim.setup(), 0);
    Runtime& rt = sim.runtime();

    UiSystem* ui = rt.system<UiSystem>();
    ASSERT_NE(ui, nullptr);
    Vec2 size;
    ASSERT_TRUE(ui->sprites().size("sprites/core/debug_icon.png", size));
    EXPECT_EQ(size.x, 7);
    EXPECT_EQ(size.y, 3);
    ASSERT_TRUE(ui->sprites().size("sprites/core/sound_on.png", size));  // not in the overlay
    EXPECT_GT(size.x, 7);

    Audio& audio = Audio::of(rt);
    EXPECT_TRUE(audio.has("overlay_only"));
    EXPECT_TRUE(audio.has("sale"));  // from the content folder
    const SoundClip* click = audio.clip("click");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->seconds(), 1.5, 0.01);
}

}  // namespace
}  // namespace sf::test
