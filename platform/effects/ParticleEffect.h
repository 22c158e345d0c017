#pragma once
// A particle effect's model: emission and simulation, run in the frame (onFrame) with the
// frame's scaled duration and the run's seeded generator, so a run is repeatable. Drawing is
// someone else's job: it reads particles().
//
// Timing: an effect plays in cycles of `duration` seconds. Each cycle starts with
// `burstCount` particles and emits `emissionRate` per second; a looping effect repeats
// cycles, a non-looping one stops emitting after one. stop() stops emitting; the particles
// alive finish their lives. The effect has finished when it emits no more and its last
// particle has died; then `stopAction` applies (disable or destroy its object).
//
// Particles leave from the object's position along its forward axis, spread over a cone of
// `coneAngle` degrees (180: every direction), up to `shapeRadius` away from the centre.
//
// Spaces: with SimulationSpace::World positions and velocities are world units, and moving
// the emitter leaves launched particles behind; with Local they are relative to the object
// (its position and rotation; scale is ignored) and travel with it. With `screenSpace` the
// effect lives under an interface canvas and all lengths are canvas units (the object's
// position included); the interface draws it under a UIParticle (platform/ui).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Runtime.h"

namespace sf {

enum class SimulationSpace : int32_t { Local = 0, World = 1 };
enum class StopAction : int32_t { None = 0, Disable = 1, Destroy = 2 };

struct Particle {
    Vec3 position;       // in the effect's simulation space
    Vec3 velocity;       // units per second, same space
    float size = 1;      // diameter, units
    Color color;
    float age = 0;       // seconds since it was emitted
    float lifetime = 1;  // seconds it lives in total
    float startSize = 1;
    float startAlpha = 1;
};

class ParticleEffect : public Component {
public:
    float duration = 5;        // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;   // plays each time the object becomes active
    float emissionRate = 10;   // particles per second
    int32_t burstCount = 0;    // particles at the start of each cycle
    float startLifetime = 5;   // seconds
    float startSpeed = 5;      // units per second
    float startSize = 1;       // units
    Color startColor;
    float variation = 0;       // 0..1: lifetime, speed and size each scaled by 1 +- variation
    float gravity = 0;         // multiple of 9.81 units/s^2 pulling along world -y
    float coneAngle = 25;      // degrees around forward, 0..180
    float shapeRadius = 0;     // units
    float endSizeScale = 1;    // size at the end of a life / start size, linear over the life
    bool fadeOut = false;      // alpha falls linearly to 0 over the life
    int32_t maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool screenSpace = false;
    StopAction stopAction = StopAction::None;

    void play();
    void stop();
    void clear();
    // From play() until it has finished (emitting, or particles still alive).
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    std::span<const Particle> particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    // A particle's position in world space (canvas space with screenSpace).
    Vec3 worldPosition(const Particle& p) const;

    // Advances by dt seconds; onFrame calls it with the frame's duration.
    void simulate(float dt);

    void Play() { play(); }
    void Stop() { stop(); }
    void Clear() { clear(); }

    void onActivated();
    void onDeactivated();
    void onFrame();

    static void describe(TypeBuilder<ParticleEffect>& t);

private:
    void emit(int count);
    void finish();

    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float emissionDebt_ = 0;  // fraction of a particle owed by the emission rate
    bool playing_ = false;
    bool emitting_ = false;
    bool pendingBurst_ = false;
};

void registerEffectsTypes();

}  // namespace sf

template <>
struct sf::EnumNames<sf::SimulationSpace> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Local", 0}, {"World", 1}}; }
};
template <>
struct sf::EnumNames<sf::StopAction> {
    static std::vector<std::pair<std::string, int>> values() { return {{"None", 0}, {"Disable", 1}, {"Destroy", 2}}; }
};
