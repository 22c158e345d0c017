/*
 * Keeps a one-tile mesh's links, portals and walls in flat arrays by polygon index, and gathers
 * from them the walls nearest an agent. WallMap::build fills the arrays and indexOf turns
 * references into indices; LocalWalls::update then has neighbourhood choose the polygons and
 * passes their walls to add. A reference without an index goes to the mesh query instead. The
 * search stamps and the overlap table belong to the map and are written even through a const
 * reference, so searches on one map must not run at the same time.
 */
#include "platform/nav/CrowdWalls.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Each step below is one of Detour's, in its order, with the mesh's answers read from the map:
// a polygon search from the agent's polygon through portals that come within the range, which
// takes a reached polygon unless it overlaps one taken before that is not linked to the polygon
// it was reached from (only floors above floors overlap), then each taken polygon's walls within
// the range, kept nearest first. Distances and overlaps come from Detour's own functions, so
// they are its values.
namespace sf::nav {

void WallMap::clear() {
    mesh_ = nullptr;
    query_ = nullptr;
    filter_ = nullptr;
    tile_ = nullptr;
    base_ = 0;
    ready_ = false;
    polys_.clear();
    links_.clear();
    walls_.clear();
    overlaps_.clear();
    seen_.clear();
    taken_.clear();
    search_ = 0;
}

bool WallMap::build(const dtNavMesh& mesh, const dtNavMeshQuery& query, const dtQueryFilter& filter) {
    clear();
    // Kept by address, so all three must outlive the map's use. They are set before the tile
    // checks below, so update can still ask the query when those checks fail.
    mesh_ = &mesh;
    query_ = &query;
    filter_ = &filter;
    if (mesh.getMaxTiles() != 1) return false;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header) return false;
    const int npolys = tile->header->polyCount;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    polys_.resize(static_cast<size_t>(npolys));
    float segs[kMaxWallsPerPoly * 6];
    for (int i = 0; i < npolys; ++i) {
        const dtPoly& p = tile->polys[i];
        const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
        if (p.getType() != DT_POLYTYPE_GROUND) {
            clear();
            return false;
        }
        Poly& out = polys_[static_cast<size_t>(i)];
        out.firstLink = static_cast<int>(links_.size());
        // Links are stored in the chain's order, since that order decides which polygons the
        // search reaches first and so which it takes when floors overlap or a limit is hit.
        for (unsigned k = p.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            const dtLink& link = tile->links[k];
            Link l;
            l.ref = link.ref;
            if (l.ref != 0) {
                // Decoding yields the polygon index alone; putting it back on this tile's base and
                // comparing shows whether the link leads to another tile.
                const unsigned ip = mesh.decodePolyIdPoly(l.ref);
                // Links within the tile only, whole edges only.
                if ((base | ip) != l.ref || ip >= static_cast<unsigned>(npolys) || link.side != 0xff) {
                    clear();
                    return false;
                }
                l.poly = static_cast<int>(ip);
                const dtPoly* to = &tile->polys[ip];
                // The filter's test (Detour's, not virtual here).
                l.enterable =
                    (to->flags & filter.getIncludeFlags()) != 0 && (to->flags & filter.getExcludeFlags()) == 0;
                // The portal is the edge of the first link to that polygon.
                const dtLink* first = &link;
                for (unsigned m = p.firstLink; m != DT_NULL_LINK; m = tile->links[m].next)
                    if (tile->links[m].ref == l.ref) {
                        first = &tile->links[m];
                        break;
                    }
                dtVcopy(l.portal, &tile->verts[p.verts[first->edge] * 3]);
                // The modulo closes the polygon: with 5 corners, edge 4 runs from corner 4 to
                // corner 0.
                dtVcopy(l.portal + 3, &tile->verts[p.verts[(first->edge + 1) % p.vertCount] * 3]);
            }
            links_.push_back(l);
        }
        out.linkCount = static_cast<int>(links_.size()) - out.firstLink;
        int nsegs = 0;
        // Without an array for the neighbours' references Detour returns walls alone; with one it
        // would return the portals as well.
        query.getPolyWallSegments(ref, &filter, segs, nullptr, &nsegs, kMaxWallsPerPoly);
        // Counted in walls, not floats: 12 floats held so far make this polygon's first wall
        // number 2.
        out.firstWall = static_cast<int>(walls_.size() / 6);
        out.wallCount = nsegs;
        walls_.insert(walls_.end(), segs, segs + nsegs * 6);
    }
    // Up to a thousand polygons the overlaps are remembered (a megabyte); beyond, worked out each time.
    if (npolys <= 1024) overlaps_.assign(static_cast<size_t>(npolys) * static_cast<size_t>(npolys), 0);
    // 0 stands for no search: clear has put search_ back to 0, and the first search counts as 1.
    seen_.assign(static_cast<size_t>(npolys), 0);
    taken_.assign(static_cast<size_t>(npolys), 0);
    tile_ = tile;
    base_ = base;
    ready_ = true;
    return true;
}

// The table holds 0 for not yet known, 1 for apart and 2 for overlapping. Each ordered pair has
// its own cell, so (a, b) and (b, a) are worked out separately, each with its arguments in the
// order asked. With 100 polygons, a = 3 and b = 7 use cell 307.
bool WallMap::overlap(int a, int b) const {
    std::uint8_t* known = nullptr;
    if (!overlaps_.empty()) {
        known = &overlaps_[static_cast<size_t>(a) * polys_.size() + static_cast<size_t>(b)];
        if (*known != 0) return *known == 2;
    }
    float pa[DT_VERTS_PER_POLYGON * 3], pb[DT_VERTS_PER_POLYGON * 3];
    const dtPoly& polyA = tile_->polys[a];
    const dtPoly& polyB = tile_->polys[b];
    for (int k = 0; k < polyA.vertCount; ++k) dtVcopy(&pa[k * 3], &tile_->verts[polyA.verts[k] * 3]);
    for (int k = 0; k < polyB.vertCount; ++k) dtVcopy(&pb[k * 3], &tile_->verts[polyB.verts[k] * 3]);
    const bool result = dtOverlapPolyPoly2D(pa, polyA.vertCount, pb, polyB.vertCount);
    if (known) *known = result ? 2 : 1;
    return result;
}

// Gives -1 before a successful build, and for a reference whose tile part is not the map's or
// whose polygon is out of range.
int WallMap::indexOf(dtPolyRef ref) const {
    if (!ready_) return -1;
    const unsigned ip = mesh_->decodePolyIdPoly(ref);
    return (base_ | ip) == ref && ip < polys_.size() ? static_cast<int>(ip) : -1;
}

// The six floats returned, left end then right, lie inside links_ and last until the next build or
// clear. Empty links are stored with reference 0 and no portal, so a zero `to` is refused before
// the scan.
const float* WallMap::portal(dtPolyRef from, dtPolyRef to) const {
    const int i = indexOf(from);
    if (i < 0 || to == 0) return nullptr;
    const Poly& p = polys_[static_cast<size_t>(i)];
    for (int k = 0; k < p.linkCount; ++k) {
        const Link& l = links_[static_cast<size_t>(p.firstLink + k)];
        if (l.ref == to) return l.portal;
    }
    return nullptr;
}

// A position inside the polygon seen from above comes back unchanged, its own y included; one
// outside is moved to the nearest edge and takes its height from there.
bool WallMap::closestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const {
    const int i = indexOf(ref);
    if (i < 0 || !dtVisfinite(pos)) return false;
    const dtPoly& poly = tile_->polys[i];
    const int nv = poly.vertCount;
    float verts[DT_VERTS_PER_POLYGON * 3], edged[DT_VERTS_PER_POLYGON], edget[DT_VERTS_PER_POLYGON];
    for (int k = 0; k < nv; ++k) dtVcopy(&verts[k * 3], &tile_->verts[poly.verts[k] * 3]);
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget)) {
        dtVcopy(closest, pos);
        return true;
    }
    // edged holds squared distances and edget how far along each edge the nearest point lies. On a
    // tie, as at a shared corner, the lower edge is kept.
    float dmin = edged[0];
    int imin = 0;
    for (int k = 1; k < nv; ++k)
        if (edged[k] < dmin) {
            dmin = edged[k];
            imin = k;
        }
    dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
    return true;
}

void LocalWalls::reset() {
    dtVset(center_, FLT_MAX, FLT_MAX, FLT_MAX);
    nsegs_ = 0;
}

// Nearest first; one as near as a kept one goes before it unless it is as far as the furthest,
// and a full list drops its furthest (Detour's order).
void LocalWalls::add(float distSq, const float* s) {
    Segment* seg = nullptr;
    if (nsegs_ == 0) {
        seg = &segs_[0];
    } else if (distSq >= segs_[nsegs_ - 1].d) {
        if (nsegs_ >= kMaxSegments) return;
        seg = &segs_[nsegs_];
    } else {
        // A real distance here is below the last one's, so the scan stops within the list; NaN
        // fails every comparison and runs to its end.
        int i = 0;
        while (i < nsegs_ && !(distSq <= segs_[i].d)) ++i;
        if (i == kMaxSegments) return;  // a distance that compares with nothing (NaN)
        const int tgt = i + 1;
        // Limited so that the shift never passes the array's end. With 5 kept and i = 2, three
        // entries move up by one; in a full list the last is overwritten.
        const int n = std::min(nsegs_ - i, kMaxSegments - tgt);
        if (n > 0) std::memmove(&segs_[tgt], &segs_[i], sizeof(Segment) * static_cast<size_t>(n));
        seg = &segs_[i];
    }
    seg->d = distSq;
    std::memcpy(seg->s, s, sizeof seg->s);
    if (nsegs_ < kMaxSegments) ++nsegs_;
}

int LocalWalls::neighbourhood(const WallMap& map, int start, const float* pos, float range, int* out) const {
    // Stamping polygons with the search's number saves clearing the arrays for each agent. When
    // the counter wraps to 0, old stamps could match new numbers, so both arrays are zeroed and
    // counting restarts at 1.
    if (++map.search_ == 0) {
        std::fill(map.seen_.begin(), map.seen_.end(), 0);
        std::fill(map.taken_.begin(), map.taken_.end(), 0);
        map.search_ = 1;
    }
    const std::uint32_t search = map.search_;
    std::uint32_t* const seen = map.seen_.data();
    std::uint32_t* const taken = map.taken_.data();
    // Polygons looked at count against the search's limit the moment a link names them.
    int looked = 1;
    seen[start] = search;
    taken[start] = search;
    // A polygon is queued at most once, and only after being counted in looked, so kNodeLimit
    // slots are enough without wrapping.
    int queue[WallMap::kNodeLimit];
    int head = 0, tail = 0;
    queue[tail++] = start;
    const float radiusSq = dtSqr(range);
    int n = 0;
    out[n++] = start;
    while (head < tail) {
        const int cur = queue[head++];
        const WallMap::Poly& cp = map.polys_[static_cast<size_t>(cur)];
        const WallMap::Link* const links = map.links_.data() + cp.firstLink;
        for (int k = 0; k < cp.linkCount; ++k) {
            const WallMap::Link& l = links[k];
            if (l.ref == 0) continue;
            if (seen[l.poly] != search) {
                // Past the limit, new polygons are passed over, but those seen earlier can still
                // be taken through another link.
                if (looked >= WallMap::kNodeLimit) continue;
                seen[l.poly] = search;
                ++looked;
            }
            if (taken[l.poly] == search || !l.enterable) continue;
            float t;
            if (dtDistancePtSegSqr2D(pos, l.portal, l.portal + 3, t) > radiusSq) continue;
            // Marked before the overlap test, so a polygon refused for overlapping is not tried
            // again through another link. One beyond the range was left unmarked above and may be.
            taken[l.poly] = search;
            bool overlaps = false;
            for (int j = 0; j < n && !overlaps; ++j) {
                if (!map.overlap(l.poly, out[j])) continue;
                // Polygons linked to the one it was reached from do not count.
                bool linked = false;
                for (int m = 0; m < cp.linkCount && !linked; ++m) linked = links[m].ref != 0 && links[m].poly == out[j];
                overlaps = !linked;
            }
            if (overlaps) continue;
            // The two limits are separate: a polygon that no longer fits in out can still be
            // queued, and one that finds the queue full is still reported.
            if (n < WallMap::kMaxLocalPolys) out[n++] = l.poly;
            if (tail - head < WallMap::kMaxQueue) queue[tail++] = l.poly;
        }
    }
    return n;
}

void LocalWalls::update(const WallMap& map, dtPolyRef ref, const float* pos, float range) {
    if (!ref) {
        reset();
        return;
    }
    // Set before the check for a query, so a map that was never built leaves the new centre with
    // no walls rather than the last position's.
    dtVcopy(center_, pos);
    nsegs_ = 0;
    if (!map.query_) return;
    const float rangeSq = dtSqr(range);
    if (const int ip = map.indexOf(ref); ip >= 0) {
        int polys[WallMap::kMaxLocalPolys];
        const int npolys = neighbourhood(map, ip, pos, range, polys);
        for (int j = 0; j < npolys; ++j) {
            const WallMap::Poly& p = map.polys_[static_cast<size_t>(polys[j])];
            // firstWall counts walls of six floats, one end at s and the other at s + 3.
            const float* s = map.walls_.data() + static_cast<size_t>(p.firstWall) * 6;
            for (int k = 0; k < p.wallCount; ++k, s += 6) {
                float t;
                const float distSq = dtDistancePtSegSqr2D(pos, s, s + 3, t);
                if (distSq > rangeSq) continue;
                add(distSq, s);
            }
        }
        return;
    }
    // The same gathering through the mesh query, for a reference the map has no index for.
    // Polygons and walls come in Detour's order, which matters because add places equal distances
    // by arrival.
    dtPolyRef polys[WallMap::kMaxLocalPolys];
    int npolys = 0;
    map.query_->findLocalNeighbourhood(ref, pos, range, map.filter_, polys, nullptr, &npolys, WallMap::kMaxLocalPolys);
    float segs[WallMap::kMaxWallsPerPoly * 6];
    for (int j = 0; j < npolys; ++j) {
        int nsegs = 0;
        map.query_->getPolyWallSegments(polys[j], map.filter_, segs, nullptr, &nsegs, WallMap::kMaxWallsPerPoly);
        for (int k = 0; k < nsegs; ++k) {
            const float* s = &segs[k * 6];
            float t;
            const float distSq = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (distSq > rangeSq) continue;
            add(distSq, s);
        }
    }
}

}  // namespace sf::nav
