#include "autoplay/WayAround.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "autoplay/Reading.h"
#include "platform/nav/NavMesh.h"

namespace sf::autoplay {

namespace {
constexpr float kRings[] = {1.0f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f};
constexpr int kPerRing = 16;
constexpr int kPoints = int(std::size(kRings)) * kPerRing;
// A bound this far under the cheapest walk is still planned: it covers the rounding of sums of
// a few dozen distances of up to some tens of units (about 1e-4), with room to spare.
constexpr float kBoundSlack = 0.01f;

float segmentPointDistance(Vec3 a, Vec3 b, Vec3 p) {
    float abx = b.x - a.x, abz = b.z - a.z;
    float len2 = abx * abx + abz * abz;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * abx + (p.z - a.z) * abz) / len2, 0.f, 1.f) : 0.f;
    float dx = a.x + abx * t - p.x, dz = a.z + abz * t - p.z;
    return std::sqrt(dx * dx + dz * dz);
}

struct Point {
    Vec3 at;
    float bound = 0;  // no walk through it is shorter
    int order = 0;    // its place in ring order
};
}  // namespace

int customersInTheWay(const std::vector<Vec3>& corners, Vec3 from, const std::vector<Vec3>& customers) {
    int n = 0;
    for (Vec3 c : customers) {
        const float clearance = std::min(kCustomerClearance, floorDistance(from, c) - 0.05f);
        Vec3 a = from;
        for (Vec3 b : corners) {
            if (segmentPointDistance(a, b, c) < clearance) {
                ++n;
                break;
            }
            a = b;
        }
    }
    return n;
}

std::optional<Vec3> wayAround(const nav::NavMesh& mesh, Vec3 from, Vec3 to, const std::vector<Vec3>& customers) {
    // The points on the mesh, with their bounds. The second leg starts where the mesh is
    // nearest to the point within 2 units (where a path from it starts), and no nearer mesh
    // is closer than the one found in the small box here: within |on - w| of w, along the
    // floor too.
    std::array<Point, kPoints> points;
    int count = 0;
    int order = 0;
    for (float r : kRings) {
        for (int k = 0; k < kPerRing; ++k, ++order) {
            float a = float(k) * (2 * kPi / kPerRing);
            Vec3 w{from.x + r * std::cos(a), from.y, from.z + r * std::sin(a)};
            std::optional<Vec3> on = mesh.nearestPoint(w, {0.2f, 1.0f, 0.2f});
            if (!on || floorDistance(*on, w) > 0.05f) continue;
            const float off = (*on - w).length();
            points[size_t(count++)] = {w, floorDistance(from, w) + floorDistance(w, to) - 2 * off, order};
        }
    }
    std::sort(points.begin(), points.begin() + count, [](const Point& a, const Point& b) {
        return a.bound < b.bound || (a.bound == b.bound && a.order < b.order);
    });

    std::optional<Vec3> best;
    float bestCost = 1e9f;
    int bestOrder = kPoints;
    // Every first leg starts at the player and every second one ends at the target: each is
    // projected onto the mesh once (and a point once for both its legs).
    nav::PathEnds ends;
    ReadingList<Vec3> corners_;
    std::vector<Vec3>& corners = corners_.items;
    for (int i = 0; i < count; ++i) {
        const Point& p = points[size_t(i)];
        if (p.bound - kBoundSlack >= bestCost) break;  // nor can any point after it
        const Vec3 w = p.at;
        corners.clear();
        mesh.findPath(from, w, corners, ends);
        if (corners.empty() || customersInTheWay(corners, from, customers) > 0) continue;
        float cost = 0;
        Vec3 prev = from;
        for (Vec3 c : corners) cost += floorDistance(prev, c), prev = c;
        // The rest of the way is at least the straight line on to the target (the slack
        // covers the rounding of a sum of distances along a straight path): a point that
        // cannot beat the best one needs no second path.
        if (cost + floorDistance(prev, to) - 1e-3f >= bestCost) continue;
        corners.clear();
        mesh.findPath(w, to, corners, ends);
        if (corners.empty()) continue;
        corners.back() = to;
        for (Vec3 c : corners) cost += floorDistance(prev, c), prev = c;
        cost += 6.0f * float(customersInTheWay(corners, w, customers));
        if (cost < bestCost || (cost == bestCost && p.order < bestOrder)) {
            bestCost = cost;
            bestOrder = p.order;
            best = w;
        }
    }
    return best;
}

}  // namespace sf::autoplay
