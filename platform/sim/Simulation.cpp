#include "platform/sim/Simulation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace sf {

Simulation::Simulation(SimOptions options) : options_(std::move(options)) {}

int Simulation::setup() {
    if (options_.fps <= 0) {
        std::fprintf(stderr, "--fps must be positive\n");
        return 2;
    }
    if (!options_.inputFile.empty()) {
        try {
            script_ = InputScript::load(options_.inputFile);
            hasScript_ = true;
        } catch (const ContentError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        // A recorded script replays with the seed and frame rate it was made with.
        if (script_.seed() && !options_.seedGiven) options_.session.seed = *script_.seed();
        if (script_.fps() && !options_.fpsGiven) options_.fps = *script_.fps();
    }
    session_ = std::make_unique<GameSession>(options_.session);
    // Nothing draws here; a dump brings the poses up to date first (GameSession::stateDump).
    session_->runtime().setDrawing(options_.poses);
    if (session_->traceFailed()) {
        std::fprintf(stderr, "cannot write the trace file %s\n", options_.session.traceFile.c_str());
        return 1;
    }
    if (!session_->open()) return 2;
    int scene = options_.scene < 0 ? 0 : options_.scene;
    if (scene >= session_->runtime().sceneCount()) {
        std::fprintf(stderr, "no scene at build index %d (the build list has %d)\n", scene,
                     session_->runtime().sceneCount());
        return 2;
    }
    // The scene's own faults have been printed as one line.
    if (!session_->openScene(scene)) return 2;
    if (!options_.profileFile.empty()) {
        profiler_ = std::make_unique<FrameProfiler>();
        session_->runtime().setProfiler(profiler_.get());
    }
    if (!options_.dumpAt.empty()) {
        std::sort(options_.dumpAt.begin(), options_.dumpAt.end());
        if (options_.dumpFile.empty()) {
            std::fprintf(stderr, "--dump-at needs --dump FILE\n");
            return 2;
        }
        dumpLines_.reset(std::fopen(options_.dumpFile.c_str(), "wb"));
        if (!dumpLines_) {
            std::fprintf(stderr, "cannot write the dump file %s\n", options_.dumpFile.c_str());
            return 1;
        }
    }
    return 0;
}

void Simulation::step() {
    Runtime& rt = session_->runtime();
    // The script's steps and the hooks around the frame are this session's work: whatever
    // game code they call finds this runtime current.
    Runtime::Scope current(rt);
    float dt = 1.0f / float(options_.fps);
    // Steps whose time has been reached by the end of the last frame take effect in this one.
    if (hasScript_) script_.apply(rt);
    // The hooks around the frame (the autoplayer) are charged to the frame's row.
    FrameProfiler* prof = profiler_.get();
    if (prof) prof->beginRow();
    if (beforeFrame) beforeFrame(*this);
    if (prof) prof->lap(FrameProfiler::Autoplay);
    // Presses reach buttons before game code reads the frame's input, as in the window.
    if (rt.input().dispatchPointers) rt.input().dispatchPointers();
    if (prof) prof->lap(FrameProfiler::Interface);
    rt.frame(dt);
    if (prof) prof->mark();
    if (afterFrame) afterFrame(*this);
    if (prof) {
        prof->lap(FrameProfiler::Autoplay);
        prof->endRow();
    }
    // A dump at T follows the frame on which a run of --seconds T would end.
    while (dumpLines_ && nextDump_ < options_.dumpAt.size() &&
           rt.frameCount() >= uint64_t(std::llround(options_.dumpAt[nextDump_] * options_.fps))) {
        ++nextDump_;
        const std::string line = session_->stateDump(-1);
        if (std::fwrite(line.data(), 1, line.size(), dumpLines_.get()) != line.size() || std::fflush(dumpLines_.get()) != 0)
            dumpFailed_ = true;
    }
}

int Simulation::run() {
    if (int rc = setup()) return rc;
    return runFrames();
}

int Simulation::runFrames() {
    auto frames = uint64_t(std::llround(options_.seconds * options_.fps));
    for (uint64_t i = 0; i < frames; ++i) {
        step();
        // A scene the run opened (the boot's level, a level button) was bad content: its one
        // line has been printed, and the run ends with the bad-content status.
        if (contentFaulted()) return 2;
    }
    return finish();
}

int Simulation::finish() {
    if (!session_->runtime().trace().flush()) {
        std::fprintf(stderr, "cannot write the trace file %s\n", options_.session.traceFile.c_str());
        return 1;
    }
    int rc = 0;
    if (dumpLines_) {
        const bool ok = !dumpFailed_ && std::fclose(dumpLines_.release()) == 0;
        if (!ok) std::fprintf(stderr, "cannot write the dump file %s\n", options_.dumpFile.c_str());
        if (!ok) rc = 1;
    } else if (!options_.dumpFile.empty() && !writeDump()) {
        rc = 1;
    }
    if (profiler_) {
        std::printf("profile: %s\n", profiler_->summaryLine().c_str());
        std::fflush(stdout);
        if (!profiler_->writeJson(options_.profileFile)) rc = 1;
    }
    return rc;
}

bool Simulation::writeDump() const {
    std::ofstream out(options_.dumpFile, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "cannot write the dump file %s\n", options_.dumpFile.c_str());
        return false;
    }
    out << session_->stateDump();
    out.close();  // a write error (a full disk) shows only when the buffer goes out
    if (!out) std::fprintf(stderr, "cannot write the dump file %s\n", options_.dumpFile.c_str());
    return bool(out);
}

namespace {
// Beyond these the run would not end in any useful time, or the build list cannot be that long.
constexpr double kMaxSeconds = 1e6;
constexpr uint64_t kMaxFps = 1000;
constexpr uint64_t kMaxSceneIndex = 1000000;
}  // namespace

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::vector<std::string>* rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "option %s needs a value\n", a.c_str());
                return false;
            }
            out = args[++i];
            return true;
        };
        // Each numeric option is read as its exact type and range; a bad value is one line
        // naming the option.
        auto bad = [&](const std::string& v, const char* want) {
            std::fprintf(stderr, "option %s needs %s, not \"%s\"\n", a.c_str(), want, v.c_str());
            return false;
        };
        auto real = [&](double& out, double lo, double hi, const char* want) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            out = std::strtod(v.c_str(), &end);
            if (v.empty() || end == v.c_str() || *end || !std::isfinite(out) || out < lo || out > hi) return bad(v, want);
            return true;
        };
        auto whole = [&](uint64_t& out, uint64_t lo, uint64_t hi, const char* want) {
            std::string v;
            if (!value(v)) return false;
            const char* b = v.data();
            auto [ptr, ec] = std::from_chars(b, b + v.size(), out);
            if (v.empty() || ec != std::errc() || ptr != b + v.size() || out < lo || out > hi) return bad(v, want);
            return true;
        };
        double d = 0;
        uint64_t n = 0;
        if (a == "--seconds") {
            if (!real(d, 0, kMaxSeconds, "a number of game seconds from 0 to 1000000")) return false;
            o.seconds = d;
        } else if (a == "--fps") {
            if (!whole(n, 1, kMaxFps, "a whole number of frames per second from 1 to 1000")) return false;
            o.fps = int(n);
            o.fpsGiven = true;
        } else if (a == "--seed") {
            if (!whole(n, 0, UINT64_MAX, "a whole number from 0 to 18446744073709551615")) return false;
            o.session.seed = n;
            o.seedGiven = true;
        } else if (a == "--scene") {
            if (!whole(n, 0, kMaxSceneIndex, "a build index (a whole number from 0)")) return false;
            o.scene = int(n);
        } else if (a == "--content") {
            if (!value(o.session.contentDir)) return false;
        } else if (a == "--overlay") {
            if (!value(o.session.overlayDir)) return false;
        } else if (a == "--prefs") {
            if (!value(o.session.prefsFile)) return false;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--trace") {
            if (!value(o.session.traceFile)) return false;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return false;
        } else if (a == "--poses") {
            o.poses = true;
        } else if (a == "--profile") {
            if (!value(o.profileFile)) return false;
        } else if (a == "--dump-at") {
            std::string list;
            if (!value(list)) return false;
            o.dumpAt.clear();
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                const std::string item = list.substr(start, comma - start);
                char* end = nullptr;
                const double t = std::strtod(item.c_str(), &end);
                if (item.empty() || *end || !std::isfinite(t) || t < 0) {
                    std::fprintf(stderr, "option --dump-at needs game times like 10,20.5,30, not \"%s\"\n", list.c_str());
                    return false;
                }
                o.dumpAt.push_back(t);
                start = comma + 1;
            }
        } else if (rest) {
            rest->push_back(a);
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace sf
