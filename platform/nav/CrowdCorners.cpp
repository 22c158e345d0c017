/*
 * Pulls a path of polygons tight into the few points an agent steers through. cornersAlong hands
 * the caller's arrays to straightPath, which walks the portals read from WallMap and puts each
 * vertex through append; the corners at the front that the agent has already reached are then
 * shifted out. The arrays are written as the walk goes, so after a false they may hold part of a
 * result, while count is set only on success. CornerEnd carries the end's nearest point from one
 * call to the next.
 */
#include "platform/nav/CrowdCorners.h"

#include <DetourCommon.h>

#include <cstring>

// The funnel below is Detour's findStraightPath without its options (no crossings added),
// step for step: a corner goes where the funnel's left or right side would cross the other,
// the walk restarting from there; a vertex as near as the last one replaces its flags and
// polygon instead of being added.
namespace sf::nav {
namespace {

enum class Append { More, Done };

struct Out {
    float* verts;
    unsigned char* flags;
    dtPolyRef* refs;
    int max;
    int n = 0;
};

// Callers stop on Done, so o.n is below o.max on entry and the write stays in bounds. A merged
// vertex returns More even with the end flag, as the list has not grown.
Append append(Out& o, const float* pos, unsigned char flags, dtPolyRef ref) {
    if (o.n > 0 && dtVequal(&o.verts[(o.n - 1) * 3], pos)) {
        o.flags[o.n - 1] = flags;
        o.refs[o.n - 1] = ref;
        return Append::More;
    }
    dtVcopy(&o.verts[o.n * 3], pos);
    o.flags[o.n] = flags;
    o.refs[o.n] = ref;
    ++o.n;
    return o.n >= o.max || flags == DT_STRAIGHTPATH_END ? Append::Done : Append::More;
}

// false where the map cannot tell.
bool straightPath(const WallMap& map, const float* startPos, const float* endPos, const dtPolyRef* path, int npath,
                  Out& o, CornerEnd& end) {
    if (!dtVisfinite(startPos) || !dtVisfinite(endPos) || npath <= 0 || !path[0] || o.max <= 0) return false;
    float closestStart[3];
    if (!map.closestOnBoundary(path[0], startPos, closestStart)) return false;
    const dtPolyRef last = path[npath - 1];
    // The key is the last polygon and the exact bytes of the target. A failed lookup zeroes ref,
    // so the old closest point is not taken for that polygon's next time.
    if (end.ref != last || std::memcmp(end.target, endPos, sizeof end.target) != 0) {
        if (!map.closestOnBoundary(last, endPos, end.closest)) {
            end.ref = 0;
            return false;
        }
        end.ref = last;
        dtVcopy(end.target, endPos);
    }
    const float* closestEnd = end.closest;
    if (append(o, closestStart, DT_STRAIGHTPATH_START, path[0]) == Append::Done) return true;
    if (npath > 1) {
        // With all three points equal the funnel has no width yet, so the dtVequal tests below
        // take the first portal's ends as its sides.
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, closestStart);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        for (int i = 0; i < npath; ++i) {
            const float* left;
            const float* right;
            if (i + 1 < npath) {
                // Every polygon of the map is ground: no off-mesh connections to mark.
                const float* portal = map.portal(path[i], path[i + 1]);
                if (!portal) return false;
                left = portal;
                right = portal + 3;
                // Starting really close to the portal: on to the next.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
            } else {
                // The end acts as a portal of no width: a side it crosses becomes a corner before
                // the end itself is added.
                left = closestEnd;
                right = closestEnd;
            }
            if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    // The polygon entered through this portal; 0 says that the side is the path's
                    // end, which becomes the end flag if a corner is made of it.
                    rightRef = i + 1 < npath ? path[i + 1] : 0;
                    rightIndex = i;
                } else {
                    dtVcopy(apex, portalLeft);
                    apexIndex = leftIndex;
                    const unsigned char flags = leftRef ? 0 : DT_STRAIGHTPATH_END;
                    if (append(o, apex, flags, leftRef) == Append::Done) return true;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    // The loop's ++i follows, so the walk resumes one portal after the one that
                    // set the corner. With the left side set at 2 and crossed at 5, portals 3 and
                    // 4 are looked at again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }
            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftRef = i + 1 < npath ? path[i + 1] : 0;
                    leftIndex = i;
                } else {
                    dtVcopy(apex, portalRight);
                    apexIndex = rightIndex;
                    const unsigned char flags = rightRef ? 0 : DT_STRAIGHTPATH_END;
                    if (append(o, apex, flags, rightRef) == Append::Done) return true;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    // If the funnel has already placed the end, append merges the two, so it is not listed twice.
    append(o, closestEnd, DT_STRAIGHTPATH_END, 0);
    return true;
}

}  // namespace

bool cornersAlong(const WallMap& map, const float* pos, const float* target, const dtPolyRef* path, int npath,
                  float* verts, unsigned char* flags, dtPolyRef* refs, int maxCorners, int& count, CornerEnd& end) {
    Out o{verts, flags, refs, maxCorners};
    if (!map.ready() || !straightPath(map, pos, target, path, npath, o, end)) return false;
    // The corridor's pruning: corners within a centimetre of the position at the front go.
    int n = o.n;
    constexpr float kMinTargetDist = 0.01f;
    // For a position inside the first polygon the start vertex is the position itself, so it goes
    // here. A target as near goes too, which leaves count at 0 with a true result.
    while (n) {
        if ((flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) || dtVdist2DSqr(&verts[0], pos) > dtSqr(kMinTargetDist))
            break;
        --n;
        if (n) {
            std::memmove(flags, flags + 1, sizeof(unsigned char) * static_cast<size_t>(n));
            std::memmove(refs, refs + 1, sizeof(dtPolyRef) * static_cast<size_t>(n));
            std::memmove(verts, verts + 3, sizeof(float) * 3 * static_cast<size_t>(n));
        }
    }
    count = n;
    return true;
}

}  // namespace sf::nav
