/*
 * Emits and ages particles in a single vector. play only sets flags and resets the cycle; the work
 * happens in simulate, which moves the living particles, then emits new ones through emit, and
 * last calls finish once emission has ended and the vector is empty. Deactivating the object drops
 * everything without going through finish, so stopAction does not apply then.
 */
#include "platform/effects/ParticleEffect.h"

namespace sf {

namespace {
constexpr float kGravity = 9.81f;
// Absorbs rounding in the summed frame times, so a cycle does not run one frame too long.
constexpr float kTimeEpsilon = 1e-5f;
}  // namespace

// Does nothing while emitting. After stop it starts a new cycle even if old particles are still
// alive, and those are kept.
void ParticleEffect::play() {
    if (emitting_) return;
    size_t cap = size_t(std::max(0, maxParticles));
    // The one allocation of an effect: steady-state frames reuse this storage.
    if (particles_.capacity() < cap) particles_.reserve(cap);
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    emissionDebt_ = 0;
    // The burst is left to the next simulate call rather than emitted here.
    pendingBurst_ = true;
}

void ParticleEffect::stop() { emitting_ = false; }

// Leaves the flags and the reserved storage as they are, so an emitting effect carries on.
void ParticleEffect::clear() { particles_.clear(); }

Vec3 ParticleEffect::worldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World) return p.position;
    return object().position() + object().rotation() * p.position;
}

void ParticleEffect::onActivated() {
    if (playOnAwake) play();
}

void ParticleEffect::onDeactivated() {
    particles_.clear();
    playing_ = false;
    emitting_ = false;
    pendingBurst_ = false;
}

void ParticleEffect::onFrame() { simulate(runtime().deltaTime()); }

// Adds up to count particles. Those that do not fit under maxParticles are dropped, not owed to a
// later frame. Each particle draws its random numbers in a fixed order, so reordering the calls
// changes the result of a seeded run.
void ParticleEffect::emit(int count) {
    size_t cap = size_t(std::max(0, maxParticles));
    if (count <= 0 || particles_.size() >= cap) return;
    Random& rng = runtime().random();
    Vec3 origin = object().position();
    Quat rot = object().rotation();
    bool world = simulationSpace == SimulationSpace::World;
    // Equal steps in height on a unit sphere cover equal areas, so drawing cz evenly between this
    // cosine and 1 spreads directions evenly. An angle of 180 gives -1, the whole sphere.
    float cosMax = std::cos(std::clamp(coneAngle, 0.f, 180.f) * kDegToRad);
    float v = std::clamp(variation, 0.f, 1.f);
    for (int k = 0; k < count && particles_.size() < cap; ++k) {
        // Uniform over the cone's cap of the unit sphere, around +z.
        float cz = rng.range(cosMax, 1.f);
        float sz = std::sqrt(std::max(0.f, 1.f - cz * cz));
        float phi = rng.range(0.f, 2.f * kPi);
        Vec3 dir{sz * std::cos(phi), sz * std::sin(phi), cz};
        float r = rng.range(0.f, std::max(0.f, shapeRadius));
        float lifeScale = rng.range(1.f - v, 1.f + v);
        float speedScale = rng.range(1.f - v, 1.f + v);
        float sizeScale = rng.range(1.f - v, 1.f + v);

        Particle p;
        Vec3 localPos = dir * r;
        Vec3 localVel = dir * (startSpeed * speedScale);
        p.position = world ? origin + rot * localPos : localPos;
        p.velocity = world ? rot * localVel : localVel;
        // With a variation of 1 the scale can reach 0; the floor keeps the division by lifetime in
        // simulate valid.
        p.lifetime = std::max(1e-4f, startLifetime * lifeScale);
        p.startSize = startSize * sizeScale;
        p.size = p.startSize;
        p.color = startColor;
        p.startAlpha = startColor.a;
        particles_.push_back(p);
    }
}

void ParticleEffect::simulate(float dt) {
    if (!playing_) return;
    dt = std::max(0.f, dt);
    Vec3 g{0, -kGravity * gravity, 0};
    // Local particles store velocities in the object's axes, so world-down gravity is rotated into
    // them; otherwise a tilted emitter would pull its particles sideways.
    if (simulationSpace == SimulationSpace::Local) g = object().rotation().inverse() * g;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Order does not matter to drawing: fill the hole with the last one.
            p = particles_.back();
            particles_.pop_back();
            // i stays put, because the particle just moved into this slot has not been advanced
            // yet.
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float f = p.age / p.lifetime;
        p.size = p.startSize * lerpUnclamped(1.f, endSizeScale, f);
        if (fadeOut) p.color.a = p.startAlpha * (1.f - f);
        ++i;
    }
    // Emission follows the ageing loop, so new particles are first moved on the next call.
    if (emitting_) {
        if (pendingBurst_) {
            pendingBurst_ = false;
            emit(burstCount);
        }
        float cycle = std::max(0.f, duration);
        // A non-looping effect emits only for what is left of its cycle: with 0.01 s left and a dt
        // of 0.016, the span is 0.01.
        float span = looping ? dt : std::clamp(cycle - cycleTime_, 0.f, dt);
        // Carries fractions between frames. At 100 per second and a dt of 0.016 the debt is 1.6:
        // one is emitted and 0.6 kept, then 2.2 gives two.
        emissionDebt_ += std::max(0.f, emissionRate) * span;
        int due = int(emissionDebt_);
        emissionDebt_ -= float(due);
        emit(due);
        cycleTime_ += dt;
        if (looping) {
            // A zero cycle would never leave the loop below. The loop handles a dt spanning
            // several cycles, with one burst for each, and keeps the remainder.
            if (cycle > 0)
                while (cycleTime_ >= cycle) {
                    cycleTime_ -= cycle;
                    emit(burstCount);
                }
        } else if (cycleTime_ + kTimeEpsilon >= cycle) {
            emitting_ = false;
        }
    }
    if (!emitting_ && particles_.empty()) finish();
}

// The flags are cleared before the action, which may deactivate or destroy this effect's own
// object. It is the last step of simulate, so no member is used after it.
void ParticleEffect::finish() {
    playing_ = false;
    emitting_ = false;
    switch (stopAction) {
        case StopAction::None: break;
        case StopAction::Disable: object().setActive(false); break;
        case StopAction::Destroy: runtime().destroy(&object()); break;
    }
}

// The names given here are those that reflection, and so the state dump, shows.
void ParticleEffect::describe(TypeBuilder<ParticleEffect>& t) {
    t.field<&ParticleEffect::duration>("duration");
    t.field<&ParticleEffect::looping>("looping");
    t.field<&ParticleEffect::playOnAwake>("playOnAwake");
    t.field<&ParticleEffect::emissionRate>("emissionRate");
    t.field<&ParticleEffect::burstCount>("burstCount", range(0, 100000));
    t.field<&ParticleEffect::startLifetime>("startLifetime");
    t.field<&ParticleEffect::startSpeed>("startSpeed");
    t.field<&ParticleEffect::startSize>("startSize");
    t.field<&ParticleEffect::startColor>("startColor");
    t.field<&ParticleEffect::variation>("variation");
    t.field<&ParticleEffect::gravity>("gravity");
    t.field<&ParticleEffect::coneAngle>("coneAngle");
    t.field<&ParticleEffect::shapeRadius>("shapeRadius");
    t.field<&ParticleEffect::endSizeScale>("endSizeScale");
    t.field<&ParticleEffect::fadeOut>("fadeOut");
    t.field<&ParticleEffect::maxParticles>("maxParticles", range(0, 100000));
    t.field<&ParticleEffect::simulationSpace>("simulationSpace");
    t.field<&ParticleEffect::screenSpace>("screenSpace");
    t.field<&ParticleEffect::stopAction>("stopAction");
    t.operation<&ParticleEffect::Play>("Play");
    t.operation<&ParticleEffect::Stop>("Stop");
    t.operation<&ParticleEffect::Clear>("Clear");
}

void registerEffectsTypes() { typeOf<ParticleEffect>(); }

}  // namespace sf
