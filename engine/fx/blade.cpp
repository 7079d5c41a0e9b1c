/*
 * Cuts the Sliceables that a box-shaped blade runs through, at each LateUpdate or when Check is
 * called by name. Candidates lists what may be cut, bladeBounds narrows that to what is in
 * contact, and cutPlane gives the plane handed to Slice. A pass lasts from the first contact to
 * the first check without any; its cuts share one passId, and run_.touching remembers what was met
 * so that it is not cut again at every check.
 */
#include "engine/fx/blade.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/sliceable.hpp"

namespace engine {

Bounds Blade::bladeBounds() const {
    const glm::mat4& m = transform().localToWorldMatrix();
    glm::mat3 a(m);
    Vector3 h = glm::abs(size) * 0.5f;
    Vector3 reach(0);
    // Adds up what each local axis contributes to the world box around the turned blade: an
    // unscaled size of (4,2,2) turned 90 degrees about z gives reach (1,2,1) and a box of (2,4,2).
    for (int i = 0; i < 3; ++i)
        reach[i] = std::abs(a[0][i] * h.x) + std::abs(a[1][i] * h.y) + std::abs(a[2][i] * h.z);
    return Bounds(Vector3(m * glm::vec4(center, 1)), reach * 2.0f);
}

Plane Blade::cutPlane() const {
    return Plane(transform().rotation() * planeNormal, transform().TransformPoint(center));
}

const std::vector<Sliceable*>& Blade::Candidates() {
    std::vector<Sliceable*> found;
    const std::vector<Sliceable*>* all = &found;
    if (GameObject* root = area.get()) {
        // The children are searched again only when the area has changed; without an area the
        // whole scene is searched at each call.
        if (!run_.areaShape.Unchanged(root))
            run_.inArea = root->GetComponentsInChildren<Sliceable>();
        all = &run_.inArea;
    } else if (Scene* scene = gameObject().scene()) {
        found = scene->FindObjectsOfType<Sliceable>();
    }
    std::vector<Sliceable*>& out = run_.candidates;
    out.clear();
    for (Sliceable* s : *all)
        if (s->isActiveAndEnabled() && !s->sliced() && !s->gameObject().destroyPending() &&
            !s->transform().IsChildOf(transform()))
            out.push_back(s);
    return out;
}

void Blade::Check() {
    const Bounds blade = bladeBounds();
    std::vector<Sliceable*> contact;
    for (Sliceable* s : Candidates())
        if (auto b = s->bounds(); b && b->Intersects(blade)) contact.push_back(s);
    if (contact.empty()) {
        EndPass();
        return;
    }
    if (run_.passId == 0) run_.passId = Sliceable::NewSliceId();

    // An object counts as met once the plane runs through it: before that (the blade only
    // touching its edge) it is tried again at the next check.
    std::vector<Ref<Sliceable>> met;
    auto wasMet = [&](Sliceable* s) {
        for (auto& r : run_.touching)
            if (r.get() == s) return true;
        return false;
    };
    // Held as Refs because a Slice in the loop may destroy objects that come later in the list.
    std::vector<Ref<Sliceable>> pending(contact.begin(), contact.end());
    const Plane plane = cutPlane();
    for (auto& ref : pending) {
        Sliceable* s = ref.get();
        if (!s) continue;
        if (wasMet(s)) {
            met.push_back(ref);
            continue;
        }
        if (!s->isActiveAndEnabled() || s->sliced() || !s->CrossedBy(plane)) continue;
        met.push_back(ref);
        auto keepPieces = [&met](GameObject& a, GameObject& b) {
            // The new pieces lie along the cut, so they count as met and the next check leaves
            // them alone.
            met.emplace_back(a.GetComponent<Sliceable>());
            met.emplace_back(b.GetComponent<Sliceable>());
        };
        if (s->Slice(plane, run_.passId, keepPieces)) ++run_.cutCount;
    }
    met.erase(std::remove_if(met.begin(), met.end(), [](const Ref<Sliceable>& r) { return !r; }),
              met.end());
    run_.touching = std::move(met);
}

void Blade::EndPass() {
    run_.passId = 0;
    run_.touching.clear();
}

// A blade that is enabled again begins a new pass and may cut what it was touching before.
void Blade::OnDisable() { EndPass(); }

void Blade::LateUpdate() { Check(); }

CAFE_REGISTER(Blade) {
    type.Base<Behaviour>()
        .Field("center", &Blade::center)
        .Field("size", &Blade::size)
        .Field("planeNormal", &Blade::planeNormal)
        .Field("area", &Blade::area)
        .Method("Check", &Blade::Check);
}

}  // namespace engine
