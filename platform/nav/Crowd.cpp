#include "platform/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/nav/CrowdAvoidance.h"
#include "platform/nav/CrowdCorners.h"
#include "platform/nav/CrowdSurface.h"
#include "platform/nav/CrowdWalls.h"
#include "platform/nav/NavMeshImpl.h"

// The crowd steps its agents itself, with Detour's corridor (the path as a string of
// polygons, pulled straight into corners), local boundary (the walls near an agent, found from
// a map of the mesh made once a build, see CrowdWalls.h) and velocity sampling (obstacle
// avoidance, our own sampler giving Detour's velocities for less work, see CrowdAvoidance.h).
// A shop has a dozen agents, most of them standing in a line or at a desk; the step spends its
// work on the ones that move: an agent that did not move keeps its corners and its place on the
// mesh, and one with no one near takes the velocity its path asks for. The mesh a crowd walks
// on never changes under it (a rebuild moves the crowd onto the new one), so nothing re-checks
// its polygons.
namespace sf::nav {
namespace {

constexpr int kSlotBits = 12;  // capacity limit 4096
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kMaxGeneration = (1u << (32 - kSlotBits)) - 1;
constexpr float kMaxStep = 0.1f;  // seconds per update
// Within this of its destination an agent is settling on it and no longer turns.
constexpr float kSettleDistance = 0.5f;
constexpr float kMinStoppingDistance = 0.01f;
constexpr float kPlacementHalfExtents[3] = {2.f, 2.f, 2.f};
// Below this speed an agent is at rest: its velocity is zeroed.
constexpr float kRestSpeed = 1e-4f;
// An agent on its way re-checks whether it can see past its next corner at this interval
// (seconds) instead of every step (a ray cast along the path each time): meanwhile it follows
// its corridor's own corners, for a fifth of a second's walk at most.
constexpr float kShortcutInterval = 0.2f;
// Every half second an agent's path is searched again locally for a better string of
// polygons (its walk along the surface can leave detours in it); one agent per step.
constexpr float kTopologyInterval = 0.5f;
// Corners found along the corridor hold while the agent walks less than kCornerRefresh from
// where it found them and stays further than kCornerNear from the first, unless that is the
// end of its path: its steering aims at them from where it is every step.
constexpr float kCornerRefresh = 0.25f;
constexpr float kCornerNear = 1.f;
constexpr int kMaxPath = 256;         // polygons in a corridor
constexpr int kSearchNodes = 2048;    // path search nodes
constexpr int kMaxCorners = 4;        // look-ahead corners
constexpr int kMaxNeighbours = 6;     // nearest agents an agent steers by
constexpr int kMaxAvoidSegments = 8;  // wall segments an agent avoids
static_assert(kMaxNeighbours <= VelocitySampler::kMaxCircles && kMaxAvoidSegments <= VelocitySampler::kMaxSegments);
constexpr int kCollisionPasses = 4;
// Of the overlap two bodies have, each pass pushes them apart by this much...
constexpr float kCollisionResolve = 0.7f;
// ...aiming this far beyond touching, so that what the passes leave of an overlap is made up
// for and bodies pressed together end up apart, not a rounding error into each other.
constexpr float kCollisionSkin = 0.002f;
// Slack on a bound of how near two agents can have come in a step (units).
constexpr float kTouchMargin = 1e-3f;

Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

float wrapYaw(float deg) {
    deg = std::fmod(deg, 360.f);
    if (deg <= -180.f) deg += 360.f;
    if (deg > 180.f) deg -= 360.f;
    return deg;
}

bool validParams(const AgentParams& p, float maxRadius) {
    // Written so that NaN fails every test.
    return p.radius > 0 && p.radius <= maxRadius && p.height > 0 && p.maxSpeed >= 0 && p.maxAcceleration >= 0 &&
           p.stoppingDistance >= 0 && p.angularSpeed >= 0;
}

// Ranges as multiples of the radius: what steering looks at, and how far ahead the path is
// straightened.
float queryRange(const AgentParams& p) { return p.radius * 12.f; }
float optimizationRange(const AgentParams& p) { return p.radius * 30.f; }
constexpr float kSeparationWeight = 2.f;

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;

}  // namespace

struct Crowd::Impl {
    enum class Goal : std::uint8_t {
        None,        // no destination
        Moving,      // on its way (or its path is being planned)
        Arrived,     // reached; the agent rests
        Unresolved,  // the last target had no mesh near it
    };
    enum class Path : std::uint8_t {
        None,     // no target: the corridor is the agent's own polygon
        Pending,  // target set, path planned in the next step
        Valid,    // following the corridor to the target
    };
    enum class Stay : std::uint8_t {
        Stayed,   // the move ends inside the first polygon, taken
        Outside,  // it ends outside the first polygon
        Unknown,  // left to the corridor
    };
    // One agent. Positions and velocities are float[3] for Detour.
    struct Agent {
        std::uint32_t generation = 1;
        bool live = false;
        AgentParams params;
        float yaw = 0;
        Goal goal = Goal::None;
        Vec3 requested;  // target as the game gave it
        Vec3 resolved;   // target projected onto the mesh
        dtPolyRef resolvedRef = 0;
        bool avoiding = false;  // on its way: obstacle avoidance on
        float shortcutDue = 0;  // seconds until the next visibility shortcut
        float topologyTime = 0;

        Path path = Path::None;
        bool partial = false;  // the path ends short of the target (unreachable)
        dtPathCorridor corridor;
        bool corridorReady = false;  // corridor storage made (once per slot)
        LocalWalls walls;            // the walls near it, as last looked for
        bool wallsValid = false;
        float pos[3] = {};
        float placed[3] = {};  // pos as the last step left it on the mesh
        // The corridor's own position lags pos while the agent stays in its first polygon (see
        // stayOnFirstPolygon); catchUp() moves it there before the corridor is used.
        bool corridorBehind = false;
        // The first polygon as the step last looked at it (see CrowdSurface.h).
        Ground first;
        float vel[3] = {};
        float dvel[3] = {};  // desired velocity: along the path, apart from the neighbours
        float nvel[3] = {};  // planned velocity: dvel after avoidance
        float disp[3] = {};  // collision push of the current pass
        float desiredSpeed = 0;

        float corners[kMaxCorners * 3] = {};
        unsigned char cornerFlags[kMaxCorners] = {};
        dtPolyRef cornerPolys[kMaxCorners] = {};
        int ncorners = 0;
        // Corners hold for as long as the agent stands where they were found and its
        // corridor is as it was then.
        bool cornersStale = true;
        float cornersAt[3] = {};
        CornerEnd cornerEnd;  // the path's end on its last polygon, as last found

        // Avoidance samples every other step; in between the agent keeps the turn it took.
        bool avoidHeld = false;
        float avoidTurn[3] = {};

        float moved = 0;  // how far the step's move took it, at most (x and z)
        int neighbours[kMaxNeighbours] = {};
        float neighbourDistSq[kMaxNeighbours] = {};
        int nneighbours = 0;
    };

    explicit Impl(const NavMesh& m) : mesh(m) {}

    const NavMesh& mesh;
    CrowdSettings settings;
    int capacity = 0;
    std::shared_ptr<const DetourNavData> data;  // outlives `query`, which points into it
    std::uint32_t meshVersion = 0;              // the build `data` came from (a build may keep the data)
    QueryPtr query;
    VelocitySampler avoidance{AvoidanceParams{}};  // the defaults are the crowd's settings
    WallMap wallMap;  // of the mesh `query` searches
    dtQueryFilter filter;
    std::unique_ptr<Agent[]> agents;       // one per slot, never moved (Detour parts are not copyable)
    std::vector<std::uint32_t> freeSlots;  // stack, lowest index on top
    std::vector<dtPolyRef> pathScratch;
    std::vector<dtPolyRef> corridorScratch;  // a corridor's path while it is set anew
    std::vector<std::uint32_t> liveSlots;    // the step's live agents, kept buffer
    std::vector<float> nearScratch;          // findNeighbours' columns, capacity + 4 floats each
    int count = 0;
    std::uint32_t slotsInUse = 0;  // every live slot's index is below this

    Agent* find(AgentId id) {
        const std::uint32_t index = id.value & kSlotMask;
        if (!id || index >= static_cast<std::uint32_t>(capacity)) return nullptr;
        Agent& a = agents[index];
        return a.live && a.generation == (id.value >> kSlotBits) ? &a : nullptr;
    }
    const Agent* find(AgentId id) const { return const_cast<Impl*>(this)->find(id); }

    QueryPtr makeQuery(const DetourNavData& d) const {
        QueryPtr q(dtAllocNavMeshQuery());
        if (!q || !d.mesh || dtStatusFailed(q->init(d.mesh, kSearchNodes))) return nullptr;
        return q;
    }

    bool findNearest(const dtNavMeshQuery& q, Vec3 p, const float* halfExtents, dtPolyRef& ref, float out[3]) const {
        const float at[3] = {p.x, p.y, p.z};
        ref = 0;
        return dtStatusSucceed(q.findNearestPoly(at, halfExtents, &filter, &ref, out)) && ref != 0;
    }

    // Projects the agent's requested target onto the current mesh; false if no mesh is near.
    bool resolveTarget(Agent& a) {
        const Vec3& e = settings.destinationSearchHalfExtents;
        const float ext[3] = {std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)};
        float at[3];
        if (!findNearest(*query, a.requested, ext, a.resolvedRef, at)) return false;
        a.resolved = toVec(at);
        return true;
    }

    void requestMove(Agent& a) {
        a.path = Path::Pending;
        a.shortcutDue = 0;
        setGoal(a, Goal::Moving);
    }

    // Drops the target: the agent slows down to rest where it is.
    void resetMove(Agent& a) {
        a.path = Path::None;
        a.partial = false;
        dtVset(a.dvel, 0, 0, 0);
        a.ncorners = 0;
        if (a.corridor.getPathCount() > 1) {
            a.corridor.reset(a.corridor.getFirstPoly(), a.pos);
            a.corridorBehind = false;
            a.cornersStale = true;
        }
    }

    // Brings the corridor's position up to the agent's. The agent moved within its first
    // polygon (or onto one of its walls, see moveOutOfFirstPolygon), so the corridor's own move
    // would keep the path as it is and land exactly where the agent is, at the height the step
    // gave it (the polygon's there): the corridor is set to just that instead. (On level ground
    // the step takes the corners' height, which the polygon's triangles give plus zeros: for a
    // height of -0 that can come out +0, so that one case still makes the move.)
    void catchUp(Agent& a) {
        if (!a.corridorBehind) return;
        const int n = a.corridor.getPathCount();
        if ((a.first.level && a.first.y == 0 && std::signbit(a.first.y)) || n >= kMaxPath) {
            a.corridor.movePosition(a.pos, query.get(), &filter);
            dtVcopy(a.pos, a.corridor.getPos());
        } else {
            std::copy(a.corridor.getPath(), a.corridor.getPath() + n, corridorScratch.data());
            float target[3];
            dtVcopy(target, a.corridor.getTarget());
            a.corridor.reset(corridorScratch[0], a.pos);
            a.corridor.setCorridor(target, corridorScratch.data(), n);
        }
        a.corridorBehind = false;
    }

    // A move that ends inside the agent's first polygon is what the slide along the surface
    // would give (the polygon is convex, so the straight move stays on it), at the polygon's
    // height there: on a level polygon its corners' height, on a sloped one the height of the
    // detail triangle it ends in, as the corridor's move takes it. Most steps of a shop's agents
    // are such; once taken, the corridor lags (see catchUp).
    Stay stayOnFirstPolygon(Agent& a) {
        const dtPolyRef ref = a.corridor.getFirstPoly();
        if (a.first.ref != ref) lookAt(*data->mesh, ref, a.first);
        if (a.first.count == 0) return Stay::Unknown;
        if (!dtPointInPolygon(a.pos, a.first.verts, a.first.count)) return Stay::Outside;
        if (a.first.level) {
            a.pos[1] = a.first.y;
        } else {
            float h;
            if (!heightOn(a.first, a.pos, h)) return Stay::Unknown;
            a.pos[1] = h;
        }
        a.corridorBehind = true;
        return Stay::Stayed;
    }

    // A move out of the agent's first polygon (stayOnFirstPolygon found it outside), done as
    // the corridor's move does it (see CrowdSurface.h): the path then starts from the polygon
    // the move ended in, and the height is that polygon's there. True if it took the move;
    // heights that need more than the detail triangles (an end on a slope's edge, or a wall
    // met on a slope or a step) and the rest moveAlongSurface does not decide are left to the
    // corridor.
    bool moveOutOfFirstPolygon(Agent& a) {
        // Where the move starts: the corridor's position, or where catchUp would put it.
        float start[3];
        if (a.corridorBehind) {
            if (a.first.level && a.first.y == 0 && std::signbit(a.first.y)) return false;
            dtVcopy(start, a.placed);
        } else {
            dtVcopy(start, a.corridor.getPos());
        }
        SurfaceMove move;
        if (!moveAlongSurface(*data->mesh, filter, a.first, start, a.pos, move)) return false;
        const int npath = a.corridor.getPathCount();
        const bool level = a.first.level && a.first.y == start[1] && !(a.first.y == 0 && std::signbit(a.first.y));
        if (move.nvisited == 1 && !move.inside && level) {
            // Against a wall of the first polygon, on level ground at the height the move
            // starts from (not -0, see catchUp), the height is the polygon's; the path stays as
            // it is unless the polygon comes again further on. Then the corridor can lag.
            const dtPolyRef* path = a.corridor.getPath();
            if (std::find(path + 1, path + npath, path[0]) == path + npath) {
                dtVset(a.pos, move.pos[0], a.first.y, move.pos[2]);
                a.corridorBehind = true;
                return true;
            }
        }
        Ground g;
        lookAt(*data->mesh, move.visited[move.nvisited - 1], g);
        float h;
        if (move.inside) {
            if (!heightOn(g, move.pos, h)) return false;
        } else {
            // On a wall of a level polygon at the height the move starts from, every way the
            // mesh has of giving the height gives that one.
            if (!g.level || g.y != start[1] || (g.y == 0 && std::signbit(g.y))) return false;
            h = g.y;
        }
        std::copy(a.corridor.getPath(), a.corridor.getPath() + npath, corridorScratch.data());
        const int merged =
            dtMergeCorridorStartMoved(corridorScratch.data(), npath, kMaxPath, move.visited, move.nvisited);
        if (merged >= kMaxPath || corridorScratch[0] != g.ref) return false;
        float target[3];
        dtVcopy(target, a.corridor.getTarget());
        const float at[3] = {move.pos[0], h, move.pos[2]};
        a.corridor.reset(corridorScratch[0], at);
        a.corridor.setCorridor(target, corridorScratch.data(), merged);
        a.corridorBehind = false;
        a.first = g;
        dtVcopy(a.pos, at);
        return true;
    }

    // Agents on their way and agents at rest steer differently (see step()).
    void setGoal(Agent& a, Goal g) {
        a.goal = g;
        a.avoiding = g == Goal::Moving;
    }

    // Puts the agent at `at` on polygon `ref`, with no velocity and no path.
    void place(Agent& a, dtPolyRef ref, const float at[3]) {
        if (!a.corridorReady) a.corridorReady = a.corridor.init(kMaxPath);
        a.corridor.reset(ref, at);
        a.walls.reset();
        a.wallsValid = false;
        dtVcopy(a.pos, at);
        dtVcopy(a.placed, at);
        a.corridorBehind = false;
        a.first.ref = 0;  // a rebuilt mesh may use the same references for other polygons
        a.cornerEnd.ref = 0;
        dtVset(a.vel, 0, 0, 0);
        dtVset(a.dvel, 0, 0, 0);
        dtVset(a.nvel, 0, 0, 0);
        a.desiredSpeed = 0;
        a.path = Path::None;
        a.partial = false;
        a.ncorners = 0;
        a.cornersStale = true;
        a.nneighbours = 0;
        a.topologyTime = 0;
        a.avoidHeld = false;
    }

    float remaining(const Agent& a) const {
        if (a.goal == Goal::None || a.goal == Goal::Unresolved) return 0.f;
        const Vec3 at = toVec(a.pos);
        if (a.goal == Goal::Arrived || a.path != Path::Valid || a.ncorners == 0) return distance(at, a.resolved);
        float d = 0;
        Vec3 prev = at;
        for (int i = 0; i < a.ncorners; ++i) {
            Vec3 c = toVec(&a.corners[i * 3]);
            d += distance(prev, c);
            prev = c;
        }
        // Beyond the look-ahead corners, or past the end of a partial path: straight line.
        if (!(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END) || a.partial) d += distance(prev, a.resolved);
        return d;
    }

    // Plans the path of an agent whose target was set since the last step: a full search
    // from its polygon; an unreachable target is replaced by the closest point the search
    // got to.
    void planPath(Agent& a) {
        catchUp(a);
        const dtPolyRef start = a.corridor.getFirstPoly();
        const float target[3] = {a.resolved.x, a.resolved.y, a.resolved.z};
        int n = 0;
        const dtStatus status = query->findPath(start, a.resolvedRef, a.pos, target, &filter, pathScratch.data(), &n,
                                                static_cast<int>(pathScratch.size()));
        float end[3];
        dtVcopy(end, target);
        if (dtStatusFailed(status) || n == 0) {
            pathScratch[0] = start;
            n = 1;
        }
        if (pathScratch[static_cast<size_t>(n - 1)] != a.resolvedRef &&
            dtStatusFailed(query->closestPointOnPoly(pathScratch[static_cast<size_t>(n - 1)], target, end, nullptr)))
            dtVcopy(end, a.pos);
        a.corridor.setCorridor(end, pathScratch.data(), n);
        a.partial = pathScratch[static_cast<size_t>(n - 1)] != a.resolvedRef;
        a.path = Path::Valid;
        a.cornersStale = true;
        a.topologyTime = 0;
    }

    // Adds agent `other` at squared distance dSq to a's neighbours, kept nearest first; of
    // equally near ones the one offered first stays ahead, and a full list takes only a nearer one.
    static void offerNeighbour(Agent& a, std::uint32_t other, float dSq) {
        int k = a.nneighbours;
        if (k == kMaxNeighbours) {
            if (dSq >= a.neighbourDistSq[k - 1]) return;
            --k;
        } else {
            ++a.nneighbours;
        }
        for (; k > 0 && a.neighbourDistSq[k - 1] > dSq; --k) {
            a.neighbours[k] = a.neighbours[k - 1];
            a.neighbourDistSq[k] = a.neighbourDistSq[k - 1];
        }
        a.neighbours[k] = static_cast<int>(other);
        a.neighbourDistSq[k] = dSq;
    }

    // Every live agent's up to kMaxNeighbours nearest agents within its query range, nearest
    // first. Each pair is measured once, for both: the distance is the same either way round
    // (a difference only changes sign), and each agent is still offered the others in slot
    // order, so the lists are those of a search per agent.
    void findNeighbours() {
        const size_t n = liveSlots.size();
        // The live agents' positions, heights and squared ranges side by side, each column
        // padded to whole groups of four with an agent that is near no one (infinitely far,
        // with no range).
        const size_t stride = static_cast<size_t>(capacity) + 4;
        float* const xs = nearScratch.data();
        float* const ys = xs + stride;
        float* const zs = ys + stride;
        float* const hs = zs + stride;
        float* const ranges = hs + stride;
        for (size_t ii = 0; ii < n; ++ii) {
            Agent& a = agents[liveSlots[ii]];
            a.nneighbours = 0;
            const float range = queryRange(a.params);
            ranges[ii] = range * range;
            xs[ii] = a.pos[0];
            ys[ii] = a.pos[1];
            zs[ii] = a.pos[2];
            hs[ii] = a.params.height;
        }
        for (size_t ii = n; ii < n + 4; ++ii) {
            xs[ii] = ys[ii] = zs[ii] = hs[ii] = INFINITY;
            ranges[ii] = -1.f;
        }
        for (size_t ii = 0; ii < n; ++ii) {
            const std::uint32_t i = liveSlots[ii];
#if defined(__SSE2__)
            // Four others at a time, with the scalar operations' values lane by lane (the far
            // padding's squared distance is infinite, so it is near no one).
            const __m128 x = _mm_set1_ps(xs[ii]), y = _mm_set1_ps(ys[ii]), z = _mm_set1_ps(zs[ii]);
            const __m128 h = _mm_set1_ps(hs[ii]), rangeA = _mm_set1_ps(ranges[ii]);
            const __m128 half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.f);
            for (size_t jj = ii + 1; jj < n; jj += 4) {
                const __m128 dx = _mm_sub_ps(x, _mm_loadu_ps(xs + jj));
                const __m128 dz = _mm_sub_ps(z, _mm_loadu_ps(zs + jj));
                const __m128 dSq = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
                const __m128 nearA = _mm_cmpngt_ps(dSq, rangeA);
                const __m128 nearO = _mm_cmpngt_ps(dSq, _mm_loadu_ps(ranges + jj));
                const __m128 dy = _mm_andnot_ps(sign, _mm_sub_ps(y, _mm_loadu_ps(ys + jj)));
                const __m128 level = _mm_cmpnge_ps(dy, _mm_mul_ps(_mm_add_ps(h, _mm_loadu_ps(hs + jj)), half));
                const unsigned maskA = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(nearA, level)));
                const unsigned maskO = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(nearO, level)));
                unsigned any = maskA | maskO;
                if (any == 0) continue;
                alignas(16) float d[4];
                _mm_store_ps(d, dSq);
                do {
                    const int l = std::countr_zero(any);
                    any &= any - 1;
                    const std::uint32_t j = liveSlots[jj + static_cast<size_t>(l)];
                    if (maskA >> l & 1) offerNeighbour(agents[i], j, d[l]);
                    if (maskO >> l & 1) offerNeighbour(agents[j], i, d[l]);
                } while (any != 0);
            }
#else
            const float x = xs[ii], y = ys[ii], z = zs[ii], h = hs[ii], rangeA = ranges[ii];
            for (size_t jj = ii + 1; jj < n; ++jj) {
                const float dx = x - xs[jj], dz = z - zs[jj];
                const float dSq = dx * dx + dz * dz;
                const bool nearA = !(dSq > rangeA), nearO = !(dSq > ranges[jj]);
                if (!nearA && !nearO) continue;
                if (std::fabs(y - ys[jj]) >= (h + hs[jj]) * 0.5f) continue;
                const std::uint32_t j = liveSlots[jj];
                if (nearA) offerNeighbour(agents[i], j, dSq);
                if (nearO) offerNeighbour(agents[j], i, dSq);
            }
#endif
        }
    }

    // Direction along the path, turning early towards the corner after the next.
    static void steerDirection(const Agent& a, float dir[3]) {
        if (a.ncorners == 0) {
            dtVset(dir, 0, 0, 0);
            return;
        }
        const float* p0 = &a.corners[0];
        const float* p1 = &a.corners[std::min(1, a.ncorners - 1) * 3];
        float dir0[3], dir1[3];
        dtVsub(dir0, p0, a.pos);
        dtVsub(dir1, p1, a.pos);
        dir0[1] = 0;
        dir1[1] = 0;
        const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
        if (len1 > 0.001f) dtVscale(dir1, dir1, 1.f / len1);
        dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
        dir[1] = 0;
        dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        dtVnormalize(dir);
    }

    // Distance to the end of the path, or `range` if that is further.
    static float distanceToGoal(const Agent& a, float range) {
        if (a.ncorners == 0) return range;
        if (!(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END)) return range;
        return std::min(dtVdist2D(a.pos, &a.corners[(a.ncorners - 1) * 3]), range);
    }

    // The desired velocity of an agent with a path: towards its next corners at full speed,
    // slowing down over the last two radii, pushed away from the neighbours.
    void steer(Agent& a) {
        float dvel[3];
        steerDirection(a, dvel);
        const float slowDownRadius = a.params.radius * 2;
        const float speedScale = distanceToGoal(a, slowDownRadius) / slowDownRadius;
        a.desiredSpeed = a.params.maxSpeed;
        dtVscale(dvel, dvel, a.desiredSpeed * speedScale);

        const float separation = queryRange(a.params);
        const float invSeparation = 1.f / separation;
        float w = 0, disp[3] = {0, 0, 0};
        for (int j = 0; j < a.nneighbours; ++j) {
            const Agent& o = agents[static_cast<size_t>(a.neighbours[j])];
            float diff[3];
            dtVsub(diff, a.pos, o.pos);
            diff[1] = 0;
            const float distSq = dtVlenSqr(diff);
            if (distSq < 0.00001f || distSq > separation * separation) continue;
            const float dist = std::sqrt(distSq);
            const float weight = kSeparationWeight * (1.f - dtSqr(dist * invSeparation));
            dtVmad(disp, disp, diff, weight / dist);
            w += 1.f;
        }
        if (w > 0.0001f) {
            dtVmad(dvel, dvel, disp, 1.f / w);
            const float speedSq = dtVlenSqr(dvel), desiredSq = dtSqr(a.desiredSpeed);
            if (speedSq > desiredSq) dtVscale(dvel, dvel, desiredSq / speedSq);
        }
        dtVcopy(a.dvel, dvel);
    }

    // Samples velocities around the desired one for the safest against the neighbours and
    // the walls near.
    void avoid(Agent& a) {
        const float range = queryRange(a.params);
        if (!a.wallsValid || dtVdist2DSqr(a.pos, a.walls.center()) > dtSqr(range * 0.25f)) {
            a.walls.update(wallMap, a.corridor.getFirstPoly(), a.pos, range);
            a.wallsValid = true;
        }
        avoidance.reset();
        for (int j = 0; j < a.nneighbours; ++j) {
            const Agent& o = agents[static_cast<size_t>(a.neighbours[j])];
            avoidance.addCircle(o.pos, o.params.radius, o.vel, o.dvel);
        }
        for (int j = 0; j < a.walls.segmentCount(); ++j) {
            const float* seg = a.walls.segment(j);
            if (dtTriArea2D(a.pos, seg, seg + 3) < 0.f) continue;  // behind it
            if (avoidance.segmentCount() == kMaxAvoidSegments) break;
            avoidance.addSegment(seg, seg + 3);
        }
        avoidance.sample(a.pos, a.params.radius, a.desiredSpeed, a.vel, a.dvel, a.nvel);
        dtVsub(a.avoidTurn, a.nvel, a.dvel);
        a.avoidHeld = true;
    }

    // Between two samplings an agent keeps the turn the last one gave its desired velocity.
    void keepAvoiding(Agent& a) {
        dtVadd(a.nvel, a.dvel, a.avoidTurn);
        const float speedSq = dtVlenSqr(a.nvel), desiredSq = dtSqr(a.desiredSpeed);
        if (speedSq > desiredSq) dtVscale(a.nvel, a.nvel, a.desiredSpeed / std::sqrt(speedSq));
        a.avoidHeld = false;
    }

    // Advances every agent by dt (see Crowd.h).
    void step(float dt) {
        // Paths asked for since the last step, and the local re-search of the agent that has
        // waited longest for it.
        Agent* topology = nullptr;
        for (std::uint32_t i = 0; i < slotsInUse; ++i) {
            Agent& a = agents[i];
            if (!a.live) continue;
            if (a.path == Path::Pending) planPath(a);
            if (a.path != Path::Valid) continue;
            a.topologyTime += dt;
            if (a.topologyTime >= kTopologyInterval && (!topology || a.topologyTime > topology->topologyTime))
                topology = &a;
        }
        if (topology) {
            catchUp(*topology);
            topology->corridor.optimizePathTopology(query.get(), &filter);
            topology->topologyTime = 0;
            topology->cornersStale = true;
        }

        liveSlots.clear();
        for (std::uint32_t i = 0; i < slotsInUse; ++i)
            if (agents[i].live) liveSlots.push_back(i);
        findNeighbours();
        for (const std::uint32_t i : liveSlots) {
            Agent& a = agents[i];
            if (a.path != Path::Valid) continue;
            // Corners, unless they still hold: the corridor is as it was when they were found,
            // the agent has not gone far from there, and it is not about to pass the first
            // (where the string of corners changes; the end of the path is never passed).
            const bool turnNear = a.ncorners == 0 || (!(a.cornerFlags[0] & DT_STRAIGHTPATH_END) &&
                                                      dtVdist2DSqr(a.pos, a.corners) < kCornerNear * kCornerNear);
            if (a.cornersStale || dtVdist2DSqr(a.pos, a.cornersAt) > kCornerRefresh * kCornerRefresh ||
                (turnNear && !dtVequal(a.pos, a.cornersAt))) {
                catchUp(a);
                if (!cornersAlong(wallMap, a.corridor.getPos(), a.corridor.getTarget(), a.corridor.getPath(),
                                  a.corridor.getPathCount(), a.corners, a.cornerFlags, a.cornerPolys, kMaxCorners,
                                  a.ncorners, a.cornerEnd))
                    a.ncorners = a.corridor.findCorners(a.corners, a.cornerFlags, a.cornerPolys, kMaxCorners,
                                                        query.get(), &filter);
                dtVcopy(a.cornersAt, a.pos);
                a.cornersStale = false;
            }
            // The visibility shortcut runs only when due and when there is a corner to cut
            // (with the destination as its only corner the path is already a straight line).
            if (a.shortcutDue > 0) {
                a.shortcutDue -= dt;
            } else if (a.ncorners >= 2) {
                catchUp(a);
                a.corridor.optimizePathVisibility(&a.corners[3], optimizationRange(a.params), query.get(), &filter);
                a.cornersStale = true;
                a.shortcutDue = kShortcutInterval - dt;
            }
        }

        // Steering: agents with a path want to follow it; the others want to stand still.
        // Obstacle avoidance samples candidate velocities against the neighbours and the walls:
        // the bulk of a step. Only an agent on its way needs it; it also keeps it off the walls
        // (without, walkers hug the doorway's edges and meet there). One at rest (no
        // destination, or arrived) or settling onto its spot (within kSettleDistance of it,
        // which in a queue is where it stands pressed against the customer ahead, often for
        // good) wants little velocity of its own: walkers go round it, and the collision
        // passes still push it aside when one brushes it. Settling steers straight at the
        // spot; a coarser sampling instead (fewer rings or one pass) can leave a customer
        // circling just short of its queue place.
        for (const std::uint32_t i : liveSlots) {
            Agent& a = agents[i];
            if (a.path == Path::Valid) steer(a);
            if (!a.avoiding || a.path != Path::Valid) {
                dtVcopy(a.nvel, a.dvel);
                a.avoidHeld = false;
            } else if (a.avoidHeld) {
                keepAvoiding(a);
            } else {
                avoid(a);
            }
        }

        // Velocities change at most by the agent's acceleration; positions follow. Each
        // agent's radius plus how far it moved bounds, over all agents (furthest), how near
        // another must have been to touch it now.
        float furthest = 0;
        for (const std::uint32_t i : liveSlots) {
            Agent& a = agents[i];
            const float maxDelta = a.params.maxAcceleration * dt;
            float dv[3];
            dtVsub(dv, a.nvel, a.vel);
            const float ds = dtVlen(dv);
            if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
            dtVadd(a.vel, a.vel, dv);
            const float speed = dtVlen(a.vel);
            if (speed > kRestSpeed) {
                dtVmad(a.pos, a.pos, a.vel, dt);
                a.moved = speed * dt;
            } else {
                dtVset(a.vel, 0, 0, 0);
                a.moved = 0;
            }
            furthest = std::max(furthest, a.params.radius + a.moved);
        }

        // Overlapping bodies push each other apart, a share of the overlap per pass.
        for (int pass = 0; pass < kCollisionPasses; ++pass) {
            bool pushed = false;
            for (const std::uint32_t i : liveSlots) {
                Agent& a = agents[i];
                dtVset(a.disp, 0, 0, 0);
                // In the first pass an agent whose nearest neighbour was, before the move,
                // further than the two could have closed on each other touches no one (the
                // margin is far above the rounding of the distances).
                if (pass == 0 && a.nneighbours > 0 &&
                    a.neighbourDistSq[0] > dtSqr(a.params.radius + a.moved + furthest + kTouchMargin))
                    continue;
                float w = 0;
                for (int j = 0; j < a.nneighbours; ++j) {
                    const int k = a.neighbours[j];
                    const Agent& o = agents[static_cast<size_t>(k)];
                    float diff[3];
                    dtVsub(diff, a.pos, o.pos);
                    diff[1] = 0;
                    float dist = dtVlenSqr(diff);
                    const float reach = a.params.radius + o.params.radius;
                    if (dist > reach * reach) continue;
                    dist = std::sqrt(dist);
                    float pen = reach + kCollisionSkin - dist;
                    if (dist < 0.0001f) {
                        // On top of each other: part sideways to their desired motion, each its own way.
                        if (static_cast<int>(i) > k)
                            dtVset(diff, -a.dvel[2], 0, a.dvel[0]);
                        else
                            dtVset(diff, a.dvel[2], 0, -a.dvel[0]);
                        pen = 0.01f;
                    } else {
                        pen = (1.f / dist) * (pen * 0.5f) * kCollisionResolve;
                    }
                    dtVmad(a.disp, a.disp, diff, pen);
                    w += 1.f;
                }
                if (w > 0.0001f) {
                    dtVscale(a.disp, a.disp, 1.f / w);
                    pushed = true;
                }
            }
            if (!pushed) break;
            for (const std::uint32_t i : liveSlots) dtVadd(agents[i].pos, agents[i].pos, agents[i].disp);
        }

        // Onto the mesh: each agent that moved slides along the surface from where the last
        // step left it, which moves the corridor's start with it.
        for (const std::uint32_t i : liveSlots) {
            Agent& a = agents[i];
            if (dtVequal(a.pos, a.placed)) continue;
            const Stay stay = stayOnFirstPolygon(a);
            if (stay == Stay::Stayed) {
                dtVcopy(a.placed, a.pos);
                continue;
            }
            const dtPolyRef before = a.corridor.getFirstPoly();
            const int countBefore = a.corridor.getPathCount();
            if (stay == Stay::Unknown || !moveOutOfFirstPolygon(a)) {
                if (a.corridorBehind) {
                    const float to[3] = {a.pos[0], a.pos[1], a.pos[2]};
                    dtVcopy(a.pos, a.placed);
                    catchUp(a);
                    dtVcopy(a.pos, to);
                }
                a.corridor.movePosition(a.pos, query.get(), &filter);
                dtVcopy(a.pos, a.corridor.getPos());
            }
            dtVcopy(a.placed, a.pos);
            if (a.path == Path::None) {
                a.corridor.reset(a.corridor.getFirstPoly(), a.pos);
                a.corridorBehind = false;
                a.partial = false;
            }
            if (a.corridor.getFirstPoly() != before || a.corridor.getPathCount() != countBefore) a.cornersStale = true;
        }
    }

    // Moves every agent onto the NavMesh's latest build, see Crowd.h.
    void sync() {
        if (mesh.impl_->version != meshVersion && rehome(mesh.impl_->data)) meshVersion = mesh.impl_->version;
    }

    // Moves every agent onto `latest`, keeping its position (pushed out to the nearest
    // walkable point if an obstacle now covers it), velocity, parameters and destination;
    // agents on their way plan their paths anew in the next step. False if out of memory
    // (nothing moves).
    bool rehome(const std::shared_ptr<const DetourNavData>& latest) {
        QueryPtr fresh = makeQuery(*latest);
        if (!fresh) return false;
        for (std::uint32_t i = 0; i < slotsInUse; ++i) {
            Agent& a = agents[i];
            if (!a.live) continue;
            float at[3];
            dtVcopy(at, a.pos);
            dtPolyRef ref = 0;
            // Furniture may have landed on the agent: look further and further out for a free
            // spot. Where the floor vanished altogether the agent stays, stranded, until warped.
            for (float reach : {2.f, 8.f, 32.f}) {
                const float ext[3] = {reach, 2.f, reach};
                float placed[3];
                if (!findNearest(*fresh, toVec(at), ext, ref, placed)) continue;
                dtVcopy(at, placed);
                break;
            }
            const float vel[3] = {a.vel[0], a.vel[1], a.vel[2]};
            place(a, ref, at);
            dtVcopy(a.vel, vel);
        }
        wallMap.clear();
        query = std::move(fresh);  // before `data`: the old query points into the old mesh
        data = latest;
        wallMap.build(*data->mesh, *query, filter);
        for (std::uint32_t i = 0; i < slotsInUse; ++i) {
            Agent& a = agents[i];
            if (!a.live || a.goal == Goal::None) continue;
            const Goal before = a.goal;
            if (!resolveTarget(a)) {
                setGoal(a, Goal::Unresolved);
                continue;
            }
            // An arrived agent stays at rest; update() walks it back if its spot moved away.
            if (before == Goal::Arrived)
                setGoal(a, Goal::Arrived);
            else
                requestMove(a);
        }
        return true;
    }

    // Frees a live slot; its id and every earlier one go stale.
    void release(AgentId id) {
        const std::uint32_t index = id.value & kSlotMask;
        Agent& a = agents[index];
        a.live = false;
        a.generation = a.generation == kMaxGeneration ? 1 : a.generation + 1;
        freeSlots.push_back(index);
        --count;
        while (slotsInUse > 0 && !agents[slotsInUse - 1].live) --slotsInUse;
    }

    AgentId makeId(std::uint32_t index) const { return AgentId{(agents[index].generation << kSlotBits) | index}; }
};

Crowd::Crowd(const NavMesh& mesh, const CrowdSettings& settings) : impl_(std::make_unique<Impl>(mesh)) {
    Impl& m = *impl_;
    m.settings = settings;
    if (!(m.settings.maxAgentRadius > 0)) m.settings.maxAgentRadius = CrowdSettings{}.maxAgentRadius;
    m.capacity = std::clamp(settings.maxAgents, 1, static_cast<int>(kSlotMask) + 1);
    m.agents = std::make_unique<Impl::Agent[]>(static_cast<size_t>(m.capacity));
    m.freeSlots.reserve(static_cast<size_t>(m.capacity));
    for (int i = m.capacity - 1; i >= 0; --i) m.freeSlots.push_back(static_cast<std::uint32_t>(i));
    m.pathScratch.resize(kMaxPath);
    m.corridorScratch.resize(kMaxPath);
    m.liveSlots.reserve(static_cast<size_t>(m.capacity));
    m.nearScratch.resize((static_cast<size_t>(m.capacity) + 4) * 5);
    m.filter.setIncludeFlags(kWalkFlag);
    m.filter.setExcludeFlags(0);
    m.data = mesh.impl_->data;
    m.meshVersion = mesh.impl_->version;
    m.query = m.makeQuery(*m.data);
    if (m.query) m.wallMap.build(*m.data->mesh, *m.query, m.filter);
}

Crowd::~Crowd() = default;

AgentId Crowd::addAgent(Vec3 position, const AgentParams& params, float yawDegrees) {
    Impl& m = *impl_;
    m.sync();
    if (!m.query || m.freeSlots.empty() || !validParams(params, m.settings.maxAgentRadius)) return {};
    dtPolyRef ref;
    float at[3];
    if (!m.findNearest(*m.query, position, kPlacementHalfExtents, ref, at)) return {};
    const std::uint32_t slotIndex = m.freeSlots.back();
    Impl::Agent& a = m.agents[slotIndex];
    m.place(a, ref, at);
    if (!a.corridorReady) return {};
    m.freeSlots.pop_back();
    m.slotsInUse = std::max(m.slotsInUse, slotIndex + 1);
    a.live = true;
    a.params = params;
    a.yaw = wrapYaw(yawDegrees);
    a.goal = Impl::Goal::None;
    a.avoiding = false;
    ++m.count;
    return m.makeId(slotIndex);
}

bool Crowd::removeAgent(AgentId id) {
    Impl& m = *impl_;
    if (!m.find(id)) return false;
    m.release(id);
    return true;
}

bool Crowd::setParams(AgentId id, const AgentParams& params) {
    Impl& m = *impl_;
    Impl::Agent* a = m.find(id);
    if (!a || !validParams(params, m.settings.maxAgentRadius)) return false;
    m.sync();
    a->params = params;
    a->wallsValid = false;  // its range may have changed
    return true;
}

std::optional<AgentParams> Crowd::params(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return std::nullopt;
    return a->params;
}

bool Crowd::contains(AgentId id) const { return impl_->find(id) != nullptr; }
int Crowd::agentCount() const { return impl_->count; }
int Crowd::capacity() const { return impl_->capacity; }

bool Crowd::setDestination(AgentId id, Vec3 target) {
    Impl& m = *impl_;
    Impl::Agent* a = m.find(id);
    if (!a) return false;
    m.sync();
    const float skip = m.settings.retargetDistance;
    if (a->goal != Impl::Goal::None && (target - a->requested).lengthSquared() <= skip * skip)
        return a->goal != Impl::Goal::Unresolved;
    a->requested = target;
    if (!m.resolveTarget(*a)) {
        m.resetMove(*a);
        m.setGoal(*a, Impl::Goal::Unresolved);
        return false;
    }
    m.requestMove(*a);
    return true;
}

bool Crowd::stop(AgentId id) {
    Impl& m = *impl_;
    Impl::Agent* a = m.find(id);
    if (!a) return false;
    m.sync();
    m.resetMove(*a);
    m.setGoal(*a, Impl::Goal::None);
    return true;
}

bool Crowd::warp(AgentId id, Vec3 position) {
    Impl& m = *impl_;
    Impl::Agent* a = m.find(id);
    if (!a) return false;
    m.sync();
    dtPolyRef ref;
    float at[3];
    if (!m.findNearest(*m.query, position, kPlacementHalfExtents, ref, at)) return false;
    m.place(*a, ref, at);
    if (a->goal == Impl::Goal::Moving) m.requestMove(*a);
    return true;
}

void Crowd::syncWithMesh() { impl_->sync(); }

void Crowd::update(float dt) {
    Impl& m = *impl_;
    m.sync();
    if (!m.query || !(dt > 0)) return;
    dt = std::min(dt, kMaxStep);
    m.step(dt);

    for (std::uint32_t i = 0; i < m.slotsInUse; ++i) {
        Impl::Agent& a = m.agents[i];
        if (!a.live) continue;

        // Facing follows the actual motion while the agent walks a path; below a tenth of the
        // top speed the heading of a shuffling agent is noise, and so are the last steps onto
        // its destination and the nudges of its neighbours once there: it keeps its facing.
        const float vx = a.vel[0], vz = a.vel[2];
        const float minSpeed = std::max(0.05f, 0.1f * a.params.maxSpeed);
        const float left = a.goal == Impl::Goal::Moving ? m.remaining(a) : 0.f;
        const bool walking = a.goal == Impl::Goal::Moving && left > kSettleDistance;
        if (walking && vx * vx + vz * vz > minSpeed * minSpeed) {
            const float delta = wrapYaw(std::atan2(vx, vz) * kRadToDeg - a.yaw);
            const float turn = a.params.angularSpeed * dt;
            a.yaw = wrapYaw(a.yaw + std::clamp(delta, -turn, turn));
        }

        const float stopping = std::max(a.params.stoppingDistance, kMinStoppingDistance);
        if (a.goal == Impl::Goal::Moving) {
            // A path still being planned counts as far to go.
            a.avoiding = walking || a.path != Impl::Path::Valid;
            if (a.path == Impl::Path::Valid && left <= stopping) {
                m.resetMove(a);
                m.setGoal(a, Impl::Goal::Arrived);
            }
        } else if (a.goal == Impl::Goal::Arrived) {
            if (distance(toVec(a.pos), a.resolved) > stopping + m.settings.resumeDistance) m.requestMove(a);
        }
    }
}

Vec3 Crowd::position(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? toVec(a->pos) : Vec3{};
}

Vec3 Crowd::velocity(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? toVec(a->vel) : Vec3{};
}

Vec3 Crowd::desiredVelocity(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? toVec(a->dvel) : Vec3{};
}

std::optional<Vec3> Crowd::destination(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a || (a->goal != Impl::Goal::Moving && a->goal != Impl::Goal::Arrived)) return std::nullopt;
    return a->resolved;
}

float Crowd::remainingDistance(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? impl_->remaining(*a) : 0.f;
}

bool Crowd::hasPath(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a && a->goal == Impl::Goal::Moving && a->path == Impl::Path::Valid;
}

bool Crowd::pathPending(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a && a->goal == Impl::Goal::Moving && a->path == Impl::Path::Pending;
}

bool Crowd::pathPartial(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return hasPath(id) && a->partial;
}

bool Crowd::arrived(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a && a->goal == Impl::Goal::Arrived;
}

bool Crowd::setFacing(AgentId id, float yawDegrees) {
    Impl::Agent* a = impl_->find(id);
    if (!a) return false;
    a->yaw = wrapYaw(yawDegrees);
    return true;
}

float Crowd::facingYaw(AgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? a->yaw : 0.f;
}

Quat Crowd::facing(AgentId id) const { return Quat::angleAxis(facingYaw(id), Vec3::up()); }

}  // namespace sf::nav
