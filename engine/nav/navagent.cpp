#include "engine/nav/navagent.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/navmover.hpp"
#include "engine/nav/navsystem.hpp"

namespace engine {

namespace {
// Closer than this, the object is where the agent put it: it was not moved by anyone else.
constexpr float kMovedAway = 1e-3f;
}  // namespace

NavAgent::NavAgent() : mover_(std::make_unique<NavMover>()) {}

NavAgent::NavAgent(const NavAgent& o)
    : Behaviour(o),
      speed(o.speed),
      acceleration(o.acceleration),
      angularSpeed(o.angularSpeed),
      stoppingDistance(o.stoppingDistance),
      autoBraking(o.autoBraking),
      radius(o.radius),
      height(o.height),
      baseOffset(o.baseOffset),
      mover_(std::make_unique<NavMover>()) {}

NavAgent::~NavAgent() {
    if (system_) system_->Remove(*this);
}

Vector3 NavAgent::Foot() const { return transform().position() - Vector3(0, baseOffset, 0); }

void NavAgent::OnEnable() {
    if (Scene* scene = gameObject().scene()) scene->System<NavSystem>().Add(*this);
}

void NavAgent::OnDisable() {
    if (system_) system_->Remove(*this);
    placePending_ = true;
}

bool NavAgent::SetDestination(Vector3 target) {
    mover_->SetDestination(target);
    if (system_ && system_->built() && !mover_->placed() && !placePending_) {
        Log::Line("navigation: agent '" + name() + "' is not on the navigation mesh");
        return false;
    }
    return true;
}

Vector3 NavAgent::destination() const { return mover_->destination(); }

void NavAgent::ResetPath() { mover_->ResetPath(); }

bool NavAgent::Warp(Vector3 position) {
    mover_->ResetPath();
    transform().set_position(position + Vector3(0, baseOffset, 0));
    placePending_ = true;
    if (!system_) return true;
    system_->EnsureCurrent();
    Settle(*system_);
    if (!mover_->placed()) return false;
    lastAt_ = mover_->position() + Vector3(0, baseOffset, 0);
    transform().set_position(lastAt_);
    written_ = transform().position();
    wrote_ = true;
    seen_ = transform().version();
    return true;
}

void NavAgent::set_isStopped(bool value) {
    isStopped_ = value;
    mover_->SetStopped(value);
}

Vector3 NavAgent::velocity() const { return system_ ? mover_->velocity() : Vector3(0); }

float NavAgent::remainingDistance() const {
    return system_ ? mover_->RemainingDistance(system_->world()) : 0;
}

bool NavAgent::pathPending() const { return mover_->pathPending(); }

bool NavAgent::hasPath() const { return mover_->hasPath(); }

bool NavAgent::isOnNavMesh() const {
    if (!system_) return false;
    // The mesh as the scene is now (tiles still being built again a slice at a time are
    // finished first); an agent asked before its first navigation step, whose polygon went
    // with them or that found no mesh before they landed is put on the mesh now.
    system_->EnsureCurrent();
    if (placePending_ || (!mover_->placed() && triedAt_ != system_->world().version()))
        const_cast<NavAgent*>(this)->Settle(*system_);
    return mover_->placed();
}

void NavAgent::Settle(NavSystem& system) {
    NavWorld& world = system.world();
    // Not changed since the agent's last step, the object stands where the agent put it.
    const bool movedAway = wrote_ && transform().version() != seen_ &&
                           Magnitude(transform().position() - written_) > kMovedAway;
    // Put on the mesh when it joins, when the mesh was rebuilt, and when something else moved
    // its object (a warp, a parent carrying it); an agent that could not be placed tries
    // again once the mesh has changed.
    if (placePending_ || movedAway || (!mover_->placed() && triedAt_ != world.version())) {
        placePending_ = false;
        triedAt_ = world.version();
        if (mover_->Place(world, Foot())) {
            written_ = transform().position();
            lastAt_ = mover_->position() + Vector3(0, baseOffset, 0);
            wrote_ = false;
        }
    }
    if (mover_->placed() && mover_->pathPending() && !mover_->queued)
        system.planner().Request(*mover_);
}

void NavAgent::Walk(NavWorld& world, float dt) {
    // Standing still where it stood, with nothing that moved its object since: the step would
    // change nothing (a crowd waiting in line costs next to nothing).
    if (wrote_ && mover_->Idle(speed) && transform().version() == seen_ &&
        mover_->position() + Vector3(0, baseOffset, 0) == lastAt_)
        return;
    // Nothing but the agent changed its object since its last step.
    const bool untouched = wrote_ && transform().version() == seen_;
    NavMotion motion;
    motion.speed = speed;
    motion.acceleration = acceleration;
    motion.stoppingDistance = stoppingDistance;
    motion.autoBraking = autoBraking;
    mover_->Step(world, motion, dt);
    if (!mover_->placed()) return;
    Transform& t = transform();
    const Vector3 at = mover_->position() + Vector3(0, baseOffset, 0);
    // An object put down on the mesh (within a millimetre of it) is left exactly where it
    // was until the agent walks.
    if (at != lastAt_ || Magnitude(t.position() - at) > kMovedAway) t.set_position(at);
    lastAt_ = at;
    written_ = t.position();
    wrote_ = true;

    const Vector3 v = mover_->velocity();
    const Vector3 flat(v.x, 0, v.z);
    const bool facing = untouched && faces_ && flat == facedAlong_;
    faces_ = false;
    if (!facing && angularSpeed > 0 && dt > 0 && Magnitude(flat) > 1e-4f) {
        const Quaternion now = t.rotation();
        const Quaternion goal = LookRotation(flat);
        const float angle = Angle(now, goal);
        const float most = angularSpeed * dt;
        if (angle > 1e-3f)
            t.set_rotation(angle <= most ? goal : Slerp(now, goal, most / angle));
        else
            faces_ = true;
        facedAlong_ = flat;
    }
    faces_ = faces_ || facing;
    seen_ = t.version();
}

CAFE_REGISTER(NavAgent) {
    type.Base<Behaviour>()
        .Field("speed", &NavAgent::speed)
        .Field("acceleration", &NavAgent::acceleration)
        .Field("angularSpeed", &NavAgent::angularSpeed)
        .Field("stoppingDistance", &NavAgent::stoppingDistance)
        .Field("autoBraking", &NavAgent::autoBraking)
        .Field("radius", &NavAgent::radius)
        .Field("height", &NavAgent::height)
        .Field("baseOffset", &NavAgent::baseOffset)
        .Property<Vector3>(
            "destination", [](NavAgent& a) { return a.destination(); },
            [](NavAgent& a, const Vector3& v) { a.SetDestination(v); })
        .Property<bool>(
            "isStopped", [](NavAgent& a) { return a.isStopped(); },
            [](NavAgent& a, const bool& v) { a.set_isStopped(v); })
        .Property<Vector3>("velocity", [](NavAgent& a) { return a.velocity(); })
        .Property<float>("remainingDistance", [](NavAgent& a) { return a.remainingDistance(); })
        .Property<bool>("pathPending", [](NavAgent& a) { return a.pathPending(); })
        .Property<bool>("hasPath", [](NavAgent& a) { return a.hasPath(); })
        .Property<bool>("isOnNavMesh", [](NavAgent& a) { return a.isOnNavMesh(); })
        .Method("ResetPath", &NavAgent::ResetPath);
}

}  // namespace engine
