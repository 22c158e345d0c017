#pragma once
// The runtime's tween facility: one per runtime, advancing every live tween in the frame's
// tween step (step 8) by the frame's scaled duration.
//
// Tween records live in one process-wide pool of fixed pages; a record is reused after it
// has finished and the next step has swept it, so starting and completing tweens costs no
// heap allocation once the pool and the per-system lists have grown to the game's peak.
// A playing move, jump, Euler turn or scale without an update callback is stepped from a
// compact copy in the system's own list (see detail::ActiveTween), so that the bulk of a
// frame's tweens cost a pass over plain data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/tween/Tween.h"

namespace sf {

namespace detail {
struct TweenRecord;
struct ActiveTween;
enum class TweenKind : uint8_t;
}  // namespace detail

class TweenSystem final : public RuntimeSystem {
public:
    // Adds itself to rt. It does not remove itself when destroyed (a game session destroys
    // its runtime first): destroy it after its runtime's last frame, or call
    // rt.removeSystem first if the runtime runs on.
    explicit TweenSystem(Runtime& rt);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The runtime's tween system, or nullptr if the session has none.
    static TweenSystem* of(Runtime& rt);

    FrameProfiler::Section profileSection() const override { return FrameProfiler::Tweens; }

    void tweens(float dt) override;
    void objectDestroyed(SceneObject& obj) override;

    Runtime& runtime() const { return *runtime_; }
    // Tweens and sequences playing or waiting for their delay (children not counted).
    size_t liveCount() const { return liveCount_; }
    // Kills the tweens owned by `owner` (children in sequences included); the number killed.
    int killTweensOf(const Object& owner, bool complete = false);
    void killAll();

    // --- internals used by the tween factories ---------------------------------------------
    // A new record owned by `owner` (nullptr: none), ready to be filled in.
    uint32_t createRecord(detail::TweenKind kind, const Object* owner, float duration);
    static detail::TweenRecord& record(uint32_t slot);
    static Tween handle(uint32_t slot);
    // Used by Tween / Sequence.
    void kill(uint32_t slot, bool complete);
    void addToSequence(uint32_t sequence, uint32_t child, bool join);
    double layout(uint32_t slot);
    // Hands a fast-stepped tween's state back to its record; called before anything reads
    // or changes the record from outside the frame's step.
    void settle(uint32_t slot);

private:
    void seek(uint32_t slot, double elapsed);
    bool seekChildren(uint32_t sequence, double time);
    void resetChildren(uint32_t sequence);
    void begin(uint32_t slot);
    void finish(uint32_t slot);
    void markDead(uint32_t slot);
    void freeRecord(uint32_t slot);
    void link(uint32_t slot);
    void unlink(uint32_t slot);
    void sweep();
    void promote(size_t entry);
    void demote(detail::ActiveTween& e);

    Runtime* runtime_;
    std::vector<detail::ActiveTween> active_;  // top-level records in start order; dead ones until swept
    // Owner's slot number (its handle index without the slot table's number in the top bits,
    // which would make this list tens of megabytes) -> first record owned (0: none).
    static uint32_t ownerSlot(uint32_t handleIndex) { return handleIndex & detail::kHandleSlotMask; }
    std::vector<uint32_t> byOwner_;
    size_t liveCount_ = 0;
    size_t staleEntries_ = 0;         // entries of active_ that a sweep will drop
    std::vector<std::pair<uint32_t, uint32_t>> scratch_;  // slot, serial
};

// The same through the owner's runtime; 0 when it has no tween system.
int killTweensOf(const Object& owner, bool complete = false);

// For GameSession's registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeTweenSystem(Runtime& rt);
// Registers the content types of the tween facility (the TweenSettings record).
void registerTweenTypes();

}  // namespace sf
