#include "platform/scene/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/scene/detail/SchedulerSlots.h"

namespace sf {

namespace {
// The runtime of the innermost Runtime::Scope (frame, scene opening, routine start), if any.
Runtime* gCurrent = nullptr;
// Newest live runtime; each one's previousCurrent_ links to the next older live one.
Runtime* gNewest = nullptr;
uint32_t gLocalIds = 0;
}  // namespace

namespace detail {
double gameTimeOf(const Runtime* rt) { return rt ? rt->time() : 0.0; }
uint64_t frameOf(const Runtime* rt) { return rt ? rt->frameCount() : 0; }
}  // namespace detail

uint32_t Runtime::nextLocalId() { return gLocalIds++; }

Runtime::Scope::Scope(Runtime& rt) : previous_(gCurrent), space_(rt.handles_) { gCurrent = &rt; }
Runtime::Scope::~Scope() { gCurrent = previous_; }

Runtime::Runtime() : framePool_(detail::makeFramePool()) {
    previousCurrent_ = gNewest;
    gNewest = this;
    routines_.resize(1);  // slot 0 is "none"
    timers_.resize(1);
    trace_.setClock(this);
}

Runtime::~Runtime() {
    // Tear down without calling game hooks: objects first (their components' destructors run),
    // then routines whose frames may still hold Refs.
    for (size_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].live && routines_[i].top) {
            // Unlisted first: a local's destructor that stops its own routine finds nothing.
            detail::RoutineCoro top = routines_[i].top;
            routines_[i].live = false;
            routines_[i].top = {};
            top.destroy();
        }
    routines_.clear();
    detail::releaseFramePool(framePool_);
    roots_.clear();
    owned_.clear();
    systems_.clear();
    ++systemsVersion_;  // a system torn down below may still look another up
    adopted_.clear();
    locals_.clear();
    // Unlink from the live list, which may die in any order, so current() never names a dead one.
    if (gNewest == this) {
        gNewest = previousCurrent_;
    } else {
        for (Runtime* r = gNewest; r; r = r->previousCurrent_)
            if (r->previousCurrent_ == this) {
                r->previousCurrent_ = previousCurrent_;
                break;
            }
    }
    // A scope still open on this runtime (it is being destroyed from inside its own frame)
    // leaves nothing current rather than a dead runtime.
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime* Runtime::current() { return gCurrent ? gCurrent : gNewest; }

// --- objects ------------------------------------------------------------------------------

SceneObject* Runtime::newObject(std::string name, SceneObject* parent, bool templ) {
    HandleSpace::Scope space(handles_);
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* o = obj.get();
    o->isTemplate_ = templ;
    o->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(obj));
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        parent->subtreeChanged();
        ++hierarchyVersion_;
    }
    return o;
}

SceneObject* Runtime::createObject(std::string name, SceneObject* parent) {
    SceneObject* o = newObject(std::move(name), parent, false);
    if (!parent) attachRoot(o);
    o->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

SceneObject* Runtime::createStagedObject(std::string name, SceneObject* parent) {
    return newObject(std::move(name), parent, false);
}

void Runtime::commitStaged(SceneObject* root) {
    if (!root || root->parent_ || root->inScene_ || root->isTemplate_) return;
    attachRoot(root);
    root->refreshActive(true);
}

SceneObject* Runtime::createTemplateObject(std::string name, SceneObject* parent) {
    return newObject(std::move(name), parent, true);
}

void Runtime::attachRoot(SceneObject* o) {
    o->inScene_ = true;
    roots_.push_back(o);
}

void Runtime::detachRoot(SceneObject* o) {
    o->inScene_ = false;
    roots_.erase(o);
}

size_t Runtime::objectCount() const { return owned_.size(); }

SceneObject* Runtime::findByPath(std::string_view path) const {
    auto slash = path.find('/');
    const PathSegment head = PathSegment::parse(path.substr(0, slash));
    if (head.index >= 0) {
        SceneObject* r = head.pick(roots_);
        if (!r || slash == std::string_view::npos) return r;
        return r->find(path.substr(slash + 1));
    }
    // No index: the first root of that name that holds the rest of the path.
    for (SceneObject* r : roots_) {
        if (r->name_ != head.name || r->destroyPending_) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* f = r->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

Component* Runtime::findFirst(const TypeInfo& type) const {
    for (SceneObject* r : roots_)
        if (Component* c = r->getComponentInChildren(type)) return c;
    return nullptr;
}

void Runtime::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    std::vector<SceneObject*> stack(roots_.begin(), roots_.end());
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        const size_t first = stack.size();
        for (SceneObject* c : o->children_) stack.push_back(c);
        std::reverse(stack.begin() + std::ptrdiff_t(first), stack.end());
    }
}

// --- activation and hooks -----------------------------------------------------------------

void Runtime::onActiveChanged(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i];
        if (o.activeInHierarchy_) componentBecameActive(*c);
        else componentBecameInactive(*c);
        if (o.activeInHierarchy_ != (o.activeSelf_ && (o.parent_ ? o.parent_->activeInHierarchy_ : o.inScene_)))
            break;  // a hook switched the object again; that call has done the rest
    }
}

void Runtime::componentBecameActive(Component& c) {
    if (c.destroyPending_) return;
    if (!c.created_) {
        c.created_ = true;
        if (auto fn = c.type_->hooks[HookCreated]) {
            fn(&c);
            if (!c.object_->activeInHierarchy_) {
                // Switched off inside onCreated: its routines stop, its timers wait for it.
                if (c.routineCount_) stopRoutinesOf(c);
                if (c.timerCount_) pauseTimersOf(c);
                return;
            }
        }
    }
    if (!c.enabled_ || c.active_) return;
    c.active_ = true;
    listActive(c);
    if (c.timerCount_) resumeTimersOf(c);
    if (auto fn = c.type_->hooks[HookActivated]) {
        fn(&c);
        if (!c.active_) return;
    }
    if (c.started_) {
        listHook(c, HookFrame);
        listHook(c, HookPhysicsStep);
    } else if (!c.startQueued_) {
        c.startQueued_ = true;
        firstFrameQueue_.push_back(Ref<Component>(&c));
    }
}

void Runtime::componentBecameInactive(Component& c) {
    if (!c.active_) return;
    c.active_ = false;
    unlistActive(c);
    unlistHook(c, HookFrame);
    unlistHook(c, HookPhysicsStep);
    if (c.routineCount_) stopRoutinesOf(c);
    if (c.timerCount_) pauseTimersOf(c);
    if (auto fn = c.type_->hooks[HookDeactivated]) fn(&c);
}

void Runtime::listActive(Component& c) {
    if (c.activeSlot_ >= 0) return;
    const uint32_t id = c.type_->id;
    if (id >= activeByType_.size()) activeByType_.resize(id + 1);
    std::vector<Component*>& l = activeByType_[id];
    if (l.empty()) {
        auto at = std::lower_bound(listedTypes_.begin(), listedTypes_.end(), id);
        if (at == listedTypes_.end() || *at != id) {
            listedTypes_.insert(at, id);
            ++listedChanges_;
        }
    }
    c.activeSlot_ = int32_t(l.size());
    detail::roomForOneMore(l, 128);
    l.push_back(&c);
}

void Runtime::unlistActive(Component& c) {
    if (c.activeSlot_ < 0) return;
    std::vector<Component*>& l = activeByType_[c.type_->id];
    Component* last = l.back();
    l[size_t(c.activeSlot_)] = last;
    last->activeSlot_ = c.activeSlot_;
    l.pop_back();
    c.activeSlot_ = -1;
}

bool Runtime::inSceneOrder(const SceneObject& a, const SceneObject& b) const {
    if (&a == &b) return false;
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent_; o = o->parent_) ++d;
        return d;
    };
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    int dx = depth(x), dy = depth(y);
    for (; dx > dy; --dx) x = x->parent_;
    for (; dy > dx; --dy) y = y->parent_;
    if (x == y) return x == &a;  // one holds the other: the holder comes first
    while (x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    auto firstOf = [x, y](const auto& siblings) {
        for (const SceneObject* s : siblings) {
            if (s == x) return true;
            if (s == y) return false;
        }
        return false;
    };
    return firstOf(x->parent_ ? x->parent_->children_ : roots_);
}

void Runtime::listHook(Component& c, Hook h) {
    auto fn = c.type_->hooks[h];
    if (!fn || c.hookSlot_[h] >= 0) return;
    HookList& l = hooks_[h];
    c.hookSlot_[h] = int32_t(l.entries.size());
    l.entries.push_back({&c, fn});
}

void Runtime::unlistHook(Component& c, Hook h) {
    int32_t s = c.hookSlot_[h];
    if (s < 0) return;
    HookList& l = hooks_[h];
    l.entries[size_t(s)].component = nullptr;
    ++l.tombstones;
    c.hookSlot_[h] = -1;
    // Compacting is linear, so it waits until half the list is holes (or the next walk):
    // tearing down n components costs O(n), not O(n^2).
    if (!l.walking && l.tombstones * 2 > l.entries.size()) compact(l);
}

void Runtime::compact(HookList& l) {
    if (!l.tombstones) return;
    // Keeps the order: a hook is called in the order its components were listed (became
    // active, or finished their first frame), which tests pin down.
    size_t w = 0;
    for (size_t r = 0; r < l.entries.size(); ++r) {
        HookEntry e = l.entries[r];
        if (!e.component) continue;
        if (w != r) {
            l.entries[w] = e;
            e.component->hookSlot_[&l - hooks_] = int32_t(w);
        }
        ++w;
    }
    l.entries.resize(w);
    l.tombstones = 0;
}

void Runtime::walkHook(Hook h) {
    HookList& l = hooks_[h];
    if (!l.walking) compact(l);
    ++l.walking;
    size_t n = l.entries.size();
    for (size_t i = 0; i < n; ++i) {
        HookEntry e = l.entries[i];
        if (e.component) e.fn(e.component);
    }
    --l.walking;
}

void Runtime::runFirstFrames() {
    // Components activated by a first-frame call join this same pass.
    for (size_t i = 0; i < firstFrameQueue_.size(); ++i) {
        Component* c = firstFrameQueue_[i].get();
        if (!c) continue;
        c->startQueued_ = false;
        if (!c->active_ || c->started_) continue;
        c->started_ = true;
        if (auto fn = c->type_->hooks[HookFirstFrame]) fn(c);
        if (c->active_) {
            listHook(*c, HookFrame);
            listHook(*c, HookPhysicsStep);
        }
    }
    firstFrameQueue_.clear();
}

// --- destruction --------------------------------------------------------------------------

void Runtime::destroy(SceneObject* obj, float delay) {
    if (!obj || obj->destroyPending_) return;
    if (delay <= 0) obj->destroyPending_ = true;
    detail::roomForOneMore(destroyQueue_, 64);
    destroyQueue_.push_back({Ref<SceneObject>(obj), time_ + double(std::max(0.0f, delay))});
}

void Runtime::destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    componentBecameInactive(*c);
    c->destroyPending_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void Runtime::destroyImmediate(SceneObject* obj) {
    // An object whose subtree is already being freed (an onDestroyed hook destroying a
    // neighbour in the same tree at once) goes with that tree; freeing it here as well would
    // leave the tree's walk holding a freed object.
    if (!obj || obj->freeing_) return;
    obj->destroyPending_ = true;
    freeObject(obj);
}

void Runtime::freeObject(SceneObject* o) {
    // Deactivate the subtree first so every component sees onDeactivated.
    if (o->activeInHierarchy_) {
        o->activeSelf_ = false;
        o->refreshActive(false);
    }
    // The subtree in depth-first order, at [base, end) of the scratch list; reached by index,
    // since a hook that destroys at once appends past `end`.
    const size_t base = freeScratch_.size();
    auto collect = [this](auto& self, SceneObject* s) -> void {
        freeScratch_.push_back(s);
        s->destroyPending_ = true;
        s->freeing_ = true;
        for (SceneObject* c : s->children_) self(self, c);
    };
    collect(collect, o);
    const size_t end = freeScratch_.size();
    for (size_t k = base; k < end; ++k) {
        SceneObject* s = freeScratch_[k];
        for (Component* c : s->components_) {
            unlistActive(*c);
            unlistHook(*c, HookFrame);
            unlistHook(*c, HookPhysicsStep);
            if (c->routineCount_) stopRoutinesOf(*c);
            if (c->timerCount_) stopTimersOf(*c);
            // created_ is cleared when onDestroyed is called, so that it runs once even for a
            // component that destroy(Component*) queued and whose object goes first.
            if (c->created_) {
                c->created_ = false;
                c->destroyPending_ = true;
                if (auto fn = c->type_->hooks[HookDestroyed]) fn(c);
            }
            c->destroyPending_ = true;
        }
        for (RuntimeSystem* sys : systems_) sys->objectDestroyed(*s);
    }
    if (trace_.enabled() && !o->isTemplate_) trace_.record("destroy", {{"object", o->path()}});
    if (o->parent_) {
        o->parent_->subtreeChanged();
        o->parent_->children_.erase(o);
        o->parent_ = nullptr;
    } else if (o->inScene_) {
        detachRoot(o);
    }
    // Free children before parents; owned_ holds them all.
    for (size_t k = end; k-- > base;) {
        SceneObject* s = freeScratch_[k];
        s->children_.clear();
        size_t i = s->ownedIndex_;
        if (i < owned_.size() && owned_[i].get() == s) {
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownedIndex_ = i;
            owned_.pop_back();
        }
    }
    freeScratch_.resize(base);
}

void Runtime::flushDestroyed() {
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        if (!componentDestroyQueue_.empty()) {
            // The two lists trade places, each keeping its capacity; hooks queue into the
            // other one.
            componentQueueScratch_.clear();
            std::swap(componentQueueScratch_, componentDestroyQueue_);
            for (size_t q = 0; q < componentQueueScratch_.size(); ++q) {
                const Ref<Component> ref = componentQueueScratch_[q];
                Component* c = ref.get();
                if (!c) continue;
                if (c->routineCount_) stopRoutinesOf(*c);
                if (c->timerCount_) stopTimersOf(*c);
                if (c->created_) {
                    c->created_ = false;
                    if (auto fn = c->type_->hooks[HookDestroyed]) fn(c);
                    if (!ref.get()) continue;  // the hook freed its own object
                }
                auto& list = c->object_->components_;
                list.erase(std::find(list.begin(), list.end(), c));
                c->object_->subtreeChanged();
                unlistActive(*c);
                delete c;
            }
            any = true;
        }
        if (destroyQueue_.empty() && !any) break;
        // This round's objects at [base, end) of the scratch list.
        const size_t base = dueScratch_.size();
        for (size_t i = 0; i < destroyQueue_.size();) {
            if (destroyQueue_[i].when <= time_ + kTimeEpsilon) {
                if (destroyQueue_[i].object) {
                    detail::roomForOneMore(dueScratch_, 64);
                    dueScratch_.push_back(destroyQueue_[i].object);
                }
                destroyQueue_[i] = destroyQueue_.back();
                destroyQueue_.pop_back();
            } else {
                ++i;
            }
        }
        const size_t end = dueScratch_.size();
        if (end == base && !any) break;
        for (size_t k = base; k < end; ++k)
            if (SceneObject* o = dueScratch_[k].get()) o->destroyPending_ = true;
        // A parent freed earlier in this batch has freed its children with it.
        for (size_t k = base; k < end; ++k)
            if (SceneObject* o = dueScratch_[k].get()) freeObject(o);
        dueScratch_.resize(base);
    }
}

// --- frame --------------------------------------------------------------------------------

size_t detail::nextSystemTypeId() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Runtime::setDrawing(bool on) {
    if (on == drawing_) return;
    if (on) refreshDrawnPoses();
    drawing_ = on;
}

void Runtime::refreshDrawnPoses() {
    // By index: nothing here should change the list, but a system must not see it move.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->refreshDrawnPoses();
}

void Runtime::addSystem(RuntimeSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
    ++systemsVersion_;
}
void Runtime::adoptSystem(std::unique_ptr<RuntimeSystem> s) {
    if (!s) return;
    addSystem(s.get());
    adopted_.push_back(std::move(s));
}

void Runtime::bringSystemsUpToDate() {
    for (RuntimeSystem* s : systems_) s->bringUpToDate();
}

void Runtime::removeSystem(RuntimeSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
    ++systemsVersion_;
}

void Runtime::frame(float realDuration) {
    Scope current(*this);
    inFrame_ = true;
    FrameProfiler* const prof = profiler_;
    const bool ownRow = prof && !prof->rowOpen();
    if (ownRow) prof->beginRow();
    if (prof) prof->mark();
    // Charges each system's call to the section it names.
    auto eachSystem = [&](auto&& call) {
        for (RuntimeSystem* s : systems_) {
            call(s);
            if (prof) prof->lap(s->profileSection());
        }
    };
    FrameStep step = frameTimer_.advance(realDuration, timeScale_);
    deltaTime_ = step.frameDuration;
    time_ += double(step.frameDuration);
    ++frameCount_;

    // 1. scene switch
    if (pendingLoad_) {
        auto load = pendingLoad_;
        pendingLoad_.reset();
        switchScene(load->buildIndex);
        load->progress = 1;
        load->done = true;
        if (prof) prof->lap(FrameProfiler::Scene);
    }
    // 2. first frames
    runFirstFrames();
    if (prof) prof->lap(FrameProfiler::Hooks);
    // 3. physics
    inPhysicsStep_ = true;
    for (int i = 0; i < step.physicsSteps; ++i) {
        walkHook(HookPhysicsStep);
        if (prof) prof->lap(FrameProfiler::Hooks);
        eachSystem([](RuntimeSystem* s) { s->physicsStep(FrameTimer::kFixedStep); });
    }
    inPhysicsStep_ = false;
    // 4. per-frame calls
    walkHook(HookFrame);
    if (prof) prof->lap(FrameProfiler::Hooks);
    // 5. routines and timers
    runRoutines();
    if (prof) prof->lap(FrameProfiler::Routines);
    runTimers();
    if (prof) prof->lap(FrameProfiler::Timers);
    // 6-8. navigation, animators, tweens
    eachSystem([&](RuntimeSystem* s) { s->navigation(deltaTime_); });
    eachSystem([&](RuntimeSystem* s) { s->animation(deltaTime_); });
    eachSystem([&](RuntimeSystem* s) { s->tweens(deltaTime_); });
    // 9. end of frame
    flushDestroyed();
    if (prof) prof->lap(FrameProfiler::Destruction);
    eachSystem([](RuntimeSystem* s) { s->endOfFrame(); });
    input_.pointerEvents.clear();
    if (ownRow) prof->endRow();
    inFrame_ = false;
}

// --- scenes -------------------------------------------------------------------------------

std::shared_ptr<const SceneLoad> Runtime::loadScene(int buildIndex) {
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    pendingLoad_ = load;
    return load;
}

std::shared_ptr<const SceneLoad> Runtime::loadSceneAsync(int buildIndex) { return loadScene(buildIndex); }

bool Runtime::openSceneNow(int buildIndex) {
    if (!sceneSource_ || buildIndex < 0 || buildIndex >= sceneSource_->sceneCount()) return false;
    Scope current(*this);
    return switchScene(buildIndex);
}

bool Runtime::switchScene(int buildIndex) {
    if (!sceneSource_ || buildIndex < 0 || buildIndex >= sceneSource_->sceneCount()) {
        std::fprintf(stderr, "scene load: no scene at build index %d\n", buildIndex);
        return false;
    }
    // Unload: every root not marked to survive.
    std::vector<SceneObject*> doomed;
    for (SceneObject* r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    for (SceneObject* r : doomed) {
        r->destroyPending_ = true;
        freeObject(r);
    }
    activeScene_ = buildIndex;
    if (trace_.enabled())
        trace_.record("scene", {{"index", int64_t(buildIndex)}, {"name", sceneSource_->sceneName(buildIndex)}});
    bool ok = sceneSource_->instantiateScene(buildIndex, *this);
    detail::poolKeepAhead();
    for (RuntimeSystem* s : systems_) s->sceneLoaded(buildIndex);
    auto listeners = sceneLoadedListeners_;
    for (auto& [id, fn] : listeners) fn(buildIndex);
    return ok;
}

int Runtime::addSceneLoadedListener(SceneLoadedFn fn) {
    int id = nextListenerId_++;
    sceneLoadedListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Runtime::removeSceneLoadedListener(int id) {
    std::erase_if(sceneLoadedListeners_, [&](auto& p) { return p.first == id; });
}

}  // namespace sf
