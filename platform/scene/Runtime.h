#pragma once
// The runtime: owns every scene object and component, runs the frame, hosts routines and
// timers, and offers the run's services (time, random numbers, scenes, trace).
//
// One frame, in this order (tests pin it down):
//   1. switch scene, if a load has finished (scene-loaded listeners are called)
//   2. onFirstFrame of components that became active since the last frame
//   3. physics: 0..n fixed steps of 0.02 s from accumulated time; per step onPhysicsStep,
//      then the systems' physics step (collision world, trigger enter / stay / leave calls)
//   4. onFrame of every active component
//   5. routines whose wait is over, then timers that are due
//   6. systems: navigation
//   7. systems: animators
//   8. systems: tweens
//   9. end of frame: deferred destruction, then systems' end of frame (drawing)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/FrameProfile.h"
#include "platform/scene/FrameTimer.h"
#include "platform/scene/Input.h"
#include "platform/scene/Random.h"
#include "platform/scene/Ref.h"
#include "platform/scene/ObjectList.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Trace.h"

namespace sf {

class PreferenceStore;
class Template;
namespace detail {
class FramePool;
// A small number per system type, in the order types are first looked up.
size_t nextSystemTypeId();
template <class T>
size_t systemTypeId() {
    static const size_t id = nextSystemTypeId();
    return id;
}
}  // namespace detail

// A facility that takes part in the frame (physics, navigation, animation, tweens, drawing).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void physicsStep(float /*dt*/) {}
    virtual void navigation(float /*dt*/) {}
    virtual void animation(float /*dt*/) {}
    virtual void tweens(float /*dt*/) {}
    virtual void endOfFrame() {}
    // Brings up to date what the system leaves stale at the end of a frame until something
    // reads it (the interface's own state after a frame that drew nothing). Runtime::
    // bringSystemsUpToDate calls it before the whole state is read from outside the frame.
    virtual void bringUpToDate() {}
    // Called for each object just before it is freed (its components are still there).
    virtual void objectDestroyed(SceneObject& /*obj*/) {}
    // After a scene's objects have been created (navigation rebuilds its mesh here).
    virtual void sceneLoaded(int /*buildIndex*/) {}
    // Where a frame profile charges this system's time, whichever phase calls it.
    virtual FrameProfiler::Section profileSection() const { return FrameProfiler::Other; }
    // Brings up to date, now, every pose left behind while nothing drew (Runtime::drawing).
    virtual void refreshDrawnPoses() {}
};

// Where scenes come from: the build list of a content folder.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int index) const = 0;
    // Creates the scene's objects in rt; false (after one line on stderr) if it fails.
    virtual bool instantiateScene(int index, Runtime& rt) = 0;
};

struct SceneLoad {
    int buildIndex = -1;
    bool done = false;
    float progress = 0;  // 0 until the switch, then 1
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime whose work is running on this thread: the one inside frame(), a scene
    // opening or a routine's start, or under an open Runtime::Scope; outside all of those the
    // newest live runtime (a tool or test that built one and calls game code directly).
    // Free functions that have no component to ask (the event bus's trace) read it; routine
    // waits read their host's runtime instead.
    static Runtime* current();
    // Makes `rt` current until the scope closes (a session applying its input steps).
    class Scope {
    public:
        explicit Scope(Runtime& rt);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Runtime* previous_;
        HandleSpace::Scope space_;
    };

    // The handle space of this runtime's objects and components (Ref.h).
    const HandleSpace& handles() const { return handles_; }

    // One T per runtime for a facility's own bookkeeping (the active cameras, the renderers to
    // draw), made on first use and freed with the runtime after its objects, so that two
    // runtimes in one process never share it. O(1): an index per type.
    template <class T> T& local() const;

    // --- objects ---------------------------------------------------------------------------
    // A new, active object at the scene root (or under parent, keeping the local pose).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // An object outside the scene (inactive) whose tree is built first and then added to the
    // scene by commitStaged, so that no hook runs before its fields and links are set.
    SceneObject* createStagedObject(std::string name, SceneObject* parent = nullptr);
    void commitStaged(SceneObject* root);
    // An object for template trees: never active, not part of the scene.
    SceneObject* createTemplateObject(std::string name, SceneObject* parent = nullptr);
    // Clone of a template tree with its components; links inside the tree point at the clone.
    SceneObject* instantiate(const Template& t, SceneObject* parent = nullptr);
    SceneObject* instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Clone of a live or template object tree.
    SceneObject* cloneTree(const SceneObject& source, SceneObject* parent, bool activate, bool asTemplate = false);
    // Destroyed at the end of this frame, or after `delay` seconds of game time.
    void destroy(SceneObject* obj, float delay = 0);
    void destroy(Component* c);
    void destroyImmediate(SceneObject* obj);
    const ObjectList& roots() const { return roots_; }
    SceneObject* findByPath(std::string_view path) const;  // "Root/Child"
    template <class T> T* findFirst() const;
    Component* findFirst(const TypeInfo& type) const;
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    size_t objectCount() const;
    // Appends every active, enabled component whose class is T or derives from it, in no
    // fixed order. The runtime keeps them indexed by type as they activate and deactivate, so
    // this reads a few short lists instead of walking the scene. Sort with inSceneOrder for
    // the order forEachObject meets their objects in.
    template <class T, class Out> void activeComponentsOf(std::vector<Out*>& out) const;
    // Whether forEachObject meets a before b (a parent before its children, siblings and roots
    // in their order). O(depth + siblings).
    bool inSceneOrder(const SceneObject& a, const SceneObject& b) const;

    // --- frame -----------------------------------------------------------------------------
    // Runs one frame of `realDuration` seconds (scaled by timeScale).
    void frame(float realDuration);
    float deltaTime() const { return deltaTime_; }
    double time() const { return time_; }
    uint64_t frameCount() const { return frameCount_; }
    // True while frame() runs.
    bool inFrame() const { return inFrame_; }
    // Times every frame into `p` (not owned; null stops it). See FrameProfile.h.
    void setProfiler(FrameProfiler* p) { profiler_ = p; }
    FrameProfiler* profiler() const { return profiler_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return FrameTimer::kFixedStep; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool vSync() const { return vSync_; }
    void setVSync(bool on) { vSync_ = on; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // Whether a view draws this runtime's frames. While nothing draws (a headless session
    // turns it off), animators leave the limbs that carry only drawn components where they
    // are (Animator.h); state machines, events and behaviours run as ever. Default: drawing,
    // so that a runtime made on its own sees every pose.
    bool drawing() const { return drawing_; }
    // Turning drawing on first brings every pose left behind up to date.
    void setDrawing(bool on);
    // Brings every pose left behind up to date now, drawing or not (a state dump, a test
    // that reads limbs).
    void refreshDrawnPoses();
    // Counts the changes of the hierarchy below existing objects: an object put under another
    // (created there, cloned there, or moved there) and a component added to one.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    void addSystem(RuntimeSystem* s);
    void removeSystem(RuntimeSystem* s);
    // Each system's bringUpToDate, in the systems' order: before the state dump.
    void bringSystemsUpToDate();
    // Added and owned by this runtime: freed with it, after its objects (services made on
    // demand, platform/scene/RuntimeService.h).
    void adoptSystem(std::unique_ptr<RuntimeSystem> s);
    // The first system that is a T, or null. Remembered per type until the list changes, so a
    // lookup in the frame (a service, the screen size) is an index, not a cast along the list.
    template <class T> T* system() const {
        const size_t id = detail::systemTypeId<T>();
        if (id < systemLookups_.size() && systemLookups_[id].listVersion == systemsVersion_)
            return static_cast<T*>(systemLookups_[id].found);
        T* found = nullptr;
        for (RuntimeSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) {
                found = t;
                break;
            }
        if (id >= systemLookups_.size()) systemLookups_.resize(id + 1);
        systemLookups_[id] = {found, systemsVersion_};
        return found;
    }

    // --- scenes ----------------------------------------------------------------------------
    void setSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* sceneSource() const { return sceneSource_; }
    int sceneCount() const { return sceneSource_ ? sceneSource_->sceneCount() : 0; }
    int activeSceneIndex() const { return activeScene_; }
    // Both kinds replace the open scene at step 1 of the next frame; objects marked
    // persistent stay. The returned record shows progress.
    std::shared_ptr<const SceneLoad> loadScene(int buildIndex);
    std::shared_ptr<const SceneLoad> loadSceneAsync(int buildIndex);
    // Replaces the open scene now (start-up, tests).
    bool openSceneNow(int buildIndex);
    using SceneLoadedFn = std::function<void(int buildIndex)>;
    int addSceneLoadedListener(SceneLoadedFn fn);
    void removeSceneLoadedListener(int id);

    // --- services --------------------------------------------------------------------------
    Random& random() { return random_; }
    Trace& trace() { return trace_; }
    InputState& input() { return input_; }
    PreferenceStore* prefs() const { return prefs_; }
    void setPrefs(PreferenceStore* p) { prefs_ = p; }

    // --- internals used by Component / SceneObject ------------------------------------------
    RoutineHandle startRoutine(Component& host, Routine r);
    void stopRoutine(RoutineHandle h);
    void stopRoutinesOf(Component& host);
    TimerHandle startTimer(Component& host, float delay, float period, void (*fn)(Component&));
    TimerHandle startNamedTimer(Component& host, float delay, float period, const OperationInfo* op);
    void stopTimer(TimerHandle h);
    void stopTimersOf(Component& host);
    // A host that goes inactive or is disabled holds its timers: none fires until it is
    // active again, and then each goes on with the wait it had left.
    void pauseTimersOf(Component& host);
    void resumeTimersOf(Component& host);
    size_t liveRoutineCount() const { return liveRoutines_; }
    // Where the coroutine frames made while this runtime is current come from (Scheduler.cpp).
    detail::FramePool* framePool() const { return framePool_; }

private:
    friend class SceneObject;
    friend class Component;
    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <class T>
    struct LocalOf final : LocalBase {
        T value;
    };
    static uint32_t nextLocalId();
    template <class T>
    static uint32_t localId() {
        static const uint32_t id = nextLocalId();
        return id;
    }
    struct RoutineSlot;
    struct TimerSlot;
    struct HookEntry {
        Component* component;
        void (*fn)(Component*);
    };
    struct HookList {
        std::vector<HookEntry> entries;
        size_t tombstones = 0;
        int walking = 0;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        double when;
    };

    SceneObject* newObject(std::string name, SceneObject* parent, bool templ);
    void attachRoot(SceneObject* o);
    void detachRoot(SceneObject* o);
    void onActiveChanged(SceneObject& o);  // after activeInHierarchy_ of o changed
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    void listHook(Component& c, Hook h);
    void unlistHook(Component& c, Hook h);
    void walkHook(Hook h);
    void listActive(Component& c);
    void unlistActive(Component& c);
    void compact(HookList& l);
    void runFirstFrames();
    void runRoutines();
    void runTimers();
    void resumeRoutine(uint32_t slot);
    void freeRoutineSlot(uint32_t slot);
    void flushDestroyed();
    void freeObject(SceneObject* o);
    bool switchScene(int buildIndex);

    // First, so that it goes last: every object below leaves its slot before the space closes.
    HandleSpace handles_;
    mutable std::vector<std::unique_ptr<LocalBase>> locals_;  // bookkeeping, not state
    ObjectList roots_;
    std::vector<std::unique_ptr<SceneObject>> owned_;  // every object; index kept in ownedIndex
    HookList hooks_[HookCount];
    std::vector<std::vector<Component*>> activeByType_;  // by TypeInfo::id
    // The ids of the types that have had an active component, ascending: a shop knows some
    // hundreds of types and has a few dozen in play, so a query by kind walks only these.
    std::vector<uint32_t> listedTypes_;
    uint64_t listedChanges_ = 0;  // insertions into listedTypes_
    // Per kind asked for: the listed types that are of it, or not known yet (no component to
    // ask while their list is empty), as of listedChanges_ == seen.
    template <class T>
    struct KindTypes {
        uint64_t seen = ~uint64_t(0);
        std::vector<uint32_t> ids;
    };
    std::vector<Ref<Component>> firstFrameQueue_;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    // Scratch lists of destruction, kept so that destroying takes nothing from the heap. A
    // hook may destroy at once inside a destruction: each call uses the list past the part its
    // caller is walking, and gives it back when it returns.
    std::vector<SceneObject*> freeScratch_;
    std::vector<Ref<SceneObject>> dueScratch_;
    std::vector<Ref<Component>> componentQueueScratch_;
    std::vector<RuntimeSystem*> systems_;
    std::vector<std::unique_ptr<RuntimeSystem>> adopted_;
    // system<T>() answers by type id, valid while systemsVersion_ is unchanged. Null answers are
    // kept too (pointers to the derived type, stored as void* for any T).
    struct SystemLookup {
        void* found = nullptr;
        uint64_t listVersion = 0;
    };
    mutable std::vector<SystemLookup> systemLookups_;
    uint64_t systemsVersion_ = 1;

    std::vector<RoutineSlot> routines_;
    std::vector<uint32_t> freeRoutines_;
    size_t liveRoutines_ = 0;
    std::vector<TimerSlot> timers_;
    std::vector<uint32_t> freeTimers_;
    size_t liveTimers_ = 0;
    detail::FramePool* framePool_;  // freed with the runtime, or by its last frame out

    FrameTimer frameTimer_;
    float deltaTime_ = 0;
    double time_ = 0;
    uint64_t frameCount_ = 0;
    float timeScale_ = 1;
    int targetFrameRate_ = -1;
    bool vSync_ = true;
    bool inPhysicsStep_ = false;
    bool inFrame_ = false;
    bool drawing_ = true;
    uint64_t hierarchyVersion_ = 0;
    FrameProfiler* profiler_ = nullptr;

    SceneSource* sceneSource_ = nullptr;
    int activeScene_ = -1;
    std::shared_ptr<SceneLoad> pendingLoad_;
    std::vector<std::pair<int, SceneLoadedFn>> sceneLoadedListeners_;
    int nextListenerId_ = 1;

    Random random_;
    Trace trace_;
    InputState input_;
    PreferenceStore* prefs_ = nullptr;
    Runtime* previousCurrent_ = nullptr;
};

template <class T, class Out>
void Runtime::activeComponentsOf(std::vector<Out*>& out) const {
    KindTypes<T>& kinds = local<KindTypes<T>>();
    if (kinds.seen != listedChanges_) {
        kinds.seen = listedChanges_;
        kinds.ids.clear();
        const std::vector<signed char>& known = detail::kindTable<T>;
        for (const uint32_t id : listedTypes_) {
            const std::vector<Component*>& list = activeByType_[id];
            const bool maybe = list.empty() ? id >= known.size() || known[id] != 1
                                            : detail::isKindOfType<T>(id, *list.front());
            if (maybe) kinds.ids.push_back(id);
        }
    }
    for (const uint32_t id : kinds.ids) {
        const std::vector<Component*>& list = activeByType_[id];
        if (!list.empty() && detail::isKindOfType<T>(id, *list.front()))
            for (Component* c : list) out.push_back(detail::asKind<T>(c));
    }
}

template <class T>
T& Runtime::local() const {
    const uint32_t id = localId<T>();
    if (id >= locals_.size()) locals_.resize(id + 1);
    std::unique_ptr<LocalBase>& slot = locals_[id];
    if (!slot) slot = std::make_unique<LocalOf<T>>();
    return static_cast<LocalOf<T>&>(*slot).value;
}

template <class T>
T* Runtime::findFirst() const {
    for (SceneObject* r : roots_)
        if (T* t = r->getComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace sf
