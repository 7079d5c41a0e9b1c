#pragma once
// NavTileRasterizer: turns the floors and static obstacles over one tile into the height
// layers that the tile cache keeps, so that run-time obstacles can later be carved into a
// tile again without going back to the geometry.
#include <string>
#include <vector>

#include "engine/nav/navtypes.hpp"

struct dtTileCacheCompressor;

namespace engine {

// Cell counts derived from the settings, shared by the rasterizer and the tile cache.
struct NavGrid {
    float origin[3] = {0, 0, 0};  // the grid's minimum corner
    float maxY = 0;               // the grid's top
    int tilesX = 0, tilesZ = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;  // in cells
    int border = 0;                                                 // cells around a tile
    float tileWorld = 0;                                            // a tile's side in metres

    // Fits a grid over the floors. Empty text on success, else what is wrong.
    std::string Fit(const NavBuildInput& input, const NavBuildSettings& settings);
    // The same cells and tiles (so that a tile built on one fits the other).
    bool SameAs(const NavGrid& other) const;
    // The world bounds on X and Z of tile (tx, tz) grown by `by` on every side.
    void TileBounds(int tx, int tz, float by, float bmin[3], float bmax[3]) const;
};

// One compressed layer, allocated with Detour's allocator; the tile cache takes it over.
struct NavLayerData {
    unsigned char* data = nullptr;
    int size = 0;
};

class NavTileRasterizer {
  public:
    NavTileRasterizer(const NavBuildInput& input, const NavBuildSettings& settings,
                      const NavGrid& grid);

    // Fills `layers` with the layers of tile (tx, tz) (none where no floor reaches). Empty text
    // on success, else what went wrong.
    std::string Rasterize(int tx, int tz, dtTileCacheCompressor& compressor,
                          std::vector<NavLayerData>& layers) const;

  private:
    const NavBuildInput& input_;
    const NavBuildSettings& settings_;
    const NavGrid& grid_;
};

// The footprint of `shape` grown by `by` on every side, as the world bounds on X and Z.
void NavShapeBounds(const NavShape& shape, float by, float bmin[3], float bmax[3]);

// The tiles (as tz * tilesX + tx, in order) whose layers differ between a build from `before`
// and one from `after` on the same grid: those the floors and static obstacles found in only
// one of them reach, as far as the rasterizer looks around a tile.
std::vector<int> NavChangedTiles(const NavBuildInput& before, const NavBuildInput& after,
                                 const NavGrid& grid, const NavBuildSettings& settings);

}  // namespace engine
