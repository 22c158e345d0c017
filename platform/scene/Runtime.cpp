#include "platform/scene/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/scene/Template.h"

namespace sf {

namespace {
Runtime* gCurrent = nullptr;
// Newest live runtime; each one's previousCurrent_ links to the next older live one.
Runtime* gNewest = nullptr;
// Game time and frame comparisons allow for float rounding of accumulated frame durations:
// 18 frames of 1/60 s count as 0.3 s.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

struct Runtime::RoutineSlot {
    detail::RoutineCoro top;
    Ref<Component> host;
    uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
};

struct Runtime::TimerSlot {
    Ref<Component> host;
    double next = 0;
    float period = 0;
    void (*fn)(Component&) = nullptr;
    const OperationInfo* op = nullptr;
    double remaining = 0;  // while paused: game time left until the next call
    uint32_t generation = 1;
    bool live = false;
    bool paused = false;   // the host is inactive or disabled
};

namespace detail {
double currentGameTime() { return gCurrent ? gCurrent->time() : 0.0; }
uint64_t currentFrame() { return gCurrent ? gCurrent->frameCount() : 0; }
}  // namespace detail

Runtime::Runtime() {
    previousCurrent_ = gNewest;
    gNewest = this;
    gCurrent = this;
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
    roots_.clear();
    owned_.clear();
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
    if (gCurrent == this) gCurrent = gNewest;
}

Runtime* Runtime::current() { return gCurrent; }

// --- objects ------------------------------------------------------------------------------

SceneObject* Runtime::newObject(std::string name, SceneObject* parent, bool templ) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* o = obj.get();
    o->isTemplate_ = templ;
    o->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(obj));
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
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
    auto it = std::find(roots_.begin(), roots_.end(), o);
    if (it != roots_.end()) roots_.erase(it);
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
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

// --- cloning ------------------------------------------------------------------------------

namespace {
using RemapTable = std::unordered_map<const Object*, Object*>;

void copyField(const FieldType& ft, const void* src, void* dst, const RemapTable& remap) {
    auto remapped = [&](uint32_t index, uint32_t gen) -> std::pair<uint32_t, uint32_t> {
        Object* o = detail::HandleTable::get().resolve(index, gen);
        if (!o) return {index, gen};
        auto it = remap.find(o);
        if (it == remap.end()) return {index, gen};
        return {it->second->handleIndex(), it->second->handleGeneration()};
    };
    switch (ft.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
        case FieldKind::Int:
        case FieldKind::Enum: *static_cast<int32_t*>(dst) = *static_cast<const int32_t*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
        case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
        case FieldKind::Vec2: *static_cast<Vec2*>(dst) = *static_cast<const Vec2*>(src); break;
        case FieldKind::Vec3: *static_cast<Vec3*>(dst) = *static_cast<const Vec3*>(src); break;
        case FieldKind::Quat: *static_cast<Quat*>(dst) = *static_cast<const Quat*>(src); break;
        case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef: {
            // Every Ref<T> has the same layout: index, generation.
            const auto* s = static_cast<const Ref<Object>*>(src);
            auto [i, g] = remapped(s->index(), s->generation());
            *static_cast<Ref<Object>*>(dst) = Ref<Object>::fromId((uint64_t(g) << 32) | i);
            break;
        }
        case FieldKind::List: {
            size_t n = ft.listSize(src);
            ft.listResize(dst, n);
            for (size_t k = 0; k < n; ++k)
                copyField(*ft.element, ft.listAt(const_cast<void*>(src), k), ft.listAt(dst, k), remap);
            break;
        }
        case FieldKind::Record:
            for (const FieldInfo& f : ft.refType()->fields)
                copyField(*f.type, f.access(const_cast<void*>(src)), f.access(dst), remap);
            break;
        case FieldKind::EventList: {
            const auto* s = static_cast<const EventList*>(src);
            auto* d = static_cast<EventList*>(dst);
            d->calls = s->calls;
            for (EventCall& c : d->calls) {
                auto [i, g] = remapped(c.target.index(), c.target.generation());
                c.target = Ref<Object>::fromId((uint64_t(g) << 32) | i);
            }
            break;
        }
    }
}
}  // namespace

SceneObject* Runtime::cloneTree(const SceneObject& source, SceneObject* parent, bool activate, bool asTemplate) {
    RemapTable remap;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    // Build the object tree inactive (outside the scene) so no hook runs before the links are set.
    std::function<SceneObject*(const SceneObject&, SceneObject*)> build = [&](const SceneObject& s, SceneObject* p) {
        SceneObject* o = newObject(s.name_, p, asTemplate);
        o->tag_ = s.tag_;
        o->activeSelf_ = s.activeSelf_;
        o->localPosition_ = s.localPosition_;
        o->localRotation_ = s.localRotation_;
        o->localScale_ = s.localScale_;
        remap[&s] = o;
        pairs.emplace_back(&s, o);
        for (const Component* c : s.components_) {
            if (c->destroyPending_) continue;
            auto* nc = static_cast<Component*>(c->type_->create());
            nc->object_ = o;
            nc->type_ = c->type_;
            nc->enabled_ = c->enabled_;
            o->components_.push_back(nc);
            remap[c] = nc;
        }
        for (const SceneObject* ch : s.children_)
            if (!ch->destroyPending_) build(*ch, o);
        return o;
    };
    SceneObject* root = build(source, nullptr);
    for (auto& [s, o] : pairs) {
        size_t k = 0;
        for (const Component* c : s->components_) {
            if (c->destroyPending_) continue;
            Component* nc = o->components_[k++];
            for (const FieldInfo& f : c->type_->fields)
                copyField(*f.type, f.access(const_cast<Component*>(c)), f.access(nc), remap);
        }
    }
    if (activate && !asTemplate) {
        if (parent) {
            root->parent_ = parent;
            parent->children_.push_back(root);
            root->refreshActive(parent->activeInHierarchy_);
        } else {
            attachRoot(root);
            root->refreshActive(true);
        }
    } else if (parent) {
        // Not activated by the clone, but under a parent its effective flag follows that parent.
        root->parent_ = parent;
        parent->children_.push_back(root);
        if (!asTemplate) root->refreshActive(parent->activeInHierarchy_);
    }
    return root;
}

SceneObject* Runtime::instantiate(const Template& t, SceneObject* parent) {
    if (!t.root()) return nullptr;
    return cloneTree(*t.root(), parent, true);
}

SceneObject* Runtime::instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
    if (!t.root()) return nullptr;
    // Place before activation so onCreated sees the final pose.
    SceneObject* o = cloneTree(*t.root(), nullptr, false);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    o->setPosition(position);
    o->setRotation(rotation);
    if (!parent) attachRoot(o);
    o->refreshActive(parent ? parent->activeInHierarchy_ : true);
    if (trace_.enabled())
        trace_.record("spawn", {{"template", t.path()}, {"object", o->path()}, {"position", o->position()}});
    return o;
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
    unlistHook(c, HookFrame);
    unlistHook(c, HookPhysicsStep);
    if (c.routineCount_) stopRoutinesOf(c);
    if (c.timerCount_) pauseTimersOf(c);
    if (auto fn = c.type_->hooks[HookDeactivated]) fn(&c);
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
    if (!l.walking) compact(l);
}

void Runtime::compact(HookList& l) {
    if (!l.tombstones) return;
    // Few removals: keep the order (it is the call order) and fix the moved slots.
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
    ++l.walking;
    size_t n = l.entries.size();
    for (size_t i = 0; i < n; ++i) {
        HookEntry e = l.entries[i];
        if (e.component) e.fn(e.component);
    }
    --l.walking;
    if (!l.walking) compact(l);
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

// --- routines -----------------------------------------------------------------------------

RoutineHandle Runtime::startRoutine(Component& host, Routine r) {
    if (!r.valid() || !host.canHostRoutines()) return {};  // an inactive host runs nothing
    uint32_t idx;
    if (!freeRoutines_.empty()) {
        idx = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        idx = uint32_t(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[idx];
    s.top = r.release();
    s.top.promise().slot = idx;
    s.host = Ref<Component>(&host);
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    ++liveRoutines_;
    ++host.routineCount_;
    RoutineHandle h{idx, s.generation};
    resumeRoutine(idx);
    return h;
}

void Runtime::resumeRoutine(uint32_t idx) {
    detail::RoutineCoro leaf = routines_[idx].top;
    while (leaf.promise().child) leaf = leaf.promise().child;
    leaf.promise().wait = detail::WaitKind::None;
    routines_[idx].running = true;
    leaf.resume();
    RoutineSlot& s = routines_[idx];  // the vector may have grown
    s.running = false;
    if (s.top.promise().error) {
        try {
            std::rethrow_exception(s.top.promise().error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "routine ended by an exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "routine ended by an exception\n");
        }
        s.stopRequested = true;
    }
    if (s.top.done() || s.stopRequested) freeRoutineSlot(idx);
}

void Runtime::freeRoutineSlot(uint32_t idx) {
    RoutineSlot& s = routines_[idx];
    if (!s.live) return;
    detail::RoutineCoro top = s.top;
    if (Component* h = s.host.get()) --h->routineCount_;
    s.live = false;
    s.top = {};
    s.host.reset();
    if (++s.generation == 0) s.generation = 1;
    freeRoutines_.push_back(idx);
    --liveRoutines_;
    // Destroying the frame runs destructors of its locals, which may stop other routines.
    if (top) top.destroy();
}

void Runtime::stopRoutine(RoutineHandle h) {
    if (h.index == 0 || h.index >= routines_.size()) return;
    RoutineSlot& s = routines_[h.index];
    if (!s.live || s.generation != h.generation) return;
    if (s.running) s.stopRequested = true;  // freed when it next suspends
    else freeRoutineSlot(h.index);
}

void Runtime::stopRoutinesOf(Component& host) {
    for (uint32_t i = 1; i < routines_.size() && host.routineCount_; ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.live || s.host.get() != &host) continue;
        if (s.running) {
            if (!s.stopRequested) {
                s.stopRequested = true;
            }
        } else {
            freeRoutineSlot(i);
        }
    }
}

void Runtime::runRoutines() {
    if (!liveRoutines_) return;
    size_t n = routines_.size();
    for (uint32_t i = 1; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (!s.live || s.running || s.stopRequested) continue;
        detail::RoutineCoro leaf = s.top;
        while (leaf.promise().child) leaf = leaf.promise().child;
        auto& p = leaf.promise();
        if (p.suspendFrame >= frameCount_) continue;  // suspended in this frame
        bool ready = false;
        switch (p.wait) {
            case detail::WaitKind::Frame: ready = true; break;
            case detail::WaitKind::Seconds: ready = time_ + kTimeEpsilon >= p.wakeTime; break;
            case detail::WaitKind::Until: ready = p.predicate(p.predicateState); break;
            default: ready = true; break;
        }
        if (!ready) continue;
        if (!s.host.alive()) {
            freeRoutineSlot(i);
            continue;
        }
        resumeRoutine(i);
    }
}

// --- timers -------------------------------------------------------------------------------

TimerHandle Runtime::startTimer(Component& host, float delay, float period, void (*fn)(Component&)) {
    if (!host.canHostRoutines()) return {};
    uint32_t idx;
    if (!freeTimers_.empty()) {
        idx = freeTimers_.back();
        freeTimers_.pop_back();
    } else {
        idx = uint32_t(timers_.size());
        timers_.emplace_back();
    }
    TimerSlot& t = timers_[idx];
    t.host = Ref<Component>(&host);
    t.next = time_ + double(std::max(0.0f, delay));
    t.period = period;
    t.fn = fn;
    t.op = nullptr;
    t.remaining = 0;
    t.live = true;
    t.paused = false;
    ++liveTimers_;
    ++host.timerCount_;
    return {idx, t.generation};
}

TimerHandle Runtime::startNamedTimer(Component& host, float delay, float period, const OperationInfo* op) {
    TimerHandle h = startTimer(host, delay, period, nullptr);
    if (h) timers_[h.index].op = op;
    return h;
}

void Runtime::stopTimer(TimerHandle h) {
    if (h.index == 0 || h.index >= timers_.size()) return;
    TimerSlot& t = timers_[h.index];
    if (!t.live || t.generation != h.generation) return;
    if (Component* c = t.host.get()) --c->timerCount_;
    t.live = false;
    t.host.reset();
    if (++t.generation == 0) t.generation = 1;
    freeTimers_.push_back(h.index);
    --liveTimers_;
}

void Runtime::stopTimersOf(Component& host) {
    for (uint32_t i = 1; i < timers_.size() && host.timerCount_; ++i)
        if (timers_[i].live && timers_[i].host.get() == &host) stopTimer({i, timers_[i].generation});
}

void Runtime::pauseTimersOf(Component& host) {
    uint32_t seen = 0;
    for (uint32_t i = 1; i < timers_.size() && seen < host.timerCount_; ++i) {
        TimerSlot& t = timers_[i];
        if (!t.live || t.host.get() != &host) continue;
        ++seen;
        if (t.paused) continue;
        t.paused = true;
        t.remaining = std::max(0.0, t.next - time_);
    }
}

void Runtime::resumeTimersOf(Component& host) {
    uint32_t seen = 0;
    for (uint32_t i = 1; i < timers_.size() && seen < host.timerCount_; ++i) {
        TimerSlot& t = timers_[i];
        if (!t.live || t.host.get() != &host) continue;
        ++seen;
        if (!t.paused) continue;
        t.paused = false;
        t.next = time_ + t.remaining;
    }
}

void Runtime::runTimers() {
    if (!liveTimers_) return;
    size_t n = timers_.size();
    for (uint32_t i = 1; i < n; ++i) {
        // A timer that is late by several periods fires once per period it owes, at most a
        // few times per frame.
        for (int guard = 0; guard < 16; ++guard) {
            TimerSlot& t = timers_[i];
            if (!t.live || t.paused || time_ + kTimeEpsilon < t.next) break;
            Component* c = t.host.get();
            if (!c) {
                stopTimer({i, t.generation});
                break;
            }
            uint32_t gen = t.generation;
            bool once = t.period <= 0;
            t.next += once ? 0 : double(t.period);
            if (t.fn) t.fn(*c);
            else if (t.op) t.op->invoke(static_cast<void*>(c), Value{});
            TimerSlot& after = timers_[i];
            if (!after.live || after.generation != gen) break;
            if (once) {
                stopTimer({i, gen});
                break;
            }
        }
    }
}

// --- destruction --------------------------------------------------------------------------

void Runtime::destroy(SceneObject* obj, float delay) {
    if (!obj || obj->destroyPending_) return;
    if (delay <= 0) obj->destroyPending_ = true;
    destroyQueue_.push_back({Ref<SceneObject>(obj), time_ + double(std::max(0.0f, delay))});
}

void Runtime::destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    componentBecameInactive(*c);
    c->destroyPending_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void Runtime::destroyImmediate(SceneObject* obj) {
    if (!obj) return;
    obj->destroyPending_ = true;
    freeObject(obj);
}

void Runtime::freeObject(SceneObject* o) {
    // Deactivate the subtree first so every component sees onDeactivated.
    if (o->activeInHierarchy_) {
        o->activeSelf_ = false;
        o->refreshActive(false);
    }
    std::vector<SceneObject*> subtree;
    std::function<void(SceneObject*)> collect = [&](SceneObject* s) {
        subtree.push_back(s);
        s->destroyPending_ = true;
        for (SceneObject* c : s->children_) collect(c);
    };
    collect(o);
    for (SceneObject* s : subtree) {
        for (Component* c : s->components_) {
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
        auto& sib = o->parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), o));
        o->parent_ = nullptr;
    } else if (o->inScene_) {
        detachRoot(o);
    }
    // Free children before parents; owned_ holds them all.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* s = *it;
        s->children_.clear();
        size_t i = s->ownedIndex_;
        if (i < owned_.size() && owned_[i].get() == s) {
            std::swap(owned_[i], owned_.back());
            owned_[i]->ownedIndex_ = i;
            owned_.pop_back();
        }
    }
}

void Runtime::flushDestroyed() {
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        if (!componentDestroyQueue_.empty()) {
            auto queue = std::move(componentDestroyQueue_);
            componentDestroyQueue_.clear();
            for (auto& ref : queue) {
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
                delete c;
            }
            any = true;
        }
        if (destroyQueue_.empty() && !any) break;
        std::vector<Ref<SceneObject>> due;
        for (size_t i = 0; i < destroyQueue_.size();) {
            if (destroyQueue_[i].when <= time_ + kTimeEpsilon) {
                if (destroyQueue_[i].object) due.push_back(destroyQueue_[i].object);
                destroyQueue_[i] = destroyQueue_.back();
                destroyQueue_.pop_back();
            } else {
                ++i;
            }
        }
        if (due.empty() && !any) break;
        for (auto& ref : due)
            if (SceneObject* o = ref.get()) o->destroyPending_ = true;
        // A parent freed earlier in this batch has freed its children with it.
        for (auto& ref : due)
            if (SceneObject* o = ref.get()) freeObject(o);
    }
}

// --- frame --------------------------------------------------------------------------------

void Runtime::addSystem(RuntimeSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Runtime::removeSystem(RuntimeSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void Runtime::frame(float realDuration) {
    gCurrent = this;
    inFrame_ = true;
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
    }
    // 2. first frames
    runFirstFrames();
    // 3. physics
    inPhysicsStep_ = true;
    for (int i = 0; i < step.physicsSteps; ++i) {
        walkHook(HookPhysicsStep);
        for (RuntimeSystem* s : systems_) s->physicsStep(FrameTimer::kFixedStep);
    }
    inPhysicsStep_ = false;
    // 4. per-frame calls
    walkHook(HookFrame);
    // 5. routines and timers
    runRoutines();
    runTimers();
    // 6-8. navigation, animators, tweens
    for (RuntimeSystem* s : systems_) s->navigation(deltaTime_);
    for (RuntimeSystem* s : systems_) s->animation(deltaTime_);
    for (RuntimeSystem* s : systems_) s->tweens(deltaTime_);
    // 9. end of frame
    flushDestroyed();
    for (RuntimeSystem* s : systems_) s->endOfFrame();
    input_.pointerEvents.clear();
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

// --- routine frame pool -------------------------------------------------------------------

namespace detail {
namespace {
constexpr size_t kClassSize = 64;
constexpr size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct FreeNode {
    FreeNode* next;
};
FreeNode* gFree[kClasses] = {};
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
    size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls < kClasses && gFree[cls]) {
        FreeNode* n = gFree[cls];
        gFree[cls] = n->next;
        return n;
    }
    if (cls < kClasses) return ::operator new(cls * kClassSize);
    return ::operator new(size);
}

void RoutinePromise::operator delete(void* p, std::size_t size) {
    size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls < kClasses) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = gFree[cls];
        gFree[cls] = n;
        return;
    }
    ::operator delete(p);
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoro h) noexcept {
    RoutinePromise& p = h.promise();
    p.wait = WaitKind::Done;
    if (p.parent) {
        RoutineCoro parent = p.parent;
        if (p.error) {
            // A failure ends the whole routine: hand it to the outermost one and resume none of
            // the awaiting ones (the scheduler reports it and frees the frames).
            RoutineCoro top = parent;
            while (top.promise().parent) top = top.promise().parent;
            if (!top.promise().error) top.promise().error = p.error;
            return std::noop_coroutine();
        }
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        return parent;
    }
    return std::noop_coroutine();
}
}  // namespace detail

}  // namespace sf
