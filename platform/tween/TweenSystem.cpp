#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/scene/Assert.h"
#include "platform/tween/detail/TweenRecord.h"

namespace sf {

using detail::ActiveTween;
using detail::Placement;
using detail::TweenKind;
using detail::TweenPool;
using detail::TweenRecord;

namespace {

// Frame durations are floats summed in double; 30 frames of 1/60 s must count as 0.5 s.
// The same allowance as the runtime's timers.
constexpr double kTimeEpsilon = 1e-5;
// Elapsed time that is past the end of any finite tween (kill with complete).
constexpr double kForever = 1e18;

TweenRecord& rec(uint32_t slot) { return TweenPool::get()[slot]; }

bool stillAlive(uint32_t slot, uint32_t serial) {
    const TweenRecord& r = rec(slot);
    return r.serial == serial && !r.dead;
}

bool ownerAlive(const TweenRecord& r) { return r.owner.empty() || r.owner.get() != nullptr; }

// Transform tweens are owned by the object they move.
SceneObject& targetOf(const TweenRecord& r) { return *static_cast<SceneObject*>(r.owner.get()); }

bool isRotation(TweenKind k) { return k == TweenKind::Rotate || k == TweenKind::LocalRotate; }
bool isJump(TweenKind k) { return k == TweenKind::Jump || k == TweenKind::LocalJump; }

// Seconds of all loops, the delay not included.
double playLength(const TweenRecord& r) {
    return r.loops < 0 ? HUGE_VAL : r.duration * double(r.loops);
}

Quat toQuat(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// Shortest-arc slerp that also extrapolates (Back and Elastic overshoot past 1).
Quat slerpUnclamped(Quat a, Quat b, float t) {
    float c = dot(a, b);
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    float wa, wb;
    if (c > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float th = std::acos(std::min(c, 1.f));
        float s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

// q turned k times.
Quat quatPow(Quat q, float k) {
    q = q.normalized();
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    float half = std::acos(std::min(q.w, 1.f));
    float s = std::sin(half);
    if (s < 1e-6f) return Quat::identity();
    return Quat::angleAxis(2.f * half * k * kRadToDeg, Vec3{q.x / s, q.y / s, q.z / s});
}

void writeTransform(TweenKind kind, SceneObject& o, const float* v) {
    switch (kind) {
        case TweenKind::Move:
        case TweenKind::Jump: o.setPosition({v[0], v[1], v[2]}); break;
        case TweenKind::LocalMove:
        case TweenKind::LocalJump: o.setLocalPosition({v[0], v[1], v[2]}); break;
        case TweenKind::Rotate: o.setRotation(toQuat(v)); break;
        case TweenKind::LocalRotate: o.setLocalRotation(toQuat(v)); break;
        case TweenKind::RotateEuler: o.setEulerAngles({v[0], v[1], v[2]}); break;
        case TweenKind::LocalRotateEuler: o.setLocalEulerAngles({v[0], v[1], v[2]}); break;
        case TweenKind::Scale: o.setLocalScale({v[0], v[1], v[2]}); break;
        case TweenKind::Value:
        case TweenKind::Sequence:
        case TweenKind::Interval:
        case TweenKind::Callback: break;
    }
}

void write(TweenRecord& r, const float* v) {
    switch (r.kind) {
        case TweenKind::Value: r.set(v); break;
        case TweenKind::Sequence:
        case TweenKind::Interval:
        case TweenKind::Callback: break;
        default: writeTransform(r.kind, targetOf(r), v);
    }
}

void read(TweenRecord& r, float* out) {
    auto put = [out](Vec3 p) { out[0] = p.x, out[1] = p.y, out[2] = p.z; };
    auto putQ = [out](Quat q) { out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w; };
    switch (r.kind) {
        case TweenKind::Move:
        case TweenKind::Jump: put(targetOf(r).position()); break;
        case TweenKind::LocalMove:
        case TweenKind::LocalJump: put(targetOf(r).localPosition()); break;
        case TweenKind::Rotate: putQ(targetOf(r).rotation()); break;
        case TweenKind::LocalRotate: putQ(targetOf(r).localRotation()); break;
        case TweenKind::RotateEuler: put(targetOf(r).eulerAngles()); break;
        case TweenKind::LocalRotateEuler: put(targetOf(r).localEulerAngles()); break;
        case TweenKind::Scale: put(targetOf(r).localScale()); break;
        case TweenKind::Value: r.get(out); break;
        case TweenKind::Sequence:
        case TweenKind::Interval:
        case TweenKind::Callback: break;
    }
}

// The default curve inline; the others through the table of curves.
inline float easeAt(Ease ease, float t) {
    if (ease == Ease::OutQuad) {
        const float u = 1.f - clamp01(t);
        return 1.f - u * u;
    }
    return easeValue(ease, t);
}

// Where a play stands: the linear fraction of the current loop, its eased fraction and the
// loops of Incremental offset.
struct Phase {
    float lin, eased, loop;
};

// At t seconds into the play (before its end).
inline Phase phaseAt(double t, double invDuration, int32_t loops, LoopType loopType, Ease ease) {
    double q = t * invDuration;
    double k = 0, p = q;
    if (loops != 1) {
        k = std::floor(q);
        p = q - k;
        if (loops > 0 && k >= double(loops)) {
            k = double(loops - 1);
            p = 1;
        }
    }
    p = std::clamp(p, 0.0, 1.0);
    bool back = loopType == LoopType::Yoyo && (int64_t(k) & 1);
    float lin = float(back ? 1 - p : p);
    return {lin, easeAt(ease, lin), loopType == LoopType::Incremental ? float(k) : 0.f};
}

inline float lerpAt(float from, float to, const Phase& ph) {
    const float d = to - from;
    return from + d * ph.eased + d * ph.loop;
}

// The height a jump adds to y.
inline float hopAt(float power, int32_t jumps, const Phase& ph) {
    float hop = ph.lin * float(jumps);
    float f = hop - std::floor(hop);
    if (ph.lin >= 1.f) f = 0;
    return power * 4.f * f * (1.f - f);
}

// n floats from `from` towards `to`; a jump adds its hops to y.
inline void sampleLinear(int n, const float* from, const float* to, bool jump, float power, int32_t jumps,
                         const Phase& ph, float* out) {
    for (int i = 0; i < n; ++i) out[i] = lerpAt(from[i], to[i], ph);
    if (jump && jumps > 0) out[1] += hopAt(power, jumps, ph);
}

void sample(const TweenRecord& r, const Phase& ph, float* out) {
    if (isRotation(r.kind)) {
        Quat a = toQuat(r.from), b = toQuat(r.to);
        Quat q = slerpUnclamped(a, b, ph.eased);
        if (ph.loop > 0) q = quatPow(b * a.inverse(), ph.loop) * q;
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    sampleLinear(r.components, r.from, r.to, isJump(r.kind), r.extra[0], r.jumps, ph, out);
}

// The value at t seconds into the play (before its end).
void applyAt(TweenRecord& r, double t) {
    float v[4];
    sample(r, phaseAt(t, r.invDuration, r.loops, r.loopType, r.ease), v);
    write(r, v);
}

// Kinds that the frame's step may advance from their ActiveTween entry: three floats written
// through one transform setter.
bool isPlain(TweenKind k) {
    switch (k) {
        case TweenKind::Move:
        case TweenKind::LocalMove:
        case TweenKind::Jump:
        case TweenKind::LocalJump:
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler:
        case TweenKind::Scale: return true;
        default: return false;
    }
}

// One step of a fast entry in the middle of its play. False (and nothing changed) when the
// step needs the record: the play ends in it, or the owner is gone.
inline bool stepFast(detail::ActiveTween& e, double dt) {
    const double elapsed = e.elapsed + dt;
    const double t = std::max(0.0, elapsed - double(e.delay));
    if (e.loops >= 0 && t + kTimeEpsilon >= e.playLength) return false;
    if (!detail::resolveHandle(e.owner.index(), e.owner.generation())) return false;
    e.elapsed = elapsed;
    // The same arithmetic as sampleLinear, kept in registers.
    const Phase ph = phaseAt(t, e.invDuration, e.loops, e.loopType, e.ease);
    Vec3 v{lerpAt(e.from[0], e.to[0], ph), lerpAt(e.from[1], e.to[1], ph), lerpAt(e.from[2], e.to[2], ph)};
    switch (e.kind) {
        case TweenKind::Move: e.target->setPosition(v); break;
        case TweenKind::LocalMove: e.target->setLocalPosition(v); break;
        case TweenKind::Jump:
            if (e.jumps > 0) v.y += hopAt(e.power, e.jumps, ph);
            e.target->setPosition(v);
            break;
        case TweenKind::LocalJump:
            if (e.jumps > 0) v.y += hopAt(e.power, e.jumps, ph);
            e.target->setLocalPosition(v);
            break;
        case TweenKind::Scale: e.target->setLocalScale(v); break;
        case TweenKind::RotateEuler: e.target->setEulerAngles(v); break;
        case TweenKind::LocalRotateEuler: e.target->setLocalEulerAngles(v); break;
        default: break;
    }
    return true;
}

// The end of the last loop, assigned as a value rather than computed from the curve.
void applyEnd(TweenRecord& r) {
    int last = r.loops > 0 ? r.loops - 1 : 0;
    if (r.loopType == LoopType::Incremental && last > 0) {
        float v[4];
        sample(r, Phase{1, 1, float(last)}, v);
        write(r, v);
        return;
    }
    bool back = r.loopType == LoopType::Yoyo && (last & 1);
    if (back) {
        write(r, r.from);
    } else if (isRotation(r.kind) && !r.relative) {
        // Through the same setter as the Euler angles the caller named.
        if (r.kind == TweenKind::Rotate) targetOf(r).setEulerAngles({r.extra[0], r.extra[1], r.extra[2]});
        else targetOf(r).setLocalEulerAngles({r.extra[0], r.extra[1], r.extra[2]});
    } else {
        write(r, r.to);
    }
}

}  // namespace

// --- pool -----------------------------------------------------------------------------------

namespace detail {

uint32_t TweenPool::allocate() {
    uint32_t slot;
    if (freeHead_ != 0) {
        slot = freeHead_;
        freeHead_ = (*this)[slot].nextFree;
    } else {
        if (count_ >= capacity()) pages_.push_back(std::make_unique<TweenRecord[]>(size_t(1) << kPageBits));
        slot = count_++;
    }
    TweenRecord& r = (*this)[slot];
    // Rebuilt in place: the callbacks were emptied on release, and a temporary record to
    // assign from would cost a copy of the whole thing.
    r.~TweenRecord();
    ::new (&r) TweenRecord;  // default-initialised: the callback buffers stay untouched
    r.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;
    return slot;
}

void TweenPool::release(uint32_t slot) {
    TweenRecord& r = (*this)[slot];
    r.onUpdate.reset();
    r.onComplete.reset();
    r.get.reset();
    r.set.reset();
    r.owner.reset();
    r.serial = 0;
    r.nextFree = freeHead_;
    freeHead_ = slot;
}

TweenSystem* tweenSystemFor(Runtime& rt) {
    TweenSystem* s = TweenSystem::of(rt);
    if (!s) {
        static bool warned = false;
        if (!warned) std::fprintf(stderr, "tween: the runtime has no tween system; tweens are ignored\n");
        warned = true;
    }
    return s;
}

Runtime* runtimeOf(const Object& owner) {
    if (auto* o = dynamic_cast<const SceneObject*>(&owner)) return &o->runtime();
    if (auto* c = dynamic_cast<const Component*>(&owner)) return &c->runtime();
    return nullptr;
}

}  // namespace detail

// --- system ---------------------------------------------------------------------------------

TweenSystem::TweenSystem(Runtime& rt) : runtime_(&rt) {
    active_.reserve(256);
    rt.addSystem(this);
}

TweenSystem::~TweenSystem() {
    for (const ActiveTween& e : active_) {
        if (e.state == ActiveTween::Drop) continue;
        TweenRecord& r = rec(e.slot);
        if (r.serial != 0 && r.parent == 0 && r.system == this) freeRecord(e.slot);
    }
}

TweenSystem* TweenSystem::of(Runtime& rt) { return rt.system<TweenSystem>(); }

TweenRecord& TweenSystem::record(uint32_t slot) { return rec(slot); }

Tween TweenSystem::handle(uint32_t slot) { return Tween::fromId((uint64_t(rec(slot).serial) << 32) | slot); }

uint32_t TweenSystem::createRecord(TweenKind kind, const Object* owner, float duration) {
    uint32_t s = TweenPool::get().allocate();
    TweenRecord& r = rec(s);
    r.kind = kind;
    r.system = this;
    if (owner) r.owner = Ref<Object>(owner);
    r.setDuration(duration);
    r.madeInFrame = runtime_->inFrame() ? runtime_->frameCount() : 0;
    link(s);
    r.activeIndex = uint32_t(active_.size());
    active_.emplace_back().slot = s;
    ++liveCount_;
    return s;
}

void TweenSystem::link(uint32_t s) {
    TweenRecord& r = rec(s);
    if (r.owner.empty()) return;
    const uint32_t i = ownerSlot(r.owner.index());
    // Room for every slot the owner's handle table has room for: the list grows only when the
    // table does, not when an object of a slot never tweened before starts its first tween.
    if (i >= byOwner_.size()) {
        const detail::HandleTable& table = detail::gHandleSpaces[r.owner.index() >> detail::kHandleSlotBits];
        byOwner_.resize(std::max<size_t>({size_t(i) + 1, table.capacity, byOwner_.size() * 2}), 0);
    }
    r.prevOwned = 0;
    r.nextOwned = byOwner_[i];
    if (r.nextOwned) rec(r.nextOwned).prevOwned = s;
    byOwner_[i] = s;
}

void TweenSystem::unlink(uint32_t s) {
    TweenRecord& r = rec(s);
    if (r.owner.empty()) return;
    const uint32_t i = ownerSlot(r.owner.index());
    if (r.prevOwned) rec(r.prevOwned).nextOwned = r.nextOwned;
    else if (i < byOwner_.size() && byOwner_[i] == s) byOwner_[i] = r.nextOwned;
    if (r.nextOwned) rec(r.nextOwned).prevOwned = r.prevOwned;
    r.prevOwned = r.nextOwned = 0;
}

void TweenSystem::markDead(uint32_t s) {
    TweenRecord& r = rec(s);
    if (r.dead) return;
    r.dead = true;
    unlink(s);
    if (r.parent == 0) {
        --liveCount_;
        ++staleEntries_;
        active_[r.activeIndex].state = ActiveTween::Free;
        r.fast = false;
    }
    for (uint32_t c = r.firstChild; c; c = rec(c).nextSibling) markDead(c);
}

void TweenSystem::freeRecord(uint32_t s) {
    TweenRecord& r = rec(s);
    for (uint32_t c = r.firstChild; c;) {
        uint32_t next = rec(c).nextSibling;
        freeRecord(c);
        c = next;
    }
    if (!r.dead) unlink(s);
    TweenPool::get().release(s);
}

// Records are freed only here, between steps, so none disappears under a running callback.
void TweenSystem::sweep() {
    if (staleEntries_ == 0) return;
    size_t w = 0;
    for (size_t k = 0; k < active_.size(); ++k) {
        const ActiveTween& e = active_[k];
        if (e.state == ActiveTween::Drop) continue;  // its record lives on in a sequence
        if (e.state == ActiveTween::Free) {
            freeRecord(e.slot);
            continue;
        }
        if (w != k) {
            active_[w] = e;
            rec(e.slot).activeIndex = uint32_t(w);
        }
        ++w;
    }
    active_.resize(w);
    staleEntries_ = 0;
}

void TweenSystem::settle(uint32_t s) {
    TweenRecord& r = rec(s);
    if (r.fast) demote(active_[r.activeIndex]);
}

void TweenSystem::demote(ActiveTween& e) {
    TweenRecord& r = rec(e.slot);
    r.elapsed = e.elapsed;
    r.fast = false;
    e.state = ActiveTween::Slow;
}

// A playing plain transform tween without an update callback steps from its entry from now on.
void TweenSystem::promote(size_t k) {
    ActiveTween& e = active_[k];
    TweenRecord& r = rec(e.slot);
    if (e.state != ActiveTween::Slow || r.dead || r.finished || !r.started || r.parent != 0 || r.onUpdate ||
        !isPlain(r.kind) || r.duration <= 0 || r.components != 3)
        return;
    e.state = ActiveTween::Fast;
    r.fast = true;
    e.kind = r.kind;
    e.ease = r.ease;
    e.loopType = r.loopType;
    e.loops = r.loops;
    e.jumps = r.jumps;
    e.owner = r.owner;
    e.target = &targetOf(r);
    e.elapsed = r.elapsed;
    e.invDuration = r.invDuration;
    e.playLength = playLength(r);
    e.delay = r.delay;
    e.power = r.extra[0];
    for (int i = 0; i < 3; ++i) e.from[i] = r.from[i], e.to[i] = r.to[i];
}

void TweenSystem::tweens(float dt) {
    sweep();
    // A tween takes its first step in the frame after the one that made it, wherever in that
    // frame it was made (a hook, a routine, an animation event or another tween's callback), so
    // it ends `duration` after the frame it started in and a chain of them keeps its pace.
    // Tweens started by callbacks in this step are appended past n (so entries are reached by
    // index: a callback may grow the list).
    const size_t n = active_.size();
    const uint64_t frame = runtime_->inFrame() ? runtime_->frameCount() : 0;
    const double step = double(dt);
    for (size_t k = 0; k < n; ++k) {
        ActiveTween& e = active_[k];
        // The objects moved lie all over the heap: fetch a few entries ahead.
        if (k + 8 < n) __builtin_prefetch(reinterpret_cast<const char*>(active_[k + 8].target) + 64, 1);
        if (e.state == ActiveTween::Fast) {
            if (stepFast(e, step)) continue;
            demote(e);  // its last step, or its owner is gone: the record takes it from here
        } else if (e.state != ActiveTween::Slow) {
            continue;
        }
        const uint32_t s = e.slot;
        TweenRecord& r = rec(s);
        if (r.dead || r.parent != 0 || r.serial == 0 || (frame && r.madeInFrame == frame)) continue;
        seek(s, r.elapsed + step);
        promote(k);
    }
    sweep();
}

void TweenSystem::objectDestroyed(SceneObject& obj) {
    // A slot's chain may hold owners of other slot tables under the same slot number; only
    // this owner's go. Killing unlinks (children too), so the walk starts again after each.
    auto killOwned = [this](uint32_t index) {
        const uint32_t i = ownerSlot(index);
        if (i >= byOwner_.size()) return;
        for (bool again = true; again;) {
            again = false;
            for (uint32_t s = byOwner_[i]; s; s = rec(s).nextOwned) {
                if (rec(s).owner.index() != index) continue;
                if (rec(s).dead) unlink(s);  // cannot happen (killing unlinks); never spin on it
                else markDead(s);
                again = true;
                break;
            }
        }
    };
    killOwned(obj.handleIndex());
    for (Component* c : obj.components()) killOwned(c->handleIndex());
}

int TweenSystem::killTweensOf(const Object& owner, bool complete) {
    const uint32_t i = ownerSlot(owner.handleIndex());
    if (i >= byOwner_.size()) return 0;
    // Completing calls back into game code, which may start tweens on the same owner: take
    // the list as it stands first.
    scratch_.clear();
    Ref<Object> ref(&owner);
    for (uint32_t s = byOwner_[i]; s; s = rec(s).nextOwned)
        if (rec(s).owner == ref) scratch_.push_back({s, rec(s).serial});
    int killed = 0;
    for (auto [s, serial] : scratch_) {
        if (!stillAlive(s, serial)) continue;
        kill(s, complete);
        ++killed;
    }
    return killed;
}

void TweenSystem::killAll() {
    for (size_t k = 0; k < active_.size(); ++k) {
        const ActiveTween& e = active_[k];
        if (e.state == ActiveTween::Slow || e.state == ActiveTween::Fast) markDead(e.slot);
    }
}

void TweenSystem::kill(uint32_t s, bool complete) {
    TweenRecord& r = rec(s);
    if (r.serial == 0 || r.dead || r.completing) return;
    settle(s);
    if (complete && !r.finished && ownerAlive(r)) {
        const uint32_t serial = r.serial;
        if (r.loops < 0) r.loops = r.kind == TweenKind::Sequence ? r.loopIndex + 1 : 1;
        if (!r.busy) {
            seek(s, kForever);
        } else {
            // Called from inside this tween's own step (its update, its setter, or a child's
            // callback): finish here without stepping it again. A further kill from the
            // setter or the children's callbacks below is ignored.
            r.finished = true;
            r.completing = true;
            bool ok = true;
            if (r.kind == TweenKind::Sequence) ok = seekChildren(s, r.duration);
            else if (r.kind != TweenKind::Interval && r.kind != TweenKind::Callback && r.started) applyEnd(r);
            r.completing = false;
            if (ok && stillAlive(s, serial)) {
                if (r.parent == 0) markDead(s);
                if (r.onComplete) r.onComplete();
            }
        }
        if (!stillAlive(s, serial)) return;
    }
    markDead(s);
}

// --- advancing ------------------------------------------------------------------------------

void TweenSystem::begin(uint32_t s) {
    TweenRecord& r = rec(s);
    r.started = true;
    switch (r.kind) {
        case TweenKind::Sequence:
            if (r.parent == 0) layout(s);  // a nested one was laid out with its parent
            return;
        case TweenKind::Interval:
        case TweenKind::Callback: return;
        case TweenKind::Rotate:
        case TweenKind::LocalRotate:
            read(r, r.from);
            if (r.relative) {
                Quat q = toQuat(r.from) * Quat::euler({r.extra[0], r.extra[1], r.extra[2]});
                r.to[0] = q.x, r.to[1] = q.y, r.to[2] = q.z, r.to[3] = q.w;
            }
            return;
        default:
            read(r, r.from);
            if (r.relative)
                for (int i = 0; i < r.components; ++i) r.to[i] += r.from[i];
            return;
    }
}

double TweenSystem::layout(uint32_t s) {
    TweenRecord& r = rec(s);
    if (r.kind != TweenKind::Sequence) return r.duration;
    double end = 0, lastStart = 0;
    for (uint32_t c = r.firstChild; c; c = rec(c).nextSibling) {
        TweenRecord& cr = rec(c);
        if (cr.loops < 0) cr.loops = 1;
        double span = double(cr.delay) + layout(c) * double(cr.loops);
        double start = cr.placement == Placement::Join ? lastStart : end;
        if (cr.placement == Placement::Append) lastStart = start;
        cr.startInParent = start;
        end = std::max(end, start + span);
    }
    r.setDuration(end);
    return end;
}

void TweenSystem::seek(uint32_t s, double elapsed) {
    TweenRecord& r = rec(s);
    if (r.dead || r.finished || r.busy) return;
    // Records are never freed during a step, so the flag can be cleared after any callback.
    struct Busy {
        TweenRecord& r;
        explicit Busy(TweenRecord& rr) : r(rr) { r.busy = true; }
        ~Busy() { r.busy = false; }
    } busy(r);
    if (!ownerAlive(r)) {
        markDead(s);
        return;
    }
    r.elapsed = elapsed;
    if (elapsed + kTimeEpsilon < double(r.delay)) return;
    const uint32_t serial = r.serial;
    if (!r.started) {
        begin(s);  // a value tween's getter is game code
        if (!stillAlive(s, serial)) return;
    }
    double t = std::max(0.0, elapsed - double(r.delay));
    // A zero-length tween completes at once, endless or not.
    bool done = r.duration <= 0 || (r.loops >= 0 && t + kTimeEpsilon >= playLength(r));
    switch (r.kind) {
        case TweenKind::Sequence: {
            double d = r.duration;
            bool ok = true;
            if (done) {
                // A step over several loops still plays each child's end once more.
                if (r.loops > r.loopIndex + 1) {
                    ok = seekChildren(s, d);
                    if (ok) {
                        resetChildren(s);
                        r.loopIndex = r.loops - 1;
                    }
                }
                ok = ok && seekChildren(s, d);
            } else {
                double k = std::floor(t / d);
                if (k > double(r.loopIndex)) {
                    ok = seekChildren(s, d);
                    if (ok) {
                        resetChildren(s);
                        r.loopIndex = int32_t(std::min(k, 2.0e9));
                    }
                }
                ok = ok && seekChildren(s, t - k * d);
            }
            if (!ok) return;
            break;
        }
        case TweenKind::Interval:
        case TweenKind::Callback: break;
        default:
            if (done) applyEnd(r);
            else applyAt(r, t);
    }
    if (!stillAlive(s, serial)) return;
    if (r.onUpdate && r.kind != TweenKind::Callback) {
        r.onUpdate();
        if (!stillAlive(s, serial)) return;
    }
    if (done) finish(s);
}

bool TweenSystem::seekChildren(uint32_t s, double time) {
    const uint32_t serial = rec(s).serial;
    for (uint32_t c = rec(s).firstChild; c;) {
        TweenRecord& cr = rec(c);
        uint32_t next = cr.nextSibling;
        if (!cr.dead && !cr.finished && time + kTimeEpsilon >= cr.startInParent) seek(c, time - cr.startInParent);
        if (!stillAlive(s, serial)) return false;
        c = next;
    }
    return true;
}

void TweenSystem::resetChildren(uint32_t s) {
    for (uint32_t c = rec(s).firstChild; c; c = rec(c).nextSibling) {
        TweenRecord& cr = rec(c);
        cr.finished = false;
        cr.elapsed = 0;
        cr.loopIndex = 0;
        if (cr.kind == TweenKind::Sequence) resetChildren(c);
    }
}

void TweenSystem::finish(uint32_t s) {
    TweenRecord& r = rec(s);
    r.finished = true;
    if (r.parent == 0) markDead(s);  // before the callback, so that it sees the tween as over
    if (r.onComplete) r.onComplete();
}

void TweenSystem::addToSequence(uint32_t seq, uint32_t child, bool join) {
    TweenRecord& q = rec(seq);
    TweenRecord& c = rec(child);
    SF_ASSERT(!q.started, "append to a sequence that has started playing");
    SF_ASSERT(c.system == this, "append of a tween from another runtime");
    SF_ASSERT(!c.started && c.elapsed == 0, "append of a tween that has already been advanced");
    SF_ASSERT(c.parent == 0, "append of a tween that is already in a sequence");
    for (uint32_t p = seq; p; p = rec(p).parent) SF_ASSERT(p != child, "append of a sequence into itself");
    c.parent = seq;
    c.placement = join ? Placement::Join : Placement::Append;
    if (q.lastChild) rec(q.lastChild).nextSibling = child;
    else q.firstChild = child;
    q.lastChild = child;
    active_[c.activeIndex].state = ActiveTween::Drop;
    --liveCount_;
    ++staleEntries_;
}

// --- free functions -------------------------------------------------------------------------

int killTweensOf(const Object& owner, bool complete) {
    Runtime* rt = detail::runtimeOf(owner);
    TweenSystem* sys = rt ? TweenSystem::of(*rt) : nullptr;
    return sys ? sys->killTweensOf(owner, complete) : 0;
}

std::unique_ptr<RuntimeSystem> makeTweenSystem(Runtime& rt) { return std::make_unique<TweenSystem>(rt); }

void registerTweenTypes() { typeOf<TweenSettings>(); }

}  // namespace sf
