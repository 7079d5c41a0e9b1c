#include "engine/nav/navsystem.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navmover.hpp"
#include "engine/nav/navobstacle.hpp"

namespace engine {

NavSystem::NavSystem(Scene& scene) : scene_(scene) {}

NavSystem::~NavSystem() {
    for (NavAgent* a : agents_) a->system_ = nullptr;
    for (NavObstacle* o : obstacles_) o->system_ = nullptr;
}

NavBuildInput NavSystem::Gather() {
    stale_ = false;
    NavBuildInput input;
    for (NavFloor* f : scene_.FindObjectsOfType<NavFloor>())
        input.floors.push_back(f->WorldShape());
    for (NavStatic* s : scene_.FindObjectsOfType<NavStatic>())
        input.obstacles.push_back(s->WorldShape());
    for (Settling& w : settling_)
        if (NavStatic* s = w.marker.get()) w.built = s->WorldShape();
    return input;
}

bool NavSystem::Build() {
    const NavBuildInput input = Gather();
    const unsigned generation = world_.generation();
    world_.KeepBuilds(NavBuildCache(cacheFolder, scene_.name()));
    const bool ok = world_.Rebuild(input, settings);
    if (!ok) Log::Line("navigation: no mesh for scene '" + scene_.name() + "': " + world_.error());
    Landed(generation);
    return ok;
}

void NavSystem::BuildInSlices() {
    const NavBuildInput input = Gather();
    const unsigned generation = world_.generation();
    world_.KeepBuilds(NavBuildCache(cacheFolder, scene_.name()));
    if (!world_.BeginRebuild(input, settings))
        Log::Line("navigation: no mesh for scene '" + scene_.name() + "': " + world_.error());
    Landed(generation);
}

void NavSystem::StepTiles(int tiles) {
    const unsigned generation = world_.generation();
    world_.StepRebuild(tiles);
    Landed(generation);
}

void NavSystem::Landed(unsigned generation) {
    if (world_.generation() != generation) {
        // Built anew: the obstacles are carved again and every agent is put on the new mesh.
        for (NavObstacle* o : obstacles_) {
            o->carved_ = 0;
            Carve(*o);
        }
        world_.Update();
        for (NavAgent* a : agents_) a->placePending_ = true;
    } else if (world_.rebuiltTiles() > 0) {
        // Some tiles were built again, the carved obstacles with them; one switched on while the
        // mesh waited for this is carved now. An agent whose polygon went is put on the mesh
        // again, as after a full build; every agent plans its way again (it may now be open or
        // shorter).
        SyncObstacles();
        world_.Update();
        for (NavAgent* a : agents_)
            if (!a->mover_->OnTilesRebuilt(world_)) a->placePending_ = true;
    }
}

void NavSystem::EnsureBuilt() {
    if (stale_) Build();
}

void NavSystem::EnsureCurrent() {
    if (stale_)
        Build();
    else if (world_.waitingTiles() > 0)
        StepTiles(world_.waitingTiles());
}

void NavSystem::Carve(NavObstacle& o) {
    o.carvedShape_ = o.WorldShape();
    o.shapeVersion_ = o.transform().version();
    o.shapeFrom_ = o.OwnShape();
    o.carvedGeneration_ = world_.generation();
    o.carvedFor_ = o.carve;
    if (o.carve && world_.built()) o.carved_ = world_.AddObstacle(o.carvedShape_);
}

void NavSystem::Uncarve(NavObstacle& o) {
    if (o.carved_ && o.carvedGeneration_ == world_.generation()) world_.RemoveObstacle(o.carved_);
    o.carved_ = 0;
}

void NavSystem::SyncObstacles() {
    // Obstacles that moved, turned, grew or were told not to carve any more are carved anew.
    if (!world_.built()) return;
    for (NavObstacle* o : obstacles_) {
        if (o->carvedFor_ == o->carve && o->carvedGeneration_ == world_.generation()) {
            // Nothing it is worked out from changed: the transform's version is bumped by
            // every change of the object's pose or of a parent's.
            const Transform& t = o->transform();
            if (t.version() == o->shapeVersion_ && o->OwnShape() == o->shapeFrom_) continue;
            if (o->WorldShape() == o->carvedShape_) {
                o->shapeVersion_ = t.version();
                o->shapeFrom_ = o->OwnShape();
                continue;
            }
        }
        Uncarve(*o);
        Carve(*o);
    }
}

void NavSystem::Watch(NavStatic& marker) {
    for (const Settling& w : settling_)
        if (w.marker == &marker) return;
    const NavShape now = marker.WorldShape();
    // Not yet built with it: the build its switch asks for sets `built`.
    settling_.push_back({&marker, now, now, 0});
}

void NavSystem::WatchSettling(float delta) {
    std::size_t keep = 0;
    for (std::size_t i = 0; i < settling_.size(); ++i) {
        Settling& w = settling_[i];
        const NavStatic* s = w.marker.get();
        if (!s || !s->gameObject().activeInHierarchy()) continue;  // its switch-off rebuilds
        const NavShape now = s->WorldShape();
        if (!(now == w.last)) {
            w.last = now;
            w.still = 0;
        } else {
            w.still += delta;
        }
        if (w.still < kSettleSeconds) {
            if (keep != i) settling_[keep] = std::move(w);
            ++keep;
            continue;
        }
        // Settled: built again where the mesh has it at another size or place.
        if (!(now == w.built)) MarkStale();
    }
    settling_.resize(keep);
}

void NavSystem::FrameStep(float delta) {
    WatchSettling(delta);
    // A switch while the mesh stands rebuilds its tiles over the next frames; the first build
    // is made whole.
    if (stale_ && world_.built())
        BuildInSlices();
    else if (stale_)
        Build();
    if (world_.waitingTiles() > 0) StepTiles(tilesPerFrame);
    SyncObstacles();
    if (world_.Update())
        for (NavAgent* a : agents_) a->mover_->OnMeshChanged(world_);
    for (NavAgent* a : agents_) a->Settle(*this);
    planner_.Process(world_, pathBudget);
    for (NavAgent* a : agents_) a->Walk(world_, delta);
}

bool NavSystem::CalculatePath(Vector3 from, Vector3 to, NavPath& path) {
    EnsureBuilt();
    SyncObstacles();
    if (world_.Update())
        for (NavAgent* a : agents_) a->mover_->OnMeshChanged(world_);
    return world_.CalculatePath(from, to, path);
}

bool NavSystem::SamplePosition(Vector3 p, float maxDistance, Vector3& hit) {
    EnsureBuilt();
    return world_.SamplePosition(p, maxDistance, hit);
}

void NavSystem::Add(NavAgent& a) {
    if (a.system_ == this) return;
    a.system_ = this;
    a.slot_ = agents_.size();
    a.placePending_ = true;
    agents_.push_back(&a);
}

void NavSystem::Remove(NavAgent& a) {
    if (a.system_ != this) return;
    planner_.Cancel(*a.mover_);
    if (a.slot_ < agents_.size() && agents_[a.slot_] == &a) {
        agents_[a.slot_] = agents_.back();
        agents_[a.slot_]->slot_ = a.slot_;
        agents_.pop_back();
    }
    a.system_ = nullptr;
}

void NavSystem::Add(NavObstacle& o) {
    if (o.system_ == this) return;
    o.system_ = this;
    o.slot_ = obstacles_.size();
    obstacles_.push_back(&o);
    o.carved_ = 0;
    // Before the first build the build itself carves it.
    if (!stale_) Carve(o);
}

void NavSystem::Remove(NavObstacle& o) {
    if (o.system_ != this) return;
    Uncarve(o);
    if (o.slot_ < obstacles_.size() && obstacles_[o.slot_] == &o) {
        obstacles_[o.slot_] = obstacles_.back();
        obstacles_[o.slot_]->slot_ = o.slot_;
        obstacles_.pop_back();
    }
    o.system_ = nullptr;
}

}  // namespace engine
