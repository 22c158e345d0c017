/*
 * Keeps a list of walkable and obstacle boxes and answers nearest-point and path queries from a
 * Detour mesh built out of them. Edits touch only the list and raise the dirty flag; build() sorts
 * the boxes by kind, then either keeps the current data or swaps in a new build. Queries read
 * whichever data is in place, so until the next successful build they answer for the old shapes. A
 * path goes through three stages: project both ends, find the polygon corridor, pull it straight
 * into corners. The last two write to buffers in Impl shared by every call, so one mesh cannot run
 * two path searches at once.
 */
#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshImpl.h"

namespace sf::nav {
namespace {

// A longer corridor is cut short, so its last polygon is not the goal's and findPath reports
// Partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr float kEndpointHalfExtents[3] = {2.f, 2.f, 2.f};

// The same bits: a box that differs only in the sign of a zero is built anew, which is rare and safe.
bool sameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    // The order counts too: the same boxes listed differently compare as changed. The empty test
    // keeps memcmp away from the null pointer data() may give for an empty vector.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(NavBox)) == 0);
}

}  // namespace

// Starting on the empty build lets queries made before the first build() find no polygon, with no
// special case in each of them.
NavMesh::NavMesh(const NavMeshSettings& settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
    impl_->data = emptyDetourNavData();
    impl_->pathPolys.resize(kMaxPathPolys);
    impl_->cornerVerts.resize(kMaxCorners * 3);
}

// Defined here because unique_ptr can only delete Impl where its full type is known.
NavMesh::~NavMesh() = default;

const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }

ShapeId NavMesh::addWalkable(const NavBox& box) {
    ShapeId id = impl_->nextId++;
    impl_->shapes.push_back({id, Impl::Kind::Walkable, box});
    impl_->dirty = true;
    return id;
}

ShapeId NavMesh::addObstacle(const NavBox& box) {
    ShapeId id = impl_->nextId++;
    impl_->shapes.push_back({id, Impl::Kind::Obstacle, box});
    impl_->dirty = true;
    return id;
}

// The shape keeps its id, kind and place in the list. Dirty is raised even for an identical box;
// build() then notices that nothing changed.
bool NavMesh::setShape(ShapeId id, const NavBox& box) {
    for (Impl::Shape& s : impl_->shapes) {
        if (s.id != id) continue;
        s.box = box;
        impl_->dirty = true;
        return true;
    }
    return false;
}

bool NavMesh::removeShape(ShapeId id) {
    auto& shapes = impl_->shapes;
    auto it = std::find_if(shapes.begin(), shapes.end(), [id](const Impl::Shape& s) { return s.id == id; });
    if (it == shapes.end()) return false;
    shapes.erase(it);
    impl_->dirty = true;
    return true;
}

// The id counter is not reset, so ids from before the clear stay unknown to setShape and
// removeShape.
void NavMesh::clearShapes() {
    if (impl_->shapes.empty()) return;
    impl_->shapes.clear();
    impl_->dirty = true;
}

bool NavMesh::dirty() const { return impl_->dirty; }

bool NavMesh::build() {
    auto start = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    std::vector<NavBox> walkables, obstacles;
    for (const Impl::Shape& s : m.shapes)
        if (!isEmptyBox(s.box)) (s.kind == Impl::Kind::Walkable ? walkables : obstacles).push_back(s.box);
    // A shop marks the mesh dirty whenever furniture appears, and new furniture first shows
    // at zero size while it grows in: such a build rasterises exactly what the last one did,
    // so the last one's data stands. It still counts as a build, so the agents re-home and
    // re-plan as after any build.
    if (m.haveBuilt && sameBoxes(walkables, m.builtWalkables) && sameBoxes(obstacles, m.builtObstacles)) {
        // Only the time and the reused flag change; the grid size and counts still describe the
        // build that stands.
        m.stats.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        m.stats.reused = true;
        m.dirty = false;
        ++m.version;
        return true;
    }
    NavBuildStats stats;
    auto data = buildDetourNavData(m.settings, walkables, obstacles, stats);
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Stored before the failure check, so lastBuild() also reports a failed attempt.
    m.stats = stats;
    if (!data) {
        // The stats no longer match the data still in use, so the reuse branch stays closed until
        // a build succeeds, even if the old boxes return. Data, version and dirty are left as they
        // were.
        m.haveBuilt = false;
        return false;
    }
    m.data = std::move(data);
    m.builtWalkables = std::move(walkables);
    m.builtObstacles = std::move(obstacles);
    m.haveBuilt = true;
    m.dirty = false;
    ++m.version;
    return true;
}

const NavBuildStats& NavMesh::lastBuild() const { return impl_->stats; }

std::uint32_t NavMesh::version() const { return impl_->version; }

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, Vec3 searchHalfExtents) const {
    const DetourNavData& d = *impl_->data;
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {std::fabs(searchHalfExtents.x), std::fabs(searchHalfExtents.y),
                          std::fabs(searchHalfExtents.z)};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when the box holds no polygon, so both are tested.
    if (dtStatusFailed(d.query->findNearestPoly(center, ext, &d.filter, &ref, nearest)) || !ref) return std::nullopt;
    return Vec3{nearest[0], nearest[1], nearest[2]};
}

bool NavMesh::isOnMesh(Vec3 p, float maxHeightOffset) const {
    const DetourNavData& d = *impl_->data;
    const float center[3] = {p.x, p.y, p.z};
    // A thin search box: only polygons whose bounds contain p horizontally are candidates.
    const float tol = std::fabs(maxHeightOffset);
    const float ext[3] = {0.01f, tol, 0.01f};
    dtPolyRef ref = 0;
    float nearest[3];
    bool over = false;
    if (dtStatusFailed(d.query->findNearestPoly(center, ext, &d.filter, &ref, nearest, &over)) || !ref) return false;
    // The search box can catch a polygon beside p, which `over` rules out. With a tolerance of 0.5
    // and the surface at height 0, p.y = 0.4 passes and 0.6 does not.
    return over && std::fabs(nearest[1] - p.y) <= tol;
}

PathStatus NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    PathEnds ends;
    return findPath(from, to, corners, ends);
}

PathStatus NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, PathEnds& ends) const {
    // Corners are added only after the last check that can fail, so a Failed result leaves the
    // vector empty.
    corners.clear();
    const DetourNavData& d = *impl_->data;
    // Compares the data, not the version: a reused build raises the version but keeps its polygon
    // refs, so the remembered ends stay valid.
    if (ends.build_.get() != &d) {
        ends = PathEnds();
        ends.build_ = impl_->data;
    }
    // The projection of p: remembered, or asked of the mesh and remembered in place of the
    // end used longest ago.
    auto project = [&](Vec3 p, dtPolyRef& ref, float pos[3]) {
        // Counting from 1 leaves 0 for empty slots, which are therefore filled first. With A, B,
        // C, D used at 1 to 4 and A again at 5, a new point at 6 replaces B.
        ++ends.clock_;
        PathEnds::End* slot = &ends.ends_[0];
        for (PathEnds::End& e : ends.ends_) {
            if (e.used && std::memcmp(&e.point, &p, sizeof p) == 0) {
                e.used = ends.clock_;
                ref = dtPolyRef(e.poly);
                pos[0] = e.onMesh.x, pos[1] = e.onMesh.y, pos[2] = e.onMesh.z;
                // A remembered miss is a hit as well: it fails at once without another search, and
                // pos then holds nothing usable.
                return ref != 0;
            }
            if (e.used < slot->used) slot = &e;
        }
        const float at[3] = {p.x, p.y, p.z};
        ref = 0;
        if (dtStatusFailed(d.query->findNearestPoly(at, kEndpointHalfExtents, &d.filter, &ref, pos))) ref = 0;
        *slot = {p, ref ? Vec3{pos[0], pos[1], pos[2]} : Vec3{}, std::uint64_t(ref), ends.clock_};
        return ref != 0;
    };
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    if (!project(from, startRef, startPos)) return PathStatus::Failed;
    if (!project(to, endRef, endPos)) return PathStatus::Failed;

    dtPolyRef* polys = impl_->pathPolys.data();
    int polyCount = 0;
    dtStatus st = d.query->findPath(startRef, endRef, startPos, endPos, &d.filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(st) || polyCount == 0) return PathStatus::Failed;

    // A partial search ends at the polygon closest to the goal; aim at the closest point on it.
    const bool partial = polys[polyCount - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    // The projected goal lies outside the corridor here, so the end is moved onto the last polygon
    // before the path is straightened.
    if (partial) {
        float clamped[3];
        if (dtStatusFailed(d.query->closestPointOnPoly(polys[polyCount - 1], endPos, clamped, nullptr)))
            return PathStatus::Failed;
        endPos[0] = clamped[0];
        endPos[1] = clamped[1];
        endPos[2] = clamped[2];
    }

    float* verts = impl_->cornerVerts.data();
    int count = 0;
    st = d.query->findStraightPath(startPos, endPos, polys, polyCount, verts, nullptr, nullptr, &count, kMaxCorners);
    if (dtStatusFailed(st) || count == 0) return PathStatus::Failed;
    corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) corners.push_back({verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]});
    return partial ? PathStatus::Partial : PathStatus::Complete;
}

}  // namespace sf::nav
