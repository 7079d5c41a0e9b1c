#include "app/bot_knife.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/core/transform.hpp"
#include "engine/fx/blade.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "game/minigames/ingredient_cut.hpp"
#include "game/minigames/ingredient_drop.hpp"
#include "game/minigames/slicer.hpp"

namespace cafe::app {

using namespace engine;

namespace {

// How far the blade goes past the outermost ingredient before a sweep turns.
constexpr float kOvershoot = 0.12f;
// Board units the knife is dragged per frame at most (a brisk swipe, not a teleport).
constexpr float kStep = 0.05f;
// Ingredients spread along the blade by more than this are cut one at a time.
constexpr float kBladeReach = 0.5f;
// Frames the knife takes to go down or up (its tween lasts 0.1 s), with a frame to spare.
constexpr int kKnifeFrames = 7;
// A drag that moves the knife less than this for a few frames has hit the board's edge.
constexpr float kStill = 1e-4f;
constexpr int kStuckFrames = 4;

// A point in the board's own horizontal plane (the knife is clamped there, unscaled).
Vector2 OnBoard(const Transform& board, Vector3 world) {
    const Vector3 local = glm::inverse(board.rotation()) * (world - board.position());
    return {local.x, local.z};
}

Vector2 DirectionOnBoard(const Transform& board, Vector3 world) {
    const Vector3 local = glm::inverse(board.rotation()) * world;
    Vector2 d{local.x, local.z};
    const float n = std::hypot(d.x, d.y);
    return n > 1e-6f ? d / n : Vector2(1, 0);
}

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

struct Piece {
    Vector2 at;
    int cuts;
};

// The live pieces of ingredients that still want cuts.
std::vector<Piece> Uncut(const IngredientCut& cut, const Transform& board) {
    std::vector<Piece> out;
    for (const Ref<Transform>& container : cut.ingContainers) {
        if (!container) continue;
        for (Transform* child : container->children()) {
            const GameObject& o = child->gameObject();
            const Slicer* s = o.GetComponent<Slicer>();
            if (!s || !o.activeInHierarchy() || s->sliced() || s->id < 0 ||
                s->id >= static_cast<int>(cut.cuts.size()))
                continue;
            const int made = cut.cuts[static_cast<std::size_t>(s->id)];
            if (made >= cut.neededCutsCount) continue;
            const auto bounds = s->bounds();
            const Vector3 centre = bounds ? bounds->center : child->position();
            out.push_back({OnBoard(board, centre), made});
        }
    }
    return out;
}

}  // namespace

bool BotKnife::Busy(const IngredientCut* cut, const IngredientDrop* topping) {
    return (cut && cut->gameInProgress && !cut->done) ||
           (topping && topping->gameInProgress && !topping->done);
}

void BotKnife::Play(IngredientCut* cut, IngredientDrop* topping) {
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (cut && cut->gameInProgress && !cut->done) {
        Cut(*cut);
    } else if (topping && topping->gameInProgress && !topping->done &&
               !(cut && cut->gameInProgress)) {
        Tap();
    } else {
        Release();
    }
}

void BotKnife::Release() {
    if (!down_) return;
    Input::EndTouch();
    down_ = false;
}

void BotKnife::Press() {
    // Each press starts in the middle of the screen: only the drags move the knife.
    finger_ = {Screen::width() * 0.5f, Screen::height() * 0.5f};
    Input::BeginTouch(finger_);
    down_ = true;
    stuck_ = 0;
    wait_ = kKnifeFrames;
}

void BotKnife::Tap() {
    if (!down_) {
        Press();
        ++taps_;
        wait_ = 2;
    } else {
        Release();
        wait_ = 3;
    }
}

bool BotKnife::Aim(const IngredientCut& cut, Vector2& sweepAxis, float& from, float& to,
                   Vector2& alongAxis, float& along) const {
    const Transform& board = *cut.workingArea;
    std::vector<Piece> pieces = Uncut(cut, board);
    if (pieces.empty()) return false;
    // The blade cuts in the plane of its forward and up: sweeps go across it.
    const Transform& blade = cut.knifeChild ? *cut.knifeChild : *cut.knife;
    const Blade* edge = blade.gameObject().GetComponent<Blade>();
    const Vector3 normal = blade.TransformDirection(edge ? edge->planeNormal : Vector3(1, 0, 0));
    sweepAxis = DirectionOnBoard(board, normal);
    alongAxis = {-sweepAxis.y, sweepAxis.x};
    float lo = 1e9f, hi = -1e9f, sum = 0;
    for (const Piece& p : pieces) {
        const float t = Dot(p.at, alongAxis);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        sum += t;
    }
    if (hi - lo > kBladeReach) {
        // Too far apart for one blade: the piece of the least-cut ingredient alone.
        const auto least =
            std::min_element(pieces.begin(), pieces.end(),
                             [](const Piece& a, const Piece& b) { return a.cuts < b.cuts; });
        pieces = {*least};
        sum = Dot(least->at, alongAxis);
    }
    along = sum / static_cast<float>(pieces.size());
    from = 1e9f;
    to = -1e9f;
    for (const Piece& p : pieces) {
        from = std::min(from, Dot(p.at, sweepAxis) - kOvershoot);
        to = std::max(to, Dot(p.at, sweepAxis) + kOvershoot);
    }
    return true;
}

void BotKnife::Cut(IngredientCut& cut) {
    if (!cut.knife || !cut.workingArea) return;
    if (!down_) {
        Press();
        return;
    }
    Vector2 sweepAxis, alongAxis;
    float from = 0, to = 0, along = 0;
    if (!Aim(cut, sweepAxis, from, to, alongAxis, along)) return;
    const Transform& board = *cut.workingArea;
    const Transform& bladeAt = cut.knifeChild ? *cut.knifeChild : *cut.knife;
    const Vector2 blade = OnBoard(board, bladeAt.position());
    const Vector2 knife = OnBoard(board, cut.knife->position());
    const float goal = direction_ > 0 ? to : from;
    const float across = goal - Dot(blade, sweepAxis);
    const float sideways = along - Dot(blade, alongAxis);

    stuck_ = std::hypot(knife.x - lastKnife_.x, knife.y - lastKnife_.y) < kStill ? stuck_ + 1 : 0;
    lastKnife_ = knife;
    if (std::abs(across) < 0.01f || stuck_ >= kStuckFrames) {
        // End of a sweep: lifting the finger raises the knife, so the next sweep is a new pass.
        Release();
        direction_ = -direction_;
        ++sweeps_;
        wait_ = kKnifeFrames;
        return;
    }
    const Vector2 move = sweepAxis * std::clamp(across, -kStep, kStep) +
                         alongAxis * std::clamp(sideways, -kStep, kStep);
    // A drag of (dx, dy) pixels moves the knife by (-dy, dx) / divider on the board.
    const float divider = cut.divider != 0 ? static_cast<float>(cut.divider) : 1.0f;
    finger_ += Vector2(move.y * divider, -move.x * divider);
    Input::MoveTouch(finger_);
}

}  // namespace cafe::app
