#pragma once
// NavWorld: the walkable area of a scene as a Detour navigation mesh, built from floor boxes
// and static obstacles, with obstacles that are carved in and out at run time through
// Detour's tile cache; and the queries on it: nearest point on the mesh, paths with corners.
// It knows nothing of scenes: NavSystem feeds it from one.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/nav/navcache.hpp"
#include "engine/nav/navtypes.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// Detour's 32-bit polygon reference (checked against dtPolyRef where Detour is included).
using NavPolyRef = unsigned int;

class NavWorld {
  public:
    using ObstacleId = std::uint32_t;

    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Builds the mesh anew (run-time obstacles are dropped). False, with error() saying why,
    // when the input or the settings cannot make one; the world is then empty.
    bool Build(const NavBuildInput& input, const NavBuildSettings& settings = {});
    // Where a whole build keeps its layers and looks for those of an earlier one made from the
    // same input and settings (none by default), and where the tiles a switch builds again are
    // kept for the input they were built from. The mesh comes out the same either way.
    void KeepBuilds(NavBuildCache cache);
    // The last whole build read its layers from the cache instead of rasterizing the tiles.
    bool builtFromCache() const;
    // Brings a built mesh up to `input`. With the same settings and a grid that stays the same
    // (the floors span the same rectangle and heights), only the tiles that the floors and
    // static obstacles added, removed or moved since reach are built again; the run-time
    // obstacles stay and are carved into them again, and generation() stays. Otherwise, and
    // when nothing was built yet, as Build.
    bool Rebuild(const NavBuildInput& input, const NavBuildSettings& settings = {});
    // Rebuild a slice at a time: notes the tiles that `input` changes (joining those still
    // waiting from an earlier call) and leaves the mesh as it is; StepRebuild builds them.
    // When the tiles cannot be rebuilt on their own (new settings or grid, nothing built
    // yet) it builds the whole mesh at once, as Build.
    bool BeginRebuild(const NavBuildInput& input, const NavBuildSettings& settings = {});
    // Builds up to `tiles` of the waiting tiles again and puts each in place, its run-time
    // obstacles carved into it (agents walk on the old tile until its new one lands). True
    // when the polygons changed. A tile that fails builds the whole mesh anew.
    bool StepRebuild(int tiles);
    // Tiles noted by BeginRebuild and not yet built.
    int waitingTiles() const;
    // The tiles the last Build, Rebuild or StepRebuild made (all of them for a Build).
    int rebuiltTiles() const;
    // Of the tiles the last StepRebuild or Rebuild made, those whose layers were read from the
    // cache folder (kept by an earlier switch to the same input) instead of rasterized.
    int tilesReadFromCache() const;
    void Clear();
    bool built() const;
    const std::string& error() const;
    const NavBuildSettings& settings() const;

    // A run-time obstacle, carved at the next Update. Agents keep an agent radius away from
    // it, and from one agent height under it up to its top. 0 when it cannot be added.
    ObstacleId AddObstacle(const NavShape& shape);
    void RemoveObstacle(ObstacleId id);
    int obstacleCount() const;
    // Re-carves the tiles that obstacle changes touched. True when the polygons changed.
    bool Update();
    // Bumped whenever polygons changed: polygon references taken before may be stale.
    unsigned version() const;
    // Bumped by every Build: Detour objects made on the old mesh must be made again.
    unsigned generation() const;

    // The point of the mesh nearest to `p` within the box of these half extents.
    bool FindNearest(Vector3 p, Vector3 halfExtents, Vector3& point, NavPolyRef* ref = nullptr);
    // The nearest point however far the mesh is (searching ever wider, up to a few hundred m).
    bool FindNearestAnywhere(Vector3 p, Vector3& point, NavPolyRef* ref = nullptr);
    // The nearest point no further than `maxDistance` from `p`.
    bool SamplePosition(Vector3 p, float maxDistance, Vector3& point);
    // A path between two points on the mesh (each may lie up to pathEndExtents() off it):
    // true with the corners when one is found, also when the target cannot be reached (status
    // Partial, ending as near to it as the mesh allows); false when an end is off the mesh.
    bool CalculatePath(Vector3 from, Vector3 to, NavPath& path);
    // How far a path's ends may lie from the mesh: two metres up or down, and sideways a
    // little more than the agent radius, so that a point by a wall counts as on the mesh but
    // one inside an obstacle does not.
    Vector3 pathEndExtents() const;

    // True when `p` lies within a millimetre of a line between tiles (on the floor plan). The
    // portals between tiles are clamped to the part both sides share, so a corner there comes
    // out a few micrometres apart depending on which portal the path finds it at.
    bool OnTileEdge(const float* p) const;

    int tileCount() const;
    int polyCount() const;

    // For the agents' steering and planning. Null until built.
    dtNavMesh* mesh();
    dtNavMeshQuery* query();
    const dtQueryFilter* filter() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
