#pragma once
// NavObstacle: a box or upright cylinder that agents walk around while it is enabled (and its
// object active): switching it on carves it out of the navigation mesh, switching it off
// gives the space back. Moving it re-carves it. Only carving obstacles change the mesh; one
// with `carve` off is ignored by the agents (they do not steer around each other or around
// anything but the mesh). The buildings switch theirs on at the end of their pop-up.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/navtypes.hpp"
#include "engine/nav/navworld.hpp"

namespace engine {

class NavSystem;

class NavObstacle : public Behaviour {
  public:
    NavObstacle() = default;
    NavObstacle(const NavObstacle& other);
    ~NavObstacle() override;

    NavShapeKind shape = NavShapeKind::Box;
    Vector3 center{0, 0, 0};  // in the object's own space
    Vector3 size{1, 1, 1};    // box, in the object's own space
    float radius = 0.5f;      // cylinder
    float height = 2.0f;      // cylinder
    bool carve = true;

    // The shape in the world, after the object's position, yaw and scale.
    NavShape WorldShape() const;
    // The authored shape in the object's own space (its fields as one value).
    NavShape OwnShape() const { return {shape, center, size, radius, height, 0}; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;
    std::size_t slot_ = 0;
    NavWorld::ObstacleId carved_ = 0;
    NavShape carvedShape_;
    unsigned carvedGeneration_ = 0;
    bool carvedFor_ = false;  // `carve` as it was when last carved
    // What carvedShape_ was worked out from: while the transform's version and the authored
    // fields are these, the world shape is the same (an obstacle standing still costs a
    // comparison, not a walk of its matrix).
    unsigned shapeVersion_ = 0;
    NavShape shapeFrom_;
};

// The world shape of a box or cylinder authored in an object's own space.
NavShape NavShapeOf(const Transform& t, NavShapeKind kind, Vector3 center, Vector3 size,
                    float radius, float height);

}  // namespace engine
