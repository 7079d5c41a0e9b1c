#include "engine/physics/contact_solver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using physics_detail::FreePositionAxes;

namespace {

// Overlaps shallower than this are left alone: resting bodies would otherwise be nudged
// forever by rounding.
constexpr float kSlop = 1e-5f;
// A way out along which a body can move less than this (per unit of depth) is no way out.
constexpr float kMinMobility = 0.05f;

float InverseMass(float mass) { return 1.0f / std::max(mass, 1e-4f); }

// Removes the part of `v` that runs into the contact (along `n`) and some of what slides.
void StopInto(Vector3& v, Vector3 n, Vector3 free, float friction) {
    const float into = glm::dot(v, n);
    if (into <= 0) return;
    v -= n * into;
    const float slide = glm::length(v);
    if (slide > 0) v *= std::max(0.0f, slide - friction * into) / slide;
    v *= free;
}

}  // namespace

int ContactSolver::Solve(Records& colliders, Bodies& bodies, SpatialGrid& bodyGrid,
                         SpatialGrid& staticGrid, const LayerTest& layers, int iterations,
                         float friction) {
    Gather(colliders, bodies, bodyGrid, staticGrid, layers);
    for (int pass = 0; pass < iterations; ++pass) {
        bool any = false;
        for (PairRef& p : pairs_) any = Resolve(colliders, bodies, p, friction) || any;
        if (!any) break;
    }
    return static_cast<int>(pairs_.size());
}

void ContactSolver::Gather(const Records& colliders, const Bodies& bodies, SpatialGrid& bodyGrid,
                           SpatialGrid& staticGrid, const LayerTest& layers) {
    pairs_.clear();
    // From the moving bodies' colliders only (most of a cafe rests); the pairs are put in
    // order below.
    for (const auto& mine : bodies) {
        if (!mine.body || !mine.simulated) continue;
        for (int i : mine.colliders) {
            const auto& r = colliders[static_cast<std::size_t>(i)];
            if (!r.collider || !r.valid || r.trigger) continue;
            GatherAround(colliders, bodies, bodyGrid, staticGrid, layers, i);
        }
    }
    std::sort(pairs_.begin(), pairs_.end(), [&](const PairRef& x, const PairRef& y) {
        const auto xa = colliders[static_cast<std::size_t>(x.a)].serial,
                   ya = colliders[static_cast<std::size_t>(y.a)].serial;
        if (xa != ya) return xa < ya;
        return colliders[static_cast<std::size_t>(x.b)].serial <
               colliders[static_cast<std::size_t>(y.b)].serial;
    });
}

void ContactSolver::GatherAround(const Records& colliders, const Bodies& bodies,
                                 SpatialGrid& bodyGrid, SpatialGrid& staticGrid,
                                 const LayerTest& layers, int i) {
    const auto& r = colliders[static_cast<std::size_t>(i)];
    const auto& mine = bodies[static_cast<std::size_t>(r.body)];
    near_.clear();
    // A little beyond the bounds: pushes within this step may bring neighbours into touch.
    const Aabb around = r.box.Expanded(0.02f);
    bodyGrid.Query(around, [&](int j) { near_.push_back(j); });
    staticGrid.Query(around, [&](int j) { near_.push_back(j); });
    for (int j : near_) {
        const auto& o = colliders[static_cast<std::size_t>(j)];
        if (!o.collider || !o.valid || o.trigger || o.body == r.body) continue;
        if (o.body >= 0) {
            const auto& theirs = bodies[static_cast<std::size_t>(o.body)];
            // Two moving bodies: the pair is gathered from the one that joined first.
            if (theirs.simulated && theirs.serial < mine.serial) continue;
        }
        if (!layers(r.layer, o.layer)) continue;
        pairs_.push_back({i, j, 0});
    }
}

bool ContactSolver::Resolve(Records& colliders, Bodies& bodies, PairRef& p, float friction) {
    auto& ra = colliders[static_cast<std::size_t>(p.a)];
    auto& rb = colliders[static_cast<std::size_t>(p.b)];
    {
        const auto& A = bodies[static_cast<std::size_t>(ra.body)];
        const std::uint64_t moved = std::max(
            A.pushStamp, rb.body >= 0 ? bodies[static_cast<std::size_t>(rb.body)].pushStamp : 0);
        if (p.tested > 0 && moved < p.tested) return false;
        p.tested = ++count_;
    }
    Contact contact;
    if (!Penetration(ra.shape, rb.shape, contact) || !(contact.smallest().depth > kSlop))
        return false;

    auto& A = bodies[static_cast<std::size_t>(ra.body)];
    auto* B = rb.body >= 0 ? &bodies[static_cast<std::size_t>(rb.body)] : nullptr;
    const bool moveB = B && B->simulated;
    Rigidbody& bodyA = *A.body;
    const Vector3 freeA = FreePositionAxes(bodyA.constraints);
    const Vector3 freeB = moveB ? FreePositionAxes(B->body->constraints) : Vector3(0);

    // The shortest way out that the constraints allow, but never one much longer than the
    // shortest way: an item frozen but for Y that touches its neighbour's side stays beside it
    // rather than jumping on top of it.
    const float shortest = contact.smallest().depth;
    int best = -1;
    float bestCost = std::numeric_limits<float>::infinity();
    for (int k = 0; k < contact.count; ++k) {
        const Separation& way = contact.ways[static_cast<std::size_t>(k)];
        if (!(way.depth > kSlop) || !std::isfinite(way.depth)) continue;
        if (way.depth > shortest * 3.0f + 0.01f) continue;
        const float mobility =
            std::max(glm::length(way.normal * freeA), glm::length(way.normal * freeB));
        if (mobility < kMinMobility) continue;
        const float cost = way.depth / mobility;
        if (cost < bestCost) {
            bestCost = cost;
            best = k;
        }
    }
    if (best < 0) return false;
    const Vector3 n = contact.ways[static_cast<std::size_t>(best)].normal;
    const float depth = contact.ways[static_cast<std::size_t>(best)].depth;

    const Vector3 mA = n * freeA, mB = n * freeB;
    const float lA = glm::length(mA), lB = glm::length(mB);
    const float capA = lA >= kMinMobility ? InverseMass(bodyA.mass) * lA : 0.0f;
    const float capB = moveB && lB >= kMinMobility ? InverseMass(B->body->mass) * lB : 0.0f;
    const float total = capA + capB;
    if (total <= 0) return false;

    auto push = [&](physics_detail::BodyRecord& body, Vector3 delta) {
        body.position += delta;
        body.pushed = true;
        body.pushStamp = ++count_;
        for (int ci : body.colliders) {
            colliders[static_cast<std::size_t>(ci)].shape.Translate(delta);
            colliders[static_cast<std::size_t>(ci)].retest = true;
        }
    };
    // Moving along the free part m of the normal by depth * share / |m|^2 parts the pair by
    // depth * share, because m . n = |m|^2.
    if (capA > 0) push(A, -mA * (depth * (capA / total) / (lA * lA)));
    if (capB > 0) push(*B, mB * (depth * (capB / total) / (lB * lB)));

    StopInto(bodyA.velocity, n, freeA, friction);
    if (moveB) {
        StopInto(B->body->velocity, -n, freeB, friction);
    } else if (B && !B->body->isKinematic && B->body->IsSleeping() && depth > 0.01f) {
        B->body->WakeUp();  // a sleeping body run into takes part from the next step
    }
    return true;
}

}  // namespace engine
