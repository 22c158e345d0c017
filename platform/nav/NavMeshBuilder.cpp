#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf::nav {
namespace {

constexpr int kMaxGridCells = 2048;  // per side; 4M columns is far beyond any shop floor
constexpr int kVertsPerPoly = 6;     // Detour's maximum
constexpr int kQueryNodes = 2048;

// Owning wrappers so that every early return frees the Recast intermediates.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// Footprint of a box in the xz plane: centre, unit axes of its local x and z, half sizes.
struct Footprint {
    float cx, cz;
    float ux, uz;  // local +x in world xz
    float vx, vz;  // local +z in world xz
    float hx, hz;
    float bottom, top;
};

Footprint footprintOf(const NavBox& b) {
    Quat q = Quat::angleAxis(b.yawDegrees, Vec3::up());
    Vec3 u = q * Vec3::right();
    Vec3 v = q * Vec3::forward();
    float hy = std::fabs(b.size.y) * 0.5f;
    return {b.center.x,      b.center.z,     u.x, u.z, v.x, v.z, std::fabs(b.size.x) * 0.5f, std::fabs(b.size.z) * 0.5f,
            b.center.y - hy, b.center.y + hy};
}

// Adds the box as one solid span per voxel column it covers. Floors take the columns whose
// centre lies inside (so slabs that meet edge to edge neither gap nor overlap); obstacles take
// every column they touch, so thin walls are never missed.
void rasterizeBox(rcContext& ctx, rcHeightfield& hf, const NavBox& box, bool conservative, unsigned char area,
                  int flagMergeThreshold) {
    const Footprint f = footprintOf(box);
    const float cs = hf.cs;
    const float ex = std::fabs(f.ux) * f.hx + std::fabs(f.vx) * f.hz;
    const float ez = std::fabs(f.uz) * f.hx + std::fabs(f.vz) * f.hz;
    // Cell indices clamped while still floats: a box far larger than the floor must not
    // overflow the conversion to int.
    auto cell = [](float v, int hi) { return static_cast<int>(std::clamp(std::floor(v), -1.f, float(hi) + 1.f)); };
    if (!std::isfinite(ex) || !std::isfinite(ez) || !std::isfinite(f.cx) || !std::isfinite(f.cz)) return;
    const int x0 = std::max(0, cell((f.cx - ex - hf.bmin[0]) / cs, hf.width));
    const int x1 = std::min(hf.width - 1, cell((f.cx + ex - hf.bmin[0]) / cs, hf.width));
    const int z0 = std::max(0, cell((f.cz - ez - hf.bmin[2]) / cs, hf.height));
    const int z1 = std::min(hf.height - 1, cell((f.cz + ez - hf.bmin[2]) / cs, hf.height));
    if (x0 > x1 || z0 > z1) return;

    // Half width of a voxel column projected on each box axis (separating axis test).
    const float padU = conservative ? 0.5f * cs * (std::fabs(f.ux) + std::fabs(f.uz)) : 0.f;
    const float padV = conservative ? 0.5f * cs * (std::fabs(f.vx) + std::fabs(f.vz)) : 0.f;

    const float ymin = (f.bottom - hf.bmin[1]) / hf.ch;
    const float ymax = (f.top - hf.bmin[1]) / hf.ch;
    if (!std::isfinite(ymin) || !std::isfinite(ymax)) return;
    const int smin = static_cast<int>(std::clamp(std::floor(ymin), 0.f, float(RC_SPAN_MAX_HEIGHT - 1)));
    const int smax = static_cast<int>(std::clamp(std::ceil(ymax), float(smin + 1), float(RC_SPAN_MAX_HEIGHT)));

    for (int z = z0; z <= z1; ++z) {
        const float pz = hf.bmin[2] + (float(z) + 0.5f) * cs - f.cz;
        for (int x = x0; x <= x1; ++x) {
            const float px = hf.bmin[0] + (float(x) + 0.5f) * cs - f.cx;
            const float lu = px * f.ux + pz * f.uz;
            const float lv = px * f.vx + pz * f.vz;
            if (std::fabs(lu) > f.hx + padU || std::fabs(lv) > f.hz + padV) continue;
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area,
                      flagMergeThreshold);
        }
    }
}

std::shared_ptr<DetourNavData> makeData(dtNavMesh* mesh) {
    auto data = std::make_shared<DetourNavData>();
    data->mesh = mesh;
    data->query = dtAllocNavMeshQuery();
    if (!data->query || dtStatusFailed(data->query->init(mesh, kQueryNodes))) return nullptr;
    data->filter.setIncludeFlags(kWalkFlag);
    data->filter.setExcludeFlags(0);
    return data;
}

}  // namespace

std::shared_ptr<const DetourNavData> emptyDetourNavData() {
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) return nullptr;
    dtNavMeshParams params{};
    params.tileWidth = 1;
    params.tileHeight = 1;
    params.maxTiles = 1;
    params.maxPolys = 1;
    if (dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return makeData(mesh);
}

std::shared_ptr<const DetourNavData> buildDetourNavData(const NavMeshSettings& s, const std::vector<NavBox>& walkables,
                                                        const std::vector<NavBox>& obstacles, NavBuildStats& stats) {
    stats = {};
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.maxClimb < 0)
        return nullptr;

    // The voxel grid spans the walkable slabs; obstacles beyond them cannot matter.
    float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    float bmax[3] = {-bmin[0], -bmin[1], -bmin[2]};
    int walkableCount = 0;
    for (const NavBox& b : walkables) {
        if (isEmptyBox(b)) continue;
        const Footprint f = footprintOf(b);
        const float ex = std::fabs(f.ux) * f.hx + std::fabs(f.vx) * f.hz;
        const float ez = std::fabs(f.uz) * f.hx + std::fabs(f.vz) * f.hz;
        bmin[0] = std::min(bmin[0], f.cx - ex);
        bmax[0] = std::max(bmax[0], f.cx + ex);
        bmin[2] = std::min(bmin[2], f.cz - ez);
        bmax[2] = std::max(bmax[2], f.cz + ez);
        bmin[1] = std::min(bmin[1], f.bottom);
        bmax[1] = std::max(bmax[1], f.top);
        ++walkableCount;
    }
    if (walkableCount == 0) return emptyDetourNavData();
    // One spare column around the floor, and head room above the highest slab.
    bmin[0] -= s.cellSize;
    bmin[2] -= s.cellSize;
    bmax[0] += s.cellSize;
    bmax[2] += s.cellSize;
    bmin[1] -= s.cellHeight;
    bmax[1] += s.agentHeight + s.cellHeight;

    // A floor beyond the grid limit (or not finite) builds no mesh, before any float becomes
    // an int.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(bmin[a]) || !std::isfinite(bmax[a])) return nullptr;
    if ((bmax[0] - bmin[0]) / s.cellSize > float(kMaxGridCells) || (bmax[2] - bmin[2]) / s.cellSize > float(kMaxGridCells))
        return nullptr;
    if ((bmax[1] - bmin[1]) / s.cellHeight >= float(RC_SPAN_MAX_HEIGHT)) return nullptr;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = 45.f;  // box tops are flat; only the rasteriser reads this
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);  // long edges make thin slivers
    cfg.maxSimplificationError = 1.3f;                     // voxels
    cfg.minRegionArea = 8 * 8;                             // drops isolated islands smaller than ~1.2 x 1.2 units
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    stats.gridWidth = cfg.width;
    stats.gridDepth = cfg.height;
    if (cfg.width > kMaxGridCells || cfg.height > kMaxGridCells) return nullptr;
    if ((bmax[1] - bmin[1]) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) return nullptr;

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;

    // Floors first: when spans merge, a later obstacle span must win the area. Obstacles use a
    // merge threshold of -1 so their (unwalkable) area always replaces the floor's, even for
    // obstacles lower than the climb height.
    for (const NavBox& b : walkables)
        if (!isEmptyBox(b)) rasterizeBox(ctx, *hf, b, false, RC_WALKABLE_AREA, cfg.walkableClimb);
    for (const NavBox& b : obstacles)
        if (!isEmptyBox(b)) rasterizeBox(ctx, *hf, b, true, RC_NULL_AREA, -1);

    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return nullptr;
    hf.reset();
    // Agent-radius clearance from obstacles and floor edges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
    // Watershed regions give the evenly shaped polygons that steering likes best.
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return nullptr;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    // No height detail mesh: box tops are flat, so the polygons' own vertex heights are exact,
    // and Detour then triangulates the polygons itself. (This also stays clear of an endless
    // loop in the packaged rcBuildPolyMeshDetail that some floor layouts trigger.)
    chf.reset();
    cset.reset();

    stats.polygons = pmesh->npolys;
    stats.vertices = pmesh->nverts;
    if (pmesh->npolys == 0) return emptyDetourNavData();
    if (pmesh->nverts >= 0xffff) return nullptr;  // Detour tiles index vertices with 16 bits

    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return nullptr;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) {
        dtFree(navData);
        return nullptr;
    }
    // DT_TILE_FREE_DATA hands navData to the mesh only once its tile is added, i.e. on success.
    if (dtStatusFailed(mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    auto data = makeData(mesh);
    if (data) data->polygons = pmesh->npolys;
    return data;
}

}  // namespace sf::nav
