#pragma once
// The headless runner: runs the game at a fixed frame duration for a span of game time, as
// fast as the machine allows, replaying an input script and writing a trace and a dump.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <string>
#include <vector>

#include "platform/sim/GameSession.h"
#include "platform/sim/InputScript.h"

namespace sf {

struct SimOptions {
    SessionOptions session;
    int scene = -1;          // -1: the build list from scene 0; otherwise that scene alone
    double seconds = 5;
    int fps = 60;
    std::string inputFile;
    std::string dumpFile;
    // Game times at which to dump: dumpFile then holds one line per time (JSON lines), each
    // the state after the frame a run of --seconds T ends on, and no final dump.
    std::vector<double> dumpAt;
    // Set when the command line named them: a recorded script's seed and frame rate apply
    // otherwise.
    bool seedGiven = false;
    bool fpsGiven = false;
    // Every animated pose written every frame, as when a window draws (Runtime::drawing):
    // without it the run leaves behind the poses that only drawing looks at.
    bool poses = false;
    // Where to write the frame profile (per-frame times of the game logic by section, see
    // FrameProfile.h); empty: no profile. Its summary line goes to stdout at the end.
    std::string profileFile;
};

// The headless run's options on a command line (--seconds, --fps, --seed, --scene, --content,
// --overlay, --prefs, --input, --trace, --dump, --dump-at, --profile, --poses). Others go to `rest` when it is given; false (after one
// line on stderr) on a bad one.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::vector<std::string>* rest = nullptr);

class Simulation {
public:
    explicit Simulation(SimOptions options);
    // 0 on success; 2 for bad content or a bad input script (one line on stderr).
    int setup();
    // Runs one frame; the input script is applied before it.
    void step();
    // setup, then runFrames. The exit status.
    int run();
    // Frames until `seconds` of game time, then the dump (after a successful setup); 2 as soon
    // as a scene opened on the way turns out bad.
    int runFrames();
    bool writeDump() const;
    // Whether a scene opened during the run was bad content (already reported).
    bool contentFaulted() const { return session_ && session_->content().faults() > 0; }
    // After the last frame: the final dump, or closes the --dump-at lines. The exit status.
    int finish();

    GameSession& session() { return *session_; }
    // The run's frame profile when one was asked for, else null.
    const FrameProfiler* profiler() const { return profiler_.get(); }
    Runtime& runtime() { return session_->runtime(); }
    // Called around every frame (autoplay and progress lines hook in here); beforeFrame runs
    // after the input script's steps, so it has the last word on the joystick.
    std::function<void(Simulation&)> beforeFrame;
    std::function<void(Simulation&)> afterFrame;

private:
    SimOptions options_;
    std::unique_ptr<GameSession> session_;
    InputScript script_;
    bool hasScript_ = false;
    size_t nextDump_ = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> dumpLines_{nullptr, &std::fclose};
    bool dumpFailed_ = false;
    std::unique_ptr<FrameProfiler> profiler_;
};

}  // namespace sf
