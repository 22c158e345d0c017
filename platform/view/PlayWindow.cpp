#include "platform/view/PlayWindow.h"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <cstdio>

#include "platform/content/ContentError.h"
#include "platform/render/Renderer.h"
#include "platform/sim/InputRecorder.h"
#include "platform/sim/InputScript.h"
#include "platform/render/Window.h"
#include "platform/audio/Audio.h"
#include "platform/view/AudioOutput.h"
#include "platform/view/ControllerRumble.h"
#include "platform/view/InputFeed.h"
#include "platform/view/SceneView.h"
#include "platform/view/ViewOverlays.h"
#include "platform/mesh/MeshTypes.h"

#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "platform/camera/Screen.h"
#include "platform/services/Haptics.h"
#include "platform/services/Tracking.h"
#include "platform/services/WorldServices.h"

namespace sf {

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runtime frame-rate request -> window pacing: -1 is "the platform's default" (60 here).
int paceFor(int targetFrameRate) { return targetFrameRate < 0 ? 60 : targetFrameRate; }

}  // namespace

ContentWatcher::ContentWatcher(std::string dir, std::string overlay) : dir_(std::move(dir)), overlay_(std::move(overlay)) {
    stamp_ = stamp();
}

uint64_t ContentWatcher::stamp() const {
    namespace fs = std::filesystem;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const std::string& folder : {overlay_, dir_}) {
        if (folder.empty()) continue;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            mix(std::hash<std::string>{}(it->path().string()));
            mix(uint64_t(it->file_size(ec)));
            mix(uint64_t(it->last_write_time(ec).time_since_epoch().count()));
        }
    }
    return h;
}

bool ContentWatcher::changed() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::milliseconds(500)) return false;
    lastLook_ = now;
    const uint64_t s = stamp();
    if (s == stamp_) return false;
    stamp_ = s;
    return true;
}

float clampFrameTime(double realSeconds) {
    if (!(realSeconds > 0)) return 0;
    return realSeconds > 0.1 ? 0.1f : float(realSeconds);
}

PlayStatus runPlayWindow(const PlayOptions& o, int& exitCode) {
    exitCode = 0;
    render::Window window;
    render::WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.resizable = true;
    wc.viewAspect = float(o.width) / float(o.height);
    wc.hidden = o.startHidden;
    if (!window.open(wc)) {
        std::fprintf(stderr, "cannot open the window (%s): running the headless simulation instead\n",
                     window.lastError().c_str());
        return PlayStatus::NoWindow;
    }
    render::Renderer renderer;
    if (!renderer.init(window)) {
        std::fprintf(stderr, "cannot start the renderer (%s): running the headless simulation instead\n",
                     renderer.lastError().c_str());
        return PlayStatus::NoWindow;
    }

    registerMeshTypes();
    // The window draws these types, so it makes sure content may name them even in a build
    // whose session does not register them (registration is idempotent).
    registerUiTypes();
    registerWorldServicesTypes();
    // The input script replays in the window as in the headless run, with the seed and frame
    // rate a recorded one was made with.
    InputScript script;
    bool hasScript = false;
    SessionOptions sessionOptions = o.sim.session;
    int stepFps = o.sim.fps;
    if (!o.sim.inputFile.empty()) {
        try {
            script = InputScript::load(o.sim.inputFile);
            hasScript = true;
        } catch (const ContentError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            exitCode = 2;
            return PlayStatus::Done;
        }
        if (script.seed() && !o.sim.seedGiven) sessionOptions.seed = *script.seed();
        if (script.fps() && !o.sim.fpsGiven) stepFps = *script.fps();
    }
    // Recording runs on fixed steps too, so that the headless replay meets the same frames.
    std::unique_ptr<InputRecorder> recorder;
    if (!o.recordFile.empty()) recorder = std::make_unique<InputRecorder>();
    const bool fixedSteps = hasScript || recorder;
    GameSession session(sessionOptions);
    if (!session.open()) {
        exitCode = 2;
        return PlayStatus::Done;
    }
    // The scene's first hooks already see the window's view size, and purchases made in the
    // window collect in the player's tracking file (a file that cannot be opened leaves the
    // trace as the only record).
    {
        const render::Viewport v = window.viewport();
        Screen::of(session.runtime()).setSize({float(v.width), float(v.height)});
        Tracking::of(session.runtime()).enableFile(Tracking::defaultFilePath());
    }
    const int scene = o.sim.scene < 0 ? 0 : o.sim.scene;
    if (!session.openScene(scene)) {
        exitCode = 2;
        return PlayStatus::Done;
    }
    Runtime& rt = session.runtime();
    bool handedOver = !o.beforeFrame;
    // The frame profile times the game logic only: the autoplayer's hooks and the frame,
    // not the window's input, drawing or pacing.
    std::unique_ptr<FrameProfiler> profiler;
    if (!o.sim.profileFile.empty()) {
        profiler = std::make_unique<FrameProfiler>();
        rt.setProfiler(profiler.get());
    }
    struct DetachProfiler {
        Runtime& rt;
        ~DetachProfiler() { rt.setProfiler(nullptr); }
    } detachProfiler{rt};
    // The session normally brings its interface system; a build that does not wire one in
    // still gets a working interface in the window.
    std::unique_ptr<RuntimeSystem> ownUi;
    if (!rt.system<UiSystem>()) {
        ownUi = makeUiSystem(rt);
        rt.addSystem(ownUi.get());
    }
    struct RemoveOwnUi {
        Runtime& rt;
        std::unique_ptr<RuntimeSystem>& s;
        ~RemoveOwnUi() { if (s) rt.removeSystem(s.get()); }
    } removeOwnUi{rt, ownUi};
    SceneView view(session.content().contentDir());
    view.setFileLookup([&content = session.content()](const std::string& path) { return content.filePath(path); });
    ViewOverlays overlays(view, rt);
    InputFeed feed;
    // The sound device pulls the run's mixer; without a sound card the game plays silently
    // and the mute state is still kept and traced. The guard unhooks it before it goes.
    AudioOutput audio;
    if (audio.open(&Audio::of(rt).mixer())) Audio::of(rt).setDevice(&audio);
    struct UnhookAudio {
        Runtime& rt;
        ~UnhookAudio() { Audio::of(rt).setDevice(nullptr); }
    } unhookAudio{rt};
    // Vibration pulses rumble a connected controller; the guard unhooks it before it goes.
    ControllerRumble rumble;
    Haptics::of(rt).setDevice(&rumble);
    struct UnhookRumble {
        Runtime& rt;
        ~UnhookRumble() { Haptics::of(rt).setDevice(nullptr); }
    } unhookRumble{rt};

    bool vsync = window.setVsync(rt.vSync()) && rt.vSync();
    bool vsyncWanted = rt.vSync();
    int fps = paceFor(rt.targetFrameRate());
    window.setTargetFps(fps);
    bool screenshotDone = o.screenshotAt < 0;
    int faultsSeen = session.content().faults();
    bool showingFault = false;
    int64_t reloadedAt = -1;
    ContentWatcher watcher(session.content().contentDir(), session.content().overlayDir());
    std::string_view shownProblem;
    bool wasPaused = false;
    double pauseCpu = 0;
    Clock::time_point pauseStart{};
    Clock::time_point last = Clock::now();
    // Work per drawn frame (update + draw, not the pacing sleep in swap) for the exit line.
    long frames = 0;
    double workSum = 0, workMax = 0;
    const Clock::time_point started = Clock::now();
    const double startCpu = cpuSeconds();

    while (true) {
        for (const render::Event& e : window.pollEvents()) {
            if (!handedOver && (e.type == render::EventType::KeyDown || e.type == render::EventType::PointerDown)) {
                // The person takes over from the autoplay.
                handedOver = true;
                rt.input().stickOverride = false;
                rt.input().stick = {};
                if (o.onHandOver) o.onHandOver();
            }
            const Vec2 vp = window.toViewPixels(e.position);
            const render::Viewport v = window.viewport();
            feed.apply(e, vp, {float(v.width), float(v.height)}, rt.input(), overlays.wantsPointer());
            overlays.windowEvent(e);
        }
        if (feed.quit() || window.quitRequested()) break;
        for (int n = feed.takeInspectorToggles(); n > 0; --n) overlays.toggleInspector();

        const bool paused = feed.paused() || window.isHidden();
        if (paused != wasPaused) {
            wasPaused = paused;
            audio.setSuspended(paused);
            if (paused) {
                pauseStart = Clock::now();
                pauseCpu = cpuSeconds();
            } else {
                const double wall = std::chrono::duration<double>(Clock::now() - pauseStart).count();
                const double cpu = cpuSeconds() - pauseCpu;
                std::fprintf(stderr, "resumed after %.1f s hidden (%.1f%% of one core meanwhile)\n", wall,
                             wall > 0 ? 100 * cpu / wall : 0.0);
                last = Clock::now();  // the hidden span is no game time
            }
        }
        if (paused) {
            // Game time stands still and nothing is drawn; sleep until the window comes back.
            window.waitEvent(300);
            continue;
        }

        const Clock::time_point now = Clock::now();
        const double realDt = std::chrono::duration<double>(now - last).count();
        // A script replays on the headless run's fixed steps, one per drawn frame, so that the
        // window and `sim` see the same inputs at the same frames.
        const bool skipping = rt.time() < o.skipTo;
        const float dt = fixedSteps || skipping ? 1.0f / float(stepFps) : clampFrameTime(realDt);
        last = now;
        rumble.poll(realDt);
        feed.updateStick(rt.input());
        if (hasScript) script.apply(rt);
        if (profiler) profiler->beginRow();
        if (!handedOver) o.beforeFrame(rt);
        if (profiler) profiler->lap(FrameProfiler::Autoplay);
        const render::Viewport vp = window.viewport();
        const Vec2 viewSize{float(vp.width), float(vp.height)};
        if (Screen::of(rt).size().x != viewSize.x || Screen::of(rt).size().y != viewSize.y) Screen::of(rt).setSize(viewSize);
        if (UiSystem* ui = rt.system<UiSystem>()) {
            if (ui->screenSize().x != viewSize.x || ui->screenSize().y != viewSize.y) ui->setScreenSize(viewSize);
            // Presses reach buttons before game code reads the frame's input.
            ui->dispatchPointerEvents();
        }
        if (recorder) recorder->capture(rt, hasScript ? &script : nullptr);
        if (profiler) profiler->mark();
        // Frames skipped over are not drawn; the first one drawn brings the poses up to date.
        rt.setDrawing(!skipping);
        rt.frame(dt);
        if (profiler) profiler->mark();
        if (!handedOver && o.afterFrame) o.afterFrame(rt);
        if (profiler) {
            profiler->lap(FrameProfiler::Autoplay);
            profiler->endRow();
        }

        if (rt.vSync() != vsyncWanted) {
            vsyncWanted = rt.vSync();
            vsync = window.setVsync(vsyncWanted) && vsyncWanted;
        }
        if (paceFor(rt.targetFrameRate()) != fps) {
            fps = paceFor(rt.targetFrameRate());
            window.setTargetFps(fps);
        }
        (void)vsync;
        if (skipping && rt.time() < o.skipTo) {
            if (o.quitAfter >= 0 && rt.time() >= o.quitAfter) break;
            continue;
        }
        rt.setDrawing(true);
        if (const bool mute = AudioOutput::listenerWantsMute(rt); mute != audio.muted()) {
            audio.setMuted(mute);
            rt.trace().record("audio", {{"muted", mute}});
        }

        view.setJoystick(overlays.joystick(rt, feed.joystick(0.09f * viewSize.x), viewSize));
        if (const std::string_view problem = session.prefs().problem(); problem != shownProblem) {
            shownProblem = problem;
            view.setNotice(std::string(problem));
        }
        // A scene opened on the way (a level button, the next level, a reload) was bad
        // content: its line is on stderr. Watching, it shows on screen and play goes on;
        // otherwise the run ends with the bad-content status, as sim's does.
        if (session.content().faults() > faultsSeen) {
            faultsSeen = session.content().faults();
            if (!o.watch) {
                exitCode = 2;
                break;
            }
            view.setNotice(session.content().lastFault());
            showingFault = true;
        } else if (showingFault && reloadedAt >= 0 && rt.frameCount() > uint64_t(reloadedAt) + 1) {
            view.setNotice(std::string(shownProblem));  // the reload went well
            showingFault = false;
            reloadedAt = -1;
        }
        if (o.watch && watcher.changed()) {
            // Content edited on disk: the open scene is built again from the files, the save
            // and the objects that outlive scenes stay.
            session.content().forgetLoaded();
            try {
                session.content().loadBuildList();
                const int open = rt.activeSceneIndex();
                if (open >= 0 && open < rt.sceneCount()) rt.loadScene(open);
                reloadedAt = int64_t(rt.frameCount());
                std::fprintf(stderr, "content changed: reloading scene %d\n", open);
            } catch (const ContentError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                view.setNotice(e.what());
                showingFault = true;
            }
        }
        overlays.beforeDraw(window, renderer, rt);
        view.draw(rt, renderer);
        overlays.afterDraw(window, renderer, rt);
        if (!screenshotDone && rt.time() >= o.screenshotAt) {
            screenshotDone = true;
            if (renderer.screenshot(o.screenshotFile)) std::printf("screenshot %s at %.2f s\n", o.screenshotFile.c_str(), rt.time());
            else {
                std::fprintf(stderr, "cannot write the screenshot %s\n", o.screenshotFile.c_str());
                exitCode = 1;
            }
        }
        const double work = std::chrono::duration<double>(Clock::now() - now).count();
        ++frames;
        workSum += work;
        if (work > workMax) workMax = work;
        window.swap();
        if (o.quitAfter >= 0 && rt.time() >= o.quitAfter) break;
    }
    if (recorder && !recorder->write(o.recordFile, sessionOptions.seed, stepFps)) exitCode = 1;
    if (!o.sim.dumpFile.empty()) {
        std::FILE* f = std::fopen(o.sim.dumpFile.c_str(), "wb");
        const std::string dump = session.stateDump();
        const bool ok = f && std::fwrite(dump.data(), 1, dump.size(), f) == dump.size();
        if (f && std::fclose(f) != 0) exitCode = 1;
        if (!ok) {
            std::fprintf(stderr, "cannot write the dump file %s\n", o.sim.dumpFile.c_str());
            exitCode = 1;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (frames > 0 && wall > 0)
        std::fprintf(stderr, "%ld frames in %.1f s: %.2f ms of work per frame (at most %.2f), %.0f%% of one core\n",
                     frames, wall, 1e3 * workSum / double(frames), 1e3 * workMax, 100 * (cpuSeconds() - startCpu) / wall);
    if (profiler) {
        std::printf("profile: %s\n", profiler->summaryLine().c_str());
        if (!profiler->writeJson(o.sim.profileFile)) exitCode = 1;
    }
    return PlayStatus::Done;
}

}  // namespace sf
