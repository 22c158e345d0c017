#include "platform/physics/CapsuleSweep.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletConvert.h"

namespace sf::physics::detail {

namespace {

// A box or capsule whose axis leans less than this (as a sine) counts as upright: over a
// two-metre capsule the segment then ends at most 0.02 mm off the vertical.
constexpr float kUpright = 1e-5f;

bool upright(const btVector3& axis) { return std::fabs(axis.x()) < kUpright && std::fabs(axis.z()) < kUpright; }

Vec3 column(const btMatrix3x3& basis, int i) { return toSf(basis.getColumn(i)); }

// The entering time of o + t d into the sphere, if it comes before tMax. A start inside
// (only by rounding: the caller handles overlaps) counts as touching at once when it heads in.
bool raySphere(Vec3 o, Vec3 d, Vec3 center, float r, float tMax, float& t) {
    Vec3 m = o - center;
    float b = dot(m, d);
    float c = dot(m, m) - r * r;
    if (c <= 0) {
        t = 0;
        return b < 0;
    }
    if (b >= 0) return false;
    float a = dot(d, d);
    float disc = b * b - a * c;
    if (disc < 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t <= tMax;
}

// The same for a capsule along coordinate axis k: the points whose other two coordinates
// are those of `onAxis` and whose k-th lies in [lo, hi], rounded by r.
bool rayAxisCapsule(Vec3 o, Vec3 d, Vec3 onAxis, int k, float lo, float hi, float r, float tMax, float& t) {
    int u = (k + 1) % 3, v = (k + 2) % 3;
    float mu = o[u] - onAxis[u], mv = o[v] - onAxis[v];
    float du = d[u], dv = d[v];
    float b = mu * du + mv * dv;
    float c = mu * mu + mv * mv - r * r;
    float along;  // the k-th coordinate where the line is first within r of the axis
    if (c > 0) {
        if (b >= 0) return false;
        float a = du * du + dv * dv;
        float disc = b * b - a * c;
        if (disc < 0) return false;
        float tc = (-b - std::sqrt(disc)) / a;
        along = o[k] + tc * d[k];
        if (along >= lo && along <= hi) {
            t = tc;
            return tc <= tMax;
        }
    } else {
        along = o[k];
        if (along >= lo && along <= hi) {
            t = 0;
            return b < 0;
        }
    }
    // The line meets the infinite cylinder beyond an end, so the capsule's first point is on
    // that end's sphere.
    Vec3 end = onAxis;
    end[k] = along > hi ? hi : lo;
    return raySphere(o, d, end, r, tMax, t);
}

// --- boxes, in the box's own frame, widened along y by the capsule's segment ----------------

struct LocalBox {
    Vec3 e;     // the core box grown by the capsule's half segment along y
    float rho;  // the box's rounding plus the capsule's radius
};

Vec3 toLocal(const SweepTarget& b, Vec3 w) { return {dot(w, b.axisX), dot(w, b.axisY), dot(w, b.axisZ)}; }
Vec3 toWorld(const SweepTarget& b, Vec3 l) { return b.axisX * l.x + b.axisY * l.y + b.axisZ * l.z; }

Vec3 clampBox(Vec3 p, Vec3 e) {
    return {std::clamp(p.x, -e.x, e.x), std::clamp(p.y, -e.y, e.y), std::clamp(p.z, -e.z, e.z)};
}

float boxGap(const LocalBox& box, Vec3 p, Vec3& push) {
    Vec3 q = clampBox(p, box.e);
    Vec3 diff = p - q;
    float d2 = diff.lengthSquared();
    if (d2 > 0) {
        float dist = std::sqrt(d2);
        push = diff / dist;
        return dist - box.rho;
    }
    // The centre is inside the core: out through the nearest face.
    int axis = 0;
    float least = box.e.x - std::fabs(p.x);
    for (int i = 1; i < 3; ++i) {
        float room = box.e[i] - std::fabs(p[i]);
        if (room < least) least = room, axis = i;
    }
    push = {};
    push[axis] = p[axis] < 0 ? -1.0f : 1.0f;
    return -least - box.rho;
}

bool sweepBox(const LocalBox& box, Vec3 o, Vec3 d, float tMax, float& t) {
    // The slab test against the box grown by the full rounding gives the first point that
    // could touch; where that point lies says which part of the rounded box it meets.
    float t0 = 0, t1 = tMax;
    for (int i = 0; i < 3; ++i) {
        float extent = box.e[i] + box.rho;
        if (std::fabs(d[i]) < 1e-20f) {
            if (o[i] < -extent || o[i] > extent) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float ta = (-extent - o[i]) * inv, tb = (extent - o[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    Vec3 p = o + d * t0;
    int outside[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i]) > box.e[i]) outside[count++] = i;
    if (count <= 1) {  // a face
        t = t0;
        return true;
    }
    Vec3 corner{p.x < 0 ? -box.e.x : box.e.x, p.y < 0 ? -box.e.y : box.e.y, p.z < 0 ? -box.e.z : box.e.z};
    if (count == 2) {  // an edge: the axis it runs along is the one not outside
        int k = 3 - outside[0] - outside[1];
        return rayAxisCapsule(o, d, corner, k, -box.e[k], box.e[k], box.rho, tMax, t);
    }
    // A corner: the first touch is on one of the three edges that meet there.
    bool hit = false;
    float best = tMax;
    for (int k = 0; k < 3; ++k) {
        float tk;
        if (rayAxisCapsule(o, d, corner, k, -box.e[k], box.e[k], box.rho, best, tk) && (!hit || tk < best)) {
            best = tk;
            hit = true;
        }
    }
    t = best;
    return hit;
}

LocalBox widen(const SweepTarget& target, UprightCapsule capsule) {
    return {{target.half.x, target.half.y + capsule.halfSegment, target.half.z}, target.radius + capsule.radius};
}

// --- spheres and upright capsules: one upright segment -------------------------------------

float segmentGap(const SweepTarget& target, float halfLength, float rho, Vec3 p, Vec3& push) {
    Vec3 q{target.center.x, std::clamp(p.y, target.center.y - halfLength, target.center.y + halfLength),
           target.center.z};
    Vec3 diff = p - q;
    float d2 = diff.lengthSquared();
    if (d2 > 0) {
        float dist = std::sqrt(d2);
        push = diff / dist;
        return dist - rho;
    }
    push = {1, 0, 0};  // dead on the axis: any side will do
    return -rho;
}

}  // namespace

SweepTarget describeTarget(const btCollisionObject& object) {
    SweepTarget target;
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& transform = object.getWorldTransform();
    const btMatrix3x3& basis = transform.getBasis();
    target.center = toSf(transform.getOrigin());
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            if (!upright(basis.getColumn(1))) break;
            const auto* box = static_cast<const btBoxShape*>(shape);
            target.kind = SweepTarget::Kind::Box;
            target.axisX = column(basis, 0);
            target.axisY = column(basis, 1);
            target.axisZ = column(basis, 2);
            target.half = toSf(box->getHalfExtentsWithoutMargin());
            target.radius = box->getMargin();
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            target.kind = SweepTarget::Kind::Segment;
            target.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            if (!upright(basis.getColumn(capsule->getUpAxis()))) break;
            target.kind = SweepTarget::Kind::Segment;
            target.halfSegment = capsule->getHalfHeight();
            target.radius = capsule->getRadius();
            break;
        }
        default: break;
    }
    return target;
}

float capsuleGap(const SweepTarget& target, UprightCapsule capsule, Vec3 center, Vec3& push) {
    if (target.kind == SweepTarget::Kind::Box) {
        float gap = boxGap(widen(target, capsule), toLocal(target, center - target.center), push);
        push = toWorld(target, push);
        return gap;
    }
    return segmentGap(target, target.halfSegment + capsule.halfSegment, target.radius + capsule.radius, center, push);
}

bool targetsTouch(const SweepTarget& a, const SweepTarget& b, bool& decided) {
    using Kind = SweepTarget::Kind;
    const SweepTarget* other = &a;
    const SweepTarget* segment = &b;
    if (b.kind != Kind::Segment) std::swap(other, segment);
    decided = segment->kind == Kind::Segment && other->kind != Kind::Other;
    if (!decided) return false;
    Vec3 push;
    return capsuleGap(*other, {segment->halfSegment, segment->radius}, segment->center, push) <= 0;
}

bool sweepCapsule(const SweepTarget& target, UprightCapsule capsule, Vec3 from, Vec3 motion, float maxFraction,
                  CapsuleHit& hit) {
    float t = 0;
    Vec3 push;
    if (target.kind == SweepTarget::Kind::Box) {
        LocalBox box = widen(target, capsule);
        Vec3 o = toLocal(target, from - target.center);
        Vec3 d = toLocal(target, motion);
        if (boxGap(box, o, push) >= 0 && !sweepBox(box, o, d, maxFraction, t)) return false;
        if (!(t < maxFraction)) return false;
        Vec3 p = o + d * t;
        Vec3 q = clampBox(p, box.e);
        boxGap(box, p, push);
        // Where the capsule's segment is nearest the core, moved out by the box's rounding.
        Vec3 core{q.x, std::clamp(q.y, -target.half.y, target.half.y), q.z};
        hit.fraction = t;
        hit.normal = toWorld(target, push);
        hit.point = target.center + toWorld(target, core + push * target.radius);
        return true;
    }
    float halfLength = target.halfSegment + capsule.halfSegment;
    float rho = target.radius + capsule.radius;
    if (segmentGap(target, halfLength, rho, from, push) >= 0 &&
        !rayAxisCapsule(from, motion, target.center, 1, target.center.y - halfLength, target.center.y + halfLength, rho,
                        maxFraction, t))
        return false;
    if (!(t < maxFraction)) return false;
    Vec3 p = from + motion * t;
    segmentGap(target, halfLength, rho, p, push);
    Vec3 core{target.center.x,
              std::clamp(p.y, target.center.y - target.halfSegment, target.center.y + target.halfSegment),
              target.center.z};
    hit.fraction = t;
    hit.normal = push;
    hit.point = core + push * target.radius;
    return true;
}

}  // namespace sf::physics::detail
