/*
 * Redraws the floor line when something it depends on has changed. The physics step compares a
 * snapshot of the ends, the mesh version and the settings with the one taken after the last
 * drawing, and starts a search only if they differ. A second cache, one entry per child, lets a
 * redraw skip segments that already lie right. Clearing the snapshot's valid flag is how the other
 * methods force a new search.
 */
#include "game/customers/line_controller.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/sprite_renderer.hpp"
#include "engine/nav/navmesh.hpp"
#include "engine/nav/navsystem.hpp"
#include "game/economy/money_flow.hpp"

namespace cafe {

using namespace engine;

namespace {
// 1.16 has no exact binary form: (4 + 1) x 5 x 1.16 comes out a hair under 29, and a plain
// truncation would make it 28.
constexpr double kWholeUnitTolerance = 1e-4;
constexpr float kAimable = 1e-6f;  // shorter spans have no direction to aim along
}  // namespace

void LineController::SetEnds(Transform& start, Transform& end) {
    startPoint = &start;
    endPoint = &end;
    set = true;
    // Forces a search on the next step even if the ends are the same as before.
    drawn_.from.valid = false;
}

void LineController::SetWork(bool state) {
    set = state;
    drawn_.from.valid = false;
    if (state) return;
    // The segments' cache entries stay, but DrawPath also asks whether a segment is active, so
    // hidden ones are laid again later.
    for (Transform* child : transform().children()) child->gameObject().SetActive(false);
}

// Accepts a game object or a component of one. Null passes through both casts as null and so
// switches the line off, as does a missing money flow.
void LineController::SetEndsTo(Object* target) {
    Transform* end = nullptr;
    if (auto* o = dynamic_cast<GameObject*>(target)) end = &o->transform();
    if (auto* c = dynamic_cast<Component*>(target)) end = &c->transform();
    if (!end || !MoneyFlow::Instance) {
        SetWork(false);
        return;
    }
    SetEnds(MoneyFlow::Instance->transform(), *end);
}

void LineController::FixedUpdate() {
    if (!set) return;
    if (drawn_.from.valid && WhatIsDrawnFrom() == drawn_.from) return;
    StartRoutine(TryDrawPath());
}

LineController::Drawn LineController::WhatIsDrawnFrom() const {
    Drawn d;
    const Scene* scene = gameObject().scene();
    NavSystem* nav = scene ? scene->FindSystem<NavSystem>() : nullptr;
    // A snapshot left invalid never counts as a match, so the step keeps searching until the ends
    // and the navigation system exist.
    if (!nav || !startPoint || !endPoint) return d;
    d.valid = true;
    d.start = startPoint.get();
    d.end = endPoint.get();
    d.startAt = startPoint->position();
    d.endAt = endPoint->position();
    // The source points lie around the target along its own axes, so turning it on the spot
    // changes the search.
    d.endTurn = endPoint->rotation();
    d.meshVersion = nav->world().version();
    d.rotateTo = rotateTo;
    d.baseScale = baseScale;
    d.children = transform().childCount();
    return d;
}

std::vector<Vector3> LineController::SourcePoints(const Transform& end) {
    const Vector3 e = end.position();
    const Vector3 f = end.forward();
    const Vector3 r = end.right();
    return {e + 1.5f * f, e - 2.0f * f, e - f, e + 1.5f * r, e - 1.5f * r};
}

Routine LineController::TryDrawPath() {
    NavPath path;
    bool found = false;
    if (startPoint && endPoint) {
        const Vector3 target = startPoint->position() + vec::up;
        for (const Vector3& source : SourcePoints(*endPoint)) {
            if (NavMesh::CalculatePath(source, target, path) && !path.corners.empty()) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // The segments stay as they are, and the next step searches again.
        drawn_.from.valid = false;
        co_await Wait::EndOfFrame();
        co_return;
    }
    // DrawPath clears the valid flag, so the snapshot must be taken after it, or each step would
    // search anew.
    DrawPath(path.corners);
    // Taken after the search, which may have brought the mesh up to date.
    drawn_.from = WhatIsDrawnFrom();
}

// At scale 5, a distance of 0.5 gives the minimum, 5. A distance of 2.5 gives 2.5 x 5 x 1.16 =
// 14.5 for the last segment, and 3.5 x 5 x 1.16 = 20.3, cut to 20, for the others.
float LineController::SegmentLength(float distance, float scale, bool last) {
    if (scale * distance < scale) return scale;
    if (last) return distance * scale * kSegmentStretch;
    const double stretched = (static_cast<double>(distance) + 1.0) * static_cast<double>(scale) *
                             static_cast<double>(kSegmentStretch);
    return static_cast<float>(std::floor(stretched + kWholeUnitTolerance));
}

void LineController::DrawPath(const std::vector<Vector3>& pathCorners) {
    drawn_.from.valid = false;  // drawn from other corners than a search's, maybe
    corners = pathCorners;
    // An empty path gives -1 and a single corner 0; the loop then does not run and the children
    // are all hidden at the end.
    const int segments = static_cast<int>(corners.size()) - 1;
    const int children = transform().childCount();
    // A path longer than the line shows its segments nearest the player: the stretch walked
    // next. The rest comes into view as the path gets shorter.
    const int first = segments > children ? segments - children : 0;
    if (first > 0 && !overflowLogged_) {
        overflowLogged_ = true;
        Log::Info(
            "LineController '{}': a path of {} segments, the line has {}; the {} nearest "
            "the player are shown",
            gameObject().name, segments, children, children);
    }
    std::vector<Laid>& laid = drawn_.laid;
    // Entries for new children hold a null segment, so they match nothing and get laid.
    laid.resize(static_cast<std::size_t>(children));
    int drawn = 0;
    for (int s = first; s < segments; ++s, ++drawn) {
        Transform& segment = *transform().child(drawn);
        const Vector3 from = corners[static_cast<std::size_t>(s)];
        const Vector3 to = corners[static_cast<std::size_t>(s) + 1];
        Laid now{from, to, s == segments - 1, baseScale, rotateTo, &segment, segment.version()};
        Laid& was = laid[static_cast<std::size_t>(drawn)];
        if (segment.gameObject().activeSelf() && was == now) continue;
        segment.gameObject().SetActive(true);
        const float length = SegmentLength(Magnitude(to - from), baseScale, now.last);
        if (auto* sprite = segment.gameObject().GetComponent<SpriteRenderer>())
            sprite->size = {baseScale, length};
        // Set whole every time: a turn added onto the last one would wind up a segment whose
        // corners coincide (it cannot be aimed) a little more at every redraw.
        const Vector3 along = to - from;
        const Quaternion aim = Magnitude(along) > kAimable ? LookRotation(along) : Identity();
        // The segment is placed midway between its corners. rotateTo stands on the right of the
        // product, so it turns the segment about its own axes after aiming.
        segment.SetPositionAndRotation((from + to) * 0.5f, aim * FromEuler(rotateTo));
        // Read again because the move above changes the version; with the old number the entry
        // would not match at the next redraw.
        now.version = segment.version();
        was = now;
    }
    for (int c = drawn; c < children; ++c) transform().child(c)->gameObject().SetActive(false);
}

// Scripts calling SetEnds get SetEndsTo, which takes the target alone and starts from the player.
CAFE_REGISTER(LineController) {
    type.Base<Behaviour>()
        .Field("startPoint", &LineController::startPoint)
        .Field("endPoint", &LineController::endPoint)
        .Field("set", &LineController::set)
        .Field("corners", &LineController::corners)
        .Field("rotateTo", &LineController::rotateTo)
        .Field("baseScale", &LineController::baseScale)
        .Method("SetWork", &LineController::SetWork)
        .Method("SetEnds", &LineController::SetEndsTo);
}

}  // namespace cafe
