#pragma once
// NavSystem: the navigation of one scene (scene.System<NavSystem>()). It builds the mesh from
// the scene's NavFloor, NavStatic and enabled NavObstacle components the first time anything
// needs it (normally the first navigation step after the scene has loaded), builds again the
// tiles under floors and static obstacles that are switched, carves obstacles in and out as
// they are switched, and in its frame step plans the agents' paths within a budget and moves
// every agent once: the cost grows with the number of agents.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"
#include "engine/nav/navplanner.hpp"
#include "engine/nav/navtypes.hpp"
#include "engine/nav/navworld.hpp"

namespace engine {

class Scene;
class NavAgent;
class NavObstacle;
class NavStatic;

class NavSystem final : public SceneSystem {
  public:
    explicit NavSystem(Scene& scene);
    ~NavSystem() override;

    // Agents move before the tweens and animators read where they are.
    int order() const override { return -10; }
    void FrameStep(float delta) override;

    // Used by the next build.
    NavBuildSettings settings;
    // Path search steps per frame, shared by all agents (one path in a cafe takes 10 to 200).
    int pathBudget = 2048;
    // Tiles built again per frame step after a floor or static obstacle was switched (each
    // costs a fraction of a millisecond; a purchase switches 2 to 12).
    int tilesPerFrame = 1;
    // Where a whole build of the scene's mesh keeps its layers, so that the next start of the
    // same scene reads them instead of rasterizing every tile (the user's cache folder; empty
    // keeps nothing).
    std::filesystem::path cacheFolder = NavBuildCache::DefaultFolder();

    // Brings the mesh up to the scene as it is now: only the tiles that switched floors and
    // static obstacles reach are built again while the floors span the same area, the whole
    // mesh otherwise. False (with a console line) when the scene has no usable floor; agents
    // then stand still until a later build succeeds.
    bool Build();
    // Builds unless built and nothing it was built from was switched since. Tiles that frame
    // steps are building again a slice at a time are left to them: a path query meanwhile
    // finds its way on the mesh the agents walk (the old tiles until the new ones land).
    void EnsureBuilt();
    // As EnsureBuilt, and finishes the waiting tiles: the mesh as the scene is now (for a warp
    // and for an agent asked whether it stands on the mesh).
    void EnsureCurrent();
    // A floor or static obstacle was switched: rebuild before the next use.
    void MarkStale() { stale_ = true; }
    bool built() const { return world_.built(); }
    NavWorld& world() { return world_; }
    NavPlanner& planner() { return planner_; }
    int agentCount() const { return static_cast<int>(agents_.size()); }

    bool CalculatePath(Vector3 from, Vector3 to, NavPath& path);
    bool SamplePosition(Vector3 p, float maxDistance, Vector3& hit);

    // Agents and obstacles join while enabled.
    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);
    void Add(NavObstacle& obstacle);
    void Remove(NavObstacle& obstacle);
    // A static obstacle just switched on: once its shape has held still for kSettleSeconds,
    // the tiles it reaches are built again if it now differs from what the mesh was built with.
    void Watch(NavStatic& marker);
    static constexpr float kSettleSeconds = 0.25f;

  private:
    void Carve(NavObstacle& obstacle);
    void Uncarve(NavObstacle& obstacle);
    void SyncObstacles();
    void WatchSettling(float delta);
    NavBuildInput Gather();
    void BuildInSlices();
    void StepTiles(int tiles);
    // After a build or tiles built again: obstacles carved again, agents put on the mesh or
    // sent to plan their way again. `generation` is the world's before it.
    void Landed(unsigned generation);

    // A static obstacle switched on, until its shape holds still.
    struct Settling {
        Ref<NavStatic> marker;
        NavShape last;    // its shape at the previous frame step
        NavShape built;   // its shape when the mesh was last built
        float still = 0;  // seconds its shape has not changed
    };

    Scene& scene_;
    NavWorld world_;
    NavPlanner planner_;
    std::vector<NavAgent*> agents_;
    std::vector<NavObstacle*> obstacles_;
    std::vector<Settling> settling_;
    bool stale_ = true;
};

}  // namespace engine
