/*
 * Answers from the tile's own arrays where a short move over the floor ends and how high the floor
 * is there. lookAt fills a Ground, and heightOn and moveAlongSurface work from its tile and
 * polygon pointers, so it must come first and its result lasts no longer than the tile. Nothing is
 * kept between calls: the search's nodes and queue live on the stack.
 */
#include "platform/nav/CrowdSurface.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>

// Each step is one of Detour's, in its order, with Detour's own geometry functions (and the
// inline ones of its header), so the values are its values.
namespace sf::nav {

void lookAt(const dtNavMesh& mesh, dtPolyRef ref, Ground& g) {
    g.ref = ref;
    mesh.getTileAndPolyByRefUnsafe(ref, &g.tile, &g.poly);
    const dtMeshTile* tile = g.tile;
    const dtPoly* poly = g.poly;
    g.count = poly->getType() == DT_POLYTYPE_GROUND ? poly->vertCount : 0;
    g.y = tile->verts[poly->verts[0] * 3 + 1];
    // Heights are compared exactly, so a corner a millimetre off is enough to clear level; while
    // it holds, y is the height all over the polygon.
    g.level = g.count > 0;
    for (int i = 0; i < g.count; ++i) {
        dtVcopy(&g.verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        if (g.verts[i * 3 + 1] != g.y) g.level = false;
    }
    // Detail points can raise or lower the floor inside a polygon whose corners are all at one
    // height.
    if (tile->detailMeshes) {
        const dtPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
        for (unsigned k = 0; k < detail.vertCount; ++k)
            if (tile->detailVerts[(detail.vertBase + k) * 3 + 1] != g.y) g.level = false;
    }
}

bool heightOn(const Ground& g, const float* pos, float& h) {
    const dtMeshTile* tile = g.tile;
    const dtPoly* poly = g.poly;
    if (g.count == 0 || !tile->detailMeshes) return false;
    const dtPolyDetail& pd = tile->detailMeshes[poly - tile->polys];
    for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        const float* v[3];
        // An index below vertCount is a corner of the polygon, a higher one a detail vertex: with
        // 5 corners, index 6 reads detailVerts at vertBase + 1.
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < poly->vertCount ? &tile->verts[poly->verts[t[k]] * 3]
                                          : &tile->detailVerts[(pd.vertBase + (t[k] - poly->vertCount)) * 3];
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h)) return true;
    }
    return false;
}

bool moveAlongSurface(const dtNavMesh& mesh, const dtQueryFilter& filter, const Ground& first, const float* start,
                      const float* end, SurfaceMove& out) {
    if (mesh.getMaxTiles() != 1 || !dtVisfinite(start) || !dtVisfinite(end)) return false;
    const dtMeshTile* tile = first.tile;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    constexpr int kNodes = 64, kQueue = 48;
    struct Node {
        int poly, parent;
        bool closed;
    };
    Node nodes[kNodes];
    int nnodes = 0;
    // A polygon's node, made on first sight while there is room (Detour's small node pool).
    const auto node = [&](int poly) {
        for (int i = 0; i < nnodes; ++i)
            if (nodes[i].poly == poly) return i;
        if (nnodes == kNodes) return -1;
        nodes[nnodes] = {poly, -1, false};
        return nnodes++;
    };
    const int from = node(static_cast<int>(first.poly - tile->polys));
    nodes[from].closed = true;
    // A node is closed when queued and so enters once; kNodes slots therefore suffice without
    // wrapping, while kQueue limits just those still waiting.
    int queue[kNodes];
    int head = 0, tail = 0;
    queue[tail++] = from;
    float best[3];
    dtVcopy(best, start);
    float bestDist = FLT_MAX;
    int bestNode = -1;
    bool inside = false;
    float searchPos[3];
    // The search circle has the move as its diameter, plus a millimetre: a move of 2 m gives a
    // radius of 1.001 m about its midpoint.
    dtVlerp(searchPos, start, end, 0.5f);
    const float searchRadSqr = dtSqr(dtVdist(start, end) / 2.0f + 0.001f);
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    float verts[DT_VERTS_PER_POLYGON * 3];
    while (head < tail) {
        const int cur = queue[head++];
        const dtPoly* poly = &tile->polys[nodes[cur].poly];
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        if (dtPointInPolygon(end, verts, nv)) {
            bestNode = cur;
            dtVcopy(best, end);
            inside = true;
            break;
        }
        // Edge j runs from corner j to corner i, starting with the one that closes the polygon.
        for (int i = 0, j = nv - 1; i < nv; j = i++) {
            const unsigned short nei = poly->neis[j];
            if (nei & DT_EXT_LINK) return false;
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            // Neighbours are stored plus one, 0 being a wall: 7 means polygon 6. One the filter
            // refuses is treated as a wall too.
            const dtPoly* next = nei ? &tile->polys[nei - 1] : nullptr;
            if (next && ((next->flags & include) == 0 || (next->flags & exclude) != 0)) next = nullptr;
            float t;
            if (!next) {
                // A wall: the nearest point of it so far is where the move ends.
                const float distSqr = dtDistancePtSegSqr2D(end, vj, vi, t);
                if (distSqr < bestDist) {
                    dtVlerp(best, vj, vi, t);
                    bestDist = distSqr;
                    bestNode = cur;
                }
                continue;
            }
            // The node is made before the distance test, so a polygon behind a far edge still uses
            // up one of the places. It stays open, though, and may be entered through a nearer
            // edge later.
            const int n = node(nei - 1);
            if (n < 0 || nodes[n].closed) continue;
            if (dtDistancePtSegSqr2D(searchPos, vj, vi, t) > searchRadSqr) continue;
            if (tail - head < kQueue) {
                nodes[n].parent = cur;
                nodes[n].closed = true;
                queue[tail++] = n;
            }
        }
    }
    if (bestNode < 0) return false;
    int nvisited = 0;
    // Parents lead from the end back to the first polygon, hence the reversal below. A chain of 17
    // gives false after part of visited has been written; pos, nvisited and inside are then
    // untouched.
    for (int n = bestNode; n >= 0; n = nodes[n].parent) {
        if (nvisited == SurfaceMove::kMaxVisited) return false;
        out.visited[nvisited++] = base | static_cast<dtPolyRef>(nodes[n].poly);
    }
    std::reverse(out.visited, out.visited + nvisited);
    out.nvisited = nvisited;
    out.inside = inside;
    dtVcopy(out.pos, best);
    return true;
}

}  // namespace sf::nav
