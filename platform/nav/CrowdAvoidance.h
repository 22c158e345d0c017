#pragma once
// Obstacle avoidance by adaptive velocity sampling, for the crowd's step: the safest velocity
// near the desired one against the circles (other agents) and wall segments around an agent.
//
// It gives, bit for bit, the velocity Detour's dtObstacleAvoidanceQuery::sampleVelocityAdaptive
// gives for the same obstacles and parameters (without debug data): the same candidates and
// penalties, in the same floating-point operations. It spends less on them: the pattern's
// rotations are worked out once, what a circle or segment contributes the same way to every
// candidate once per call, segments that no candidate can reach within a step of its speed are
// left out, and four candidates are scored at a time. A candidate's penalty is the same
// whichever candidates it is scored with; Detour's early outs (a candidate that cannot beat
// the best so far) are applied afterwards, in candidate order, and pick the same one.
// Game thread only; no allocation.
namespace sf::nav {

// Adaptive velocity sampling; the defaults are the crowd's settings, of medium quality: good
// enough for aisles, and cheap for a few hundred agents.
struct AvoidanceParams {
    float velBias = 0.5f;        // share of the desired velocity the first pattern is centred on
    float weightDesVel = 2.f;    // penalty weights: straying from the desired velocity,
    float weightCurVel = 0.75f;  // from the current one,
    float weightSide = 0.75f;    // passing a circle on the side it is not heading for,
    float weightToi = 2.5f;      // and nearness of the first impact
    float horizTime = 2.5f;      // seconds ahead an impact is looked for
    int divs = 5;                // candidates on a ring: odd, 1..31
    int rings = 2;               // 1..4
    int depth = 2;               // passes, each about the last one's best at half the radius
};

class VelocitySampler {
public:
    static constexpr int kMaxCircles = 16;
    static constexpr int kMaxSegments = 16;

    explicit VelocitySampler(const AvoidanceParams& params);

    void reset() { ncircles_ = nsegments_ = 0; }
    // Ignored once kMaxCircles / kMaxSegments are held.
    void addCircle(const float* pos, float rad, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);
    int circleCount() const { return ncircles_; }
    int segmentCount() const { return nsegments_; }

    // The chosen velocity (y 0) of an agent at pos with radius rad and top speed vmax, moving at
    // vel and wanting dvel (float[3] each).
    void sample(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel);

private:
    struct Circle {
        float p[3], vel[3], dvel[3], rad;
    };
    struct Segment {
        float p[3], q[3];
    };
    AvoidanceParams params_;
    int divs_, rings_;
    float cosDiv_, sinDiv_;    // rotation by one step round a ring
    float cosHalf_, sinHalf_;  // and by half a step, between one ring and the next
    Circle circles_[kMaxCircles];
    Segment segments_[kMaxSegments];
    int ncircles_ = 0, nsegments_ = 0;
};

}  // namespace sf::nav
