/*
 * Turns floor boxes and static obstacles into compressed tile cache layers, one grid tile at a
 * time. NavGrid::Fit comes first: it checks the settings and floors and derives the grid and the
 * agent's size in cells, which the other steps read. Rasterize then builds a tile's layers from
 * the shapes that reach it, border included. NavChangedTiles compares two inputs on one grid and
 * lists the tiles to build again, using the same border width so that both agree on which shapes
 * reach a tile.
 */
#include "engine/nav/navtiles.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace engine {

namespace {

// These deleters let Rasterize return early at any step without leaking what Recast allocated.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetFree {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Compares x and z only, so a shape at any height counts, and boxes that merely touch overlap.
bool Overlaps(const float amin[3], const float amax[3], const float bmin[3], const float bmax[3]) {
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

// Adds to `out` the shapes of `from` that `to` does not have (each of `to` matches one at most).
void Unmatched(const std::vector<NavShape>& from, const std::vector<NavShape>& to,
               std::vector<const NavShape*>& out) {
    // Marking matches keeps duplicates honest: two equal shapes in `from` against one in `to`
    // leave one unmatched.
    std::vector<bool> used(to.size(), false);
    for (std::size_t i = 0; i < from.size(); ++i) {
        // Lists gathered from the same scene mostly keep their order: try the same place first.
        std::size_t j = i < to.size() && !used[i] && to[i] == from[i] ? i : to.size();
        // `j == to.size()` means no match yet, so this scan is skipped when the same place matched
        // and ends at the first hit.
        for (std::size_t k = 0; j == to.size() && k < to.size(); ++k)
            if (!used[k] && to[k] == from[i]) j = k;
        if (j < to.size())
            used[j] = true;
        else
            out.push_back(&from[i]);
    }
}

}  // namespace

// The axis-aligned box around the shape. `by` widens it in x and z but not in height; the y of the
// half extents is the world's z.
void NavShapeBounds(const NavShape& shape, float by, float bmin[3], float bmax[3]) {
    const Vector2 half = shape.FootprintHalfExtents();
    bmin[0] = shape.center.x - half.x - by;
    bmax[0] = shape.center.x + half.x + by;
    bmin[1] = shape.bottom();
    bmax[1] = shape.top();
    bmin[2] = shape.center.z - half.y - by;
    bmax[2] = shape.center.z + half.y + by;
}

// Returns an empty string on success, else the reason. The cell counts are written before the
// later checks, so after an error the grid is only partly filled in and must not be used.
std::string NavGrid::Fit(const NavBuildInput& input, const NavBuildSettings& s) {
    // Written as negated comparisons so that a NaN setting fails too.
    if (!(s.cellSize > 0.005f) || !(s.cellHeight > 0.005f))
        return "the cell size and cell height must be above 0.005 m";
    if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.maxClimb >= 0))
        return "the agent radius and climb must not be negative and its height must be above 0";
    if (s.tileSize < 8) return "the tile size must be at least 8 cells";
    // Rounded against the agent, so that cells never promise more room than it has. With 0.2 m
    // high and 0.1 m wide cells, a height of 1.7 gives 9, a climb of 0.5 gives 2 and a radius of
    // 0.35 gives 4.
    walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Extra cells around a tile let erosion and the ledge filter see past its edge; without them,
    // neighbouring tiles would not meet. A radius of 4 cells gives a border of 7, which leaves at
    // most 241 cells for the tile itself.
    border = walkableRadius + 3;
    if (s.tileSize + 2 * border > 255)
        return "a tile with its border must be at most 255 cells: lower the tile size or the agent "
               "radius";
    if (input.floors.empty()) return "there is no walkable floor";

    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const NavShape& f : input.floors) {
        if (f.kind != NavShapeKind::Box) return "a floor must be a box";
        if (!std::isfinite(f.center.x) || !std::isfinite(f.center.y) ||
            !std::isfinite(f.center.z) || !std::isfinite(f.size.x) || !std::isfinite(f.size.z) ||
            !std::isfinite(f.yaw))
            return "a floor has a position or size that is not a number";
        float bmin[3], bmax[3];
        NavShapeBounds(f, 0, bmin, bmax);
        lo[0] = std::min(lo[0], bmin[0]);
        lo[2] = std::min(lo[2], bmin[2]);
        hi[0] = std::max(hi[0], bmax[0]);
        hi[2] = std::max(hi[2], bmax[2]);
        // Only tops count for the height range, since only tops are rasterized.
        lo[1] = std::min(lo[1], f.top());
        hi[1] = std::max(hi[1], f.top());
    }
    tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    // Rounded up, so the last tiles may reach past the floors: a 20 m span with 4.8 m tiles gives
    // 5 tiles, 24 m in all.
    tilesX = std::max(1, static_cast<int>(std::ceil((hi[0] - lo[0]) / tileWorld)));
    tilesZ = std::max(1, static_cast<int>(std::ceil((hi[2] - lo[2]) / tileWorld)));
    if (static_cast<long long>(tilesX) * tilesZ > 16384)
        return "the floors span more than 16384 tiles: raise the cell size or the tile size";
    // The height origin leaves ten cells under the lowest floor. With that floor at 0 and 0.2 m
    // cells it is -1.99999, so the floor lies 9.99995 cells up and rounds to 10.
    origin[0] = lo[0];
    // Heights are kept in whole cells, rounded up: an origin a hair under a whole number of
    // cells below the lowest floor keeps that floor's top (the usual cafe floor) exact.
    origin[1] = lo[1] - 10.0f * s.cellHeight + 1e-5f;
    origin[2] = lo[2];
    maxY = hi[1] + s.agentHeight + 1.0f;
    return {};
}

// When this holds, a tile index covers the same ground in both grids. A floor that grows on its
// far side within the last tile keeps the grid; one that moves the lowest corner does not.
bool NavGrid::SameAs(const NavGrid& o) const {
    return origin[0] == o.origin[0] && origin[1] == o.origin[1] && origin[2] == o.origin[2] &&
           maxY == o.maxY && tilesX == o.tilesX && tilesZ == o.tilesZ &&
           walkableHeight == o.walkableHeight && walkableClimb == o.walkableClimb &&
           walkableRadius == o.walkableRadius && border == o.border && tileWorld == o.tileWorld;
}

void NavGrid::TileBounds(int tx, int tz, float by, float bmin[3], float bmax[3]) const {
    bmin[0] = origin[0] + static_cast<float>(tx) * tileWorld - by;
    bmin[1] = origin[1];
    bmin[2] = origin[2] + static_cast<float>(tz) * tileWorld - by;
    bmax[0] = origin[0] + static_cast<float>(tx + 1) * tileWorld + by;
    bmax[1] = maxY;
    bmax[2] = origin[2] + static_cast<float>(tz + 1) * tileWorld + by;
}

// Comparing in both directions lists a moved shape twice, at its old and its new place, so the
// tiles it left are rebuilt as well as those it reached. Tiles are numbered row by row: (3, 2) on
// a grid 5 wide is 13.
std::vector<int> NavChangedTiles(const NavBuildInput& before, const NavBuildInput& after,
                                 const NavGrid& grid, const NavBuildSettings& settings) {
    std::vector<const NavShape*> changed;
    Unmatched(before.floors, after.floors, changed);
    Unmatched(after.floors, before.floors, changed);
    Unmatched(before.obstacles, after.obstacles, changed);
    Unmatched(after.obstacles, before.obstacles, changed);
    std::vector<int> tiles;
    if (changed.empty()) return tiles;
    // Six floats for each shape, its minimum corner and then its maximum.
    std::vector<float> bounds(changed.size() * 6);
    for (std::size_t i = 0; i < changed.size(); ++i)
        NavShapeBounds(*changed[i], 0, &bounds[i * 6], &bounds[i * 6 + 3]);
    // Must match the border Rasterize uses. With a smaller pad, a tile whose border alone is
    // touched would keep an outdated edge.
    const float pad = static_cast<float>(grid.border) * settings.cellSize;
    for (int tz = 0; tz < grid.tilesZ; ++tz)
        for (int tx = 0; tx < grid.tilesX; ++tx) {
            float bmin[3], bmax[3];
            grid.TileBounds(tx, tz, pad, bmin, bmax);
            for (std::size_t i = 0; i < changed.size(); ++i)
                if (Overlaps(&bounds[i * 6], &bounds[i * 6 + 3], bmin, bmax)) {
                    tiles.push_back(tz * grid.tilesX + tx);
                    // One hit is enough, and stopping here lists a tile only once.
                    break;
                }
        }
    return tiles;
}

NavTileRasterizer::NavTileRasterizer(const NavBuildInput& input, const NavBuildSettings& settings,
                                     const NavGrid& grid)
    : input_(input), settings_(settings), grid_(grid) {}

// Returns an empty string on success, also when no floor reaches the tile and `layers` stays
// empty. The caller owns the data of the layers it gets and frees it with dtFree; `layers` is
// cleared on entry without freeing anything, so earlier data must already have been taken over.
std::string NavTileRasterizer::Rasterize(int tx, int tz, dtTileCacheCompressor& compressor,
                                         std::vector<NavLayerData>& layers) const {
    layers.clear();
    const float cs = settings_.cellSize, ch = settings_.cellHeight;
    const int side = settings_.tileSize + 2 * grid_.border;
    float bmin[3], bmax[3];
    grid_.TileBounds(tx, tz, static_cast<float>(grid_.border) * cs, bmin, bmax);

    std::vector<const NavShape*> floors;
    for (const NavShape& f : input_.floors) {
        float fmin[3], fmax[3];
        NavShapeBounds(f, 0, fmin, fmax);
        if (Overlaps(fmin, fmax, bmin, bmax)) floors.push_back(&f);
    }
    if (floors.empty()) return {};

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldFree> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, side, side, bmin, bmax, cs, ch))
        return "out of memory for a tile's heightfield";
    // Only the tops of the floors are walkable; rasterizing the tops alone keeps the space under
    // a floor from showing up as a second, unreachable layer.
    for (const NavShape* f : floors) {
        Vector3 c[4];
        f->Footprint(c);
        const float top = f->top();
        float verts[12];
        for (int i = 0; i < 4; ++i) {
            verts[i * 3 + 0] = c[i].x;
            verts[i * 3 + 1] = top;
            verts[i * 3 + 2] = c[i].z;
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2 cover the footprint.
        const int tris[6] = {0, 1, 2, 0, 2, 3};
        const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
        if (!rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf, grid_.walkableClimb))
            return "a floor could not be rasterized";
    }
    // These filters work on the solid spans, so they run before the compact form is built. The
    // ledge filter also rejects the outermost cells of the heightfield, which fall in the border.
    rcFilterLowHangingWalkableObstacles(&ctx, grid_.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, grid_.walkableHeight, grid_.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, grid_.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, grid_.walkableHeight, grid_.walkableClimb, *hf, *chf))
        return "out of memory for a tile's compact heightfield";
    hf.reset();

    // Static obstacles block every floor cell where an agent standing there would reach into
    // them: from one agent height below their bottom up to their top. The erosion below then
    // keeps the walkable area an agent radius away from them, corners rounded.
    for (const NavShape& o : input_.obstacles) {
        float omin[3], omax[3];
        NavShapeBounds(o, 0, omin, omax);
        if (!Overlaps(omin, omax, bmin, bmax)) continue;
        // With an agent 1.8 m high, a shelf whose bottom is at 2.5 blocks from 0.7 up, so a floor
        // at 0 stays open beneath it; with its bottom at 1.0 it blocks from -0.8 and closes that
        // floor.
        const float hmin = std::max(o.bottom() - settings_.agentHeight, bmin[1]);
        const float hmax = o.top();
        // Nothing is left to block when the top lies below the grid's lowest height.
        if (hmax < hmin) continue;
        if (o.kind == NavShapeKind::Box) {
            Vector3 c[4];
            o.Footprint(c);
            float verts[12];
            for (int i = 0; i < 4; ++i) {
                verts[i * 3 + 0] = c[i].x;
                verts[i * 3 + 1] = hmin;
                verts[i * 3 + 2] = c[i].z;
            }
            rcMarkConvexPolyArea(&ctx, verts, 4, hmin, hmax, RC_NULL_AREA, *chf);
        } else {
            // Starting at hmin with height hmax - hmin gives a cylinder the same blocked range as
            // a box.
            const float pos[3] = {o.center.x, hmin, o.center.z};
            rcMarkCylinderArea(&ctx, pos, o.radius, hmax - hmin, RC_NULL_AREA, *chf);
        }
    }
    // Has to follow the marking, or obstacles would get no agent radius of clearance.
    if (!rcErodeWalkableArea(&ctx, grid_.walkableRadius, *chf)) return "a tile could not be eroded";

    std::unique_ptr<rcHeightfieldLayerSet, LayerSetFree> lset(rcAllocHeightfieldLayerSet());
    // Passing the border cuts it off again, so the layers hold only the tile's own cells. Floors
    // above one another come out as separate layers.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, grid_.border, grid_.walkableHeight, *lset))
        return "a tile's height layers could not be built";

    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header;
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour's tile y is the grid's z.
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        NavLayerData out;
        const dtStatus st = dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                                  layer.cons, &out.data, &out.size);
        if (dtStatusFailed(st)) {
            // Layers already stored for this tile are freed, so that a failure hands the caller
            // nothing to release.
            for (NavLayerData& l : layers) dtFree(l.data);
            layers.clear();
            return "a tile's layer could not be stored";
        }
        layers.push_back(out);
    }
    return {};
}

}  // namespace engine
