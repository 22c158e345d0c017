#pragma once
// `shopfloor play` with a window: the boot scene through a GameSession, window events into
// the run's input, the runtime stepped with the real frame time, one SceneView frame per
// step. Hidden or minimised, the game pauses and the loop sleeps in the window's event wait.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sim/Simulation.h"

namespace sf {

struct PlayOptions {
    SimOptions sim;                // the shared options (content, scene, seed, prefs, trace)
    double screenshotAt = -1;      // game seconds; < 0: none
    std::string screenshotFile;
    double quitAfter = -1;         // game seconds; < 0: until the player quits
    std::string recordFile;        // writes what drove the run as an input script (--record)
    bool watch = false;            // reload the open scene when content changes (--watch)
    // Game seconds played before the window draws anything: fixed steps of 1/fps as fast as
    // the machine allows, so a picture after minutes of autoplay takes seconds. 0: none.
    double skipTo = 0;
    int width = 540, height = 960; // window pixels; the view keeps this aspect
    bool startHidden = false;
    // Called before and after each game step (autoplay hooks in here). beforeFrame runs after
    // the window's input and the input script, so it may set the joystick.
    std::function<void(Runtime&)> beforeFrame;
    std::function<void(Runtime&)> afterFrame;
    // Called once when the person takes over (a key or a press while autoplay plays).
    std::function<void()> onHandOver;
};

enum class PlayStatus { Done, NoWindow };

// Runs until Escape, the window closing or quitAfter. NoWindow (with one line on stderr
// saying why) when the window or its renderer cannot start; the caller falls back to the
// headless run. `exitCode` is the process status for Done.
PlayStatus runPlayWindow(const PlayOptions& options, int& exitCode);

// Notices edits under a content folder and its overlay: changed() is true (at most every 0.5 s
// of wall time) once any file's name, size or modification time differs from the last look.
class ContentWatcher {
public:
    explicit ContentWatcher(std::string dir, std::string overlay = {});
    bool changed();

private:
    uint64_t stamp() const;
    std::string dir_;
    std::string overlay_;
    uint64_t stamp_ = 0;
    std::chrono::steady_clock::time_point lastLook_{};
};

// The frame duration the runtime is stepped with: the real one, clamped so a stall (a
// breakpoint, a slow disk) does not become one huge physics catch-up.
float clampFrameTime(double realSeconds);

}  // namespace sf
