/*
 * Cuts an object in two along a plane by cloning it twice, each time while its own mesh renderers
 * briefly carry one extra clip plane, and answers which of its shapes a plane meets. Slice turns
 * down objects it cannot cut, gathers the visible shapes, measures their signed distances from the
 * plane, makes the two copies, then retires the original and hands the pieces to the callback. The
 * run flags keep one object from being cut twice, and the queries share a cached list of
 * renderers.
 */
#include "engine/fx/sliceable.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/fx/mesh_renderer.hpp"

namespace engine {

namespace {

// Corners within this distance of the cut count as on it: a cut that only grazes a shape
// (or runs along a face of it) is no cut.
constexpr float kGraze = 1e-4f;

// How far the shapes reach to either side of a world-space plane.
void SpanOf(const std::vector<MeshRenderer*>& shapes, const Plane& plane, float& lowest,
            float& highest) {
    // The range starts inverted, so the first corner sets both ends; without corners it stays
    // inverted and Crosses answers false.
    lowest = std::numeric_limits<float>::max();
    highest = std::numeric_limits<float>::lowest();
    for (MeshRenderer* r : shapes) {
        const glm::mat4& m = r->transform().localToWorldMatrix();
        for (const Vector3& p : r->hull().points()) {
            float d = plane.GetDistanceToPoint(Vector3(m * glm::vec4(p, 1)));
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    }
}

bool Crosses(const std::vector<MeshRenderer*>& shapes, const Plane& plane) {
    float lowest = 0, highest = 0;
    SpanOf(shapes, plane, lowest, highest);
    // Each side needs a corner beyond the graze: a span from -0.5 to 0.00005 is no cut, one from
    // -0.5 to 0.2 is.
    return lowest < -kGraze && highest > kGraze;
}

}  // namespace

bool Sliceable::CrossedBy(const Plane& plane) const { return Crosses(Shapes(), plane); }

bool Sliceable::HasSliceId(int sliceId) const {
    return std::find(sliceIds.begin(), sliceIds.end(), sliceId) != sliceIds.end();
}

const std::vector<MeshRenderer*>& Sliceable::Looks() const {
    // Unchanged replaces its record while comparing, so a false answer must be followed by a new
    // lookup here; the next call would answer true over the old list.
    if (!looks_.shape.Unchanged(&gameObject()))
        looks_.looks = GetComponentsInChildren<MeshRenderer>();
    return looks_.looks;
}

// The enabled and clipped states are not part of what the cached list is checked against, so they
// are tested on every call.
std::vector<MeshRenderer*> Sliceable::Shapes() const {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : Looks())
        if (r->enabled() && !r->clippedAway()) out.push_back(r);
    return out;
}

std::optional<Bounds> Sliceable::bounds() const {
    std::optional<Bounds> out;
    for (MeshRenderer* r : Looks()) {
        if (!r->enabled() || r->clippedAway()) continue;
        Bounds b = r->bounds();
        if (out)
            out->Encapsulate(b);
        else
            out = b;
    }
    return out;
}

int Sliceable::NewSliceId() {
    static int last = 0;
    // Starting over before the increment avoids overflow and keeps 0 free: the id after the
    // largest int is 1.
    if (last == std::numeric_limits<int>::max()) last = 0;
    return ++last;
}

bool Sliceable::Slice(Plane plane, int sliceId, const SliceCallback& callback) {
    GameObject& original = gameObject();
    Scene* scene = original.scene();
    if (!scene || run_.slicing || run_.sliced || original.destroyPending() ||
        !original.activeInHierarchy())
        return false;
    if (sliceId != 0 && HasSliceId(sliceId)) return false;
    std::vector<MeshRenderer*> shapes = Shapes();
    if (shapes.empty()) {
        Log::Line("Slice: '" + original.name + "' has no shape to cut");
        return false;
    }
    if (!Crosses(shapes, plane)) return false;

    run_.slicing = true;
    // Added before the copies are made, so that both pieces take the id over with the other
    // values.
    if (sliceId != 0) sliceIds.push_back(sliceId);
    // The pieces are copies made while the original's shapes carry the extra clip plane, so
    // they wake already cut. Hidden looks are cut too: one switched on later fits its piece.
    std::vector<MeshRenderer*> all = GetComponentsInChildren<MeshRenderer>(true);
    std::vector<Plane> local;
    local.reserve(all.size());
    // Clip planes live in each renderer's own space, so the one world plane becomes a local plane
    // per renderer, at the same index as in `all`.
    for (MeshRenderer* r : all) local.push_back(plane.ToLocal(r->transform().localToWorldMatrix()));
    Transform* parent = original.transform().parent();
    auto makePiece = [&](bool positive) -> GameObject& {
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i]->clipPlanes.push_back(positive ? local[i] : local[i].flipped());
        GameObject& piece = scene->Instantiate(original, parent);
        // The plane must come off before the next piece is made; with both opposite planes on,
        // nothing but the cut itself could remain.
        for (MeshRenderer* r : all) r->clipPlanes.pop_back();
        for (MeshRenderer* r : piece.GetComponentsInChildren<MeshRenderer>(true))
            if (r->clippedAway()) r->set_enabled(false);
        return piece;
    };
    Ref<GameObject> a(&makePiece(true));
    Ref<GameObject> b(&makePiece(false));
    run_.slicing = false;
    run_.sliced = true;
    original.SetActive(false);
    scene->Destroy(original);
    if (callback && a && b) callback(*a, *b);
    return true;
}

CAFE_REGISTER(Sliceable) { type.Base<Behaviour>().Field("sliceIds", &Sliceable::sliceIds); }

}  // namespace engine
