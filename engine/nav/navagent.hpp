#pragma once
// NavAgent: walks its object over the scene's navigation mesh. Give it a destination and it
// plans a path there and moves the object's transform along it at its speed, speeding up and
// braking at its acceleration and turning toward where it goes at its angular speed. An agent
// that has arrived, was stopped or lost its path reports a velocity of exactly zero, which is
// what the workers wait for.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class NavMover;
class NavSystem;
class NavWorld;

class NavAgent : public Behaviour {
  public:
    NavAgent();
    NavAgent(const NavAgent& other);  // the authored values; the copy starts without a path
    ~NavAgent() override;

    float speed = 3.5f;           // metres per second at most
    float acceleration = 8.0f;    // metres per second per second, speeding up and braking
    float angularSpeed = 120.0f;  // degrees per second of turning toward the motion
    float stoppingDistance = 0;   // arrived this far (along the path) before the destination
    bool autoBraking = true;      // slow down so as to stop at the destination
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0;  // the object stands this high above the mesh

    // Plans a path to `target` (or, off the mesh, to the nearest point on it); the path is
    // ready at the latest after this frame's navigation step. False when the agent stands
    // off the mesh.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    // Drops the path: the agent stands still at once.
    void ResetPath();
    // Puts the agent at the point of the mesh nearest `position`, without a path.
    bool Warp(Vector3 position);
    bool isStopped() const { return isStopped_; }
    // While stopped the agent stands still (velocity exactly zero at once) and keeps its path.
    void set_isStopped(bool value);

    Vector3 velocity() const;
    // Along the path to its end; once arrived, what was left of it (the stopping distance).
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavSystem;
    // The navigation step, in two halves around the path planning.
    void Settle(NavSystem& system);
    void Walk(NavWorld& world, float dt);
    Vector3 Foot() const;

    std::unique_ptr<NavMover> mover_;
    NavSystem* system_ = nullptr;
    std::size_t slot_ = 0;  // index in the system's list
    bool isStopped_ = false;
    bool placePending_ = true;
    unsigned triedAt_ = ~0u;    // the mesh version a failed placement was tried on
    Vector3 written_{0, 0, 0};  // where the object was after the agent's last step
    Vector3 lastAt_{0, 0, 0};   // where the agent last had its object stand
    bool wrote_ = false;
    unsigned seen_ = 0;  // the transform's version after the agent's last step
    // The flat velocity the agent last turned toward, when that step found it already facing
    // it: with the same velocity and nothing else having turned it, it still does.
    Vector3 facedAlong_{0, 0, 0};
    bool faces_ = false;
};

}  // namespace engine
