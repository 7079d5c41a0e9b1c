#pragma once
// ContactSolver: pushes dynamic bodies out of the solid colliders they overlap, along the
// shortest way their constraints allow (a body frozen but for Y is lifted onto what is below
// it), stops the part of their velocity that points into the contact and lets them slide with
// some friction. Several passes per step settle a pile; the mass splits a push between two
// dynamic bodies.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/physics/physics_records.hpp"
#include "engine/physics/spatial_grid.hpp"

namespace engine {

class ContactSolver {
  public:
    using Records = std::vector<physics_detail::ColliderRecord>;
    using Bodies = std::vector<physics_detail::BodyRecord>;
    using LayerTest = std::function<bool(int, int)>;

    // Moves `position` of the bodies it pushes (and their colliders' shapes with them) and
    // sets their `pushed`. Returns how many pairs it looked at.
    int Solve(Records& colliders, Bodies& bodies, SpatialGrid& bodyGrid, SpatialGrid& staticGrid,
              const LayerTest& layers, int iterations, float friction);

  private:
    struct PairRef {
        int a, b;                  // collider records; `a` belongs to a simulated body
        std::uint64_t tested = 0;  // the count when it was last tested; 0: not yet
    };
    void Gather(const Records& colliders, const Bodies& bodies, SpatialGrid& bodyGrid,
                SpatialGrid& staticGrid, const LayerTest& layers);
    // The pairs of the collider at `i`, which belongs to a moving body.
    void GatherAround(const Records& colliders, const Bodies& bodies, SpatialGrid& bodyGrid,
                      SpatialGrid& staticGrid, const LayerTest& layers, int i);
    bool Resolve(Records& colliders, Bodies& bodies, PairRef& p, float friction);
    std::vector<PairRef> pairs_;
    std::vector<int> near_;  // what one query found, kept so that a step allocates nothing
    // Counts tests and pushes, so that a pair neither of whose bodies moved since its last test
    // is not tested again in the same step: its answer would be the same.
    std::uint64_t count_ = 0;
};

}  // namespace engine
