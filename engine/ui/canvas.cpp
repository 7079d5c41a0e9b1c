/*
 * Fits a root canvas to the screen and passes sizes down its tree of rects. OnEnable joins the
 * scene's UISystem and lays the canvas out, though Layout acts only on roots. A screen-space root
 * takes its size, position and scale from Screen before LayoutChildren walks the active children.
 * Root status, the canvas's own rect and the last placement are cached, each beside the counters,
 * ids or settings that tell when it is stale.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/uirect.hpp"
#include "engine/ui/uisystem.hpp"

namespace engine {

namespace {
// A parent is sized before its children, which follow its new size. An inactive child or one
// without a UIRect ends the descent there, so nothing beneath it is laid out.
void LayoutChildren(Transform& parent, const UIRect& parentRect, Vector2 authoredSize) {
    for (Transform* child : parent.children()) {
        GameObject& o = child->gameObject();
        if (!o.activeInHierarchy()) continue;  // laid out once it shows
        UIRect* r = UIRect::Of(o);
        if (!r) continue;
        r->FollowParentSize(parentRect.size, parentRect.pivot, authoredSize);
        LayoutChildren(*child, *r, r->size);
    }
}

// Bumped whenever a canvas is made or destroyed (whether an object is under a canvas can
// change only then, or when it moves).
unsigned canvasesMadeOrGone = 0;
}  // namespace

Canvas::Counted::Counted() { ++canvasesMadeOrGone; }
// Copies count as well, so a root answer cached before a canvas was duplicated no longer matches.
Canvas::Counted::Counted(const Counted&) { ++canvasesMadeOrGone; }
Canvas::Counted::~Counted() { ++canvasesMadeOrGone; }

void Canvas::Awake() {
    // LayoutRoot gives up without a rect, so a canvas authored without one gets it here.
    if (!GetComponent<UIRect>()) gameObject().AddComponent<UIRect>().size = referenceResolution;
    Input::EnsureInstalled();
}

void Canvas::OnEnable() {
    if (Scene* s = gameObject().scene()) s->System<UISystem>().AddCanvas(*this);
    Layout();
}

void Canvas::OnDisable() {
    if (Scene* s = gameObject().scene())
        if (UISystem* ui = s->FindSystem<UISystem>()) ui->RemoveCanvas(*this);
}

bool Canvas::isRootCanvas() const {
    RootCache& c = rootCache_;
    // The cached answer holds only while no canvas has come or gone and the parents have the same
    // ids in the same order.
    bool same = c.found && c.canvases == canvasesMadeOrGone;
    std::size_t at = 0;
    for (GameObject* o = gameObject().parentObject(); o && same; o = o->parentObject())
        same = at < c.parents.size() && c.parents[at++] == o->instanceId();
    // The length test catches a chain that lost its top: cached ids 7, 4, 1 against a present 7, 4
    // agree one by one, but at is 2, not 3.
    if (same && at == c.parents.size()) return c.root;
    // A canvas is a behaviour of exactly this (final) type, which is cheaper to test than a
    // cast over every component of every parent.
    c.parents.clear();
    c.root = true;
    for (GameObject* o = gameObject().parentObject(); o; o = o->parentObject()) {
        c.parents.push_back(o->instanceId());
        for (const auto& comp : o->components()) {
            const Component& component = *comp;
            if (component.isBehaviour() && typeid(component) == typeid(Canvas)) c.root = false;
        }
    }
    c.canvases = canvasesMadeOrGone;
    c.found = true;
    return c.root;
}

float Canvas::scaleFactor() const {
    if (!isScreenSpace() || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Blending in log2 space lets opposite ratios cancel: twice the reference width and half its
    // height give w = 1 and h = -1, so a match of 0.5 yields exp2(0) = 1, where a plain average
    // would give 1.25. A match of 0 follows the width alone, 1 the height alone.
    float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * t);
}

Camera* Canvas::eventCamera() const {
    if (isScreenSpace()) return nullptr;
    if (Camera* c = worldCamera.get()) return c;
    return Camera::main();
}

UIRect* Canvas::rect() const {
    RectCache& c = rectCache_;
    // The separate found flag lets a null result be cached too.
    if (!c.found || c.rects != UIRect::madeOrGone()) {
        c.rect = UIRect::Of(gameObject());
        c.rects = UIRect::madeOrGone();
        c.found = true;
    }
    return c.rect;
}

void Canvas::Layout() {
    if (isRootCanvas()) LayoutRoot();
}

void Canvas::LayoutRoot() {
    UIRect* r = rect();
    if (!r) return;
    Vector2 authored = r->size;
    if (isScreenSpace()) {
        // PlaceOnScreen overwrites the rect's size, so the children are given the reference
        // resolution as the size they were authored against.
        authored = referenceResolution;
        if (!StillPlaced(*r)) PlaceOnScreen(*r);
    } else {
        // Forgetting the placement makes a later switch back to screen space place the canvas
        // afresh.
        placed_.placed = false;
    }
    LayoutChildren(transform(), *r, authored);
}

// Compares the inputs of the last placement and also its results, so a size or transform changed
// by other code leads to a new placement.
bool Canvas::StillPlaced(const UIRect& r) const {
    const PlacedOnScreen& p = placed_;
    return p.placed && p.width == Screen::width() && p.height == Screen::height() &&
           p.referenceResolution == referenceResolution &&
           p.matchWidthOrHeight == matchWidthOrHeight && p.rectId == r.instanceId() &&
           p.pivot == r.pivot && p.size == r.size && p.transformVersion == transform().version();
}

void Canvas::PlaceOnScreen(UIRect& r) {
    float s = scaleFactor();
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // The size is in canvas units: a screen 1920 wide at factor 2 gives 960, which the scale
    // brings back to 1920 pixels.
    r.size = screen / s;
    Transform& t = transform();
    // The transform sits at the pivot, so the rect spans the screen from its origin: a pivot x of
    // 0.5 on 1920 pixels gives 960.
    Vector2 at = r.pivot * screen;
    // Written only when they change: a moved transform tells caches to look again.
    Vector3 position{at.x, at.y, 0};
    if (!ApproxEqual(t.position(), position) || Angle(t.rotation(), Identity()) > 0.1f)
        t.SetPositionAndRotation(position, Identity());
    Vector3 lossy = t.lossyScale();
    if (!ApproxEqual(lossy, Vector3(s, s, s))) {
        // Undoes any scale of the parents, so that the scale on screen is the factor.
        Vector3 local = t.localScale();
        // With a local scale of 1 under parents scaled by 2, the lossy scale is 2; for s = 3 the
        // new local scale is 1 * 3 / 2 = 1.5, which shows as 3. A lossy scale of 0 cannot be
        // divided by, so s is used directly.
        auto fix = [&](float l, float w) { return w != 0 ? l * s / w : s; };
        t.set_localScale({fix(local.x, lossy.x), fix(local.y, lossy.y), fix(local.z, lossy.z)});
    }
    t.localToWorldMatrix();  // worked out now, so that any later move shows in the version
    placed_.placed = true;
    placed_.width = Screen::width();
    placed_.height = Screen::height();
    placed_.referenceResolution = referenceResolution;
    placed_.matchWidthOrHeight = matchWidthOrHeight;
    placed_.rectId = r.instanceId();
    placed_.pivot = r.pivot;
    placed_.size = r.size;
    // Taken after the writes above, so the canvas's own placement does not count as a later move.
    placed_.transformVersion = t.version();
}

CAFE_REGISTER(Canvas) {
    RegisterEnum<Canvas::RenderMode>(
        "CanvasRenderMode", {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                             {"WorldSpace", Canvas::RenderMode::WorldSpace}});
    type.Base<Behaviour>()
        .Field("renderMode", &Canvas::renderMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("worldCamera", &Canvas::worldCamera);
}

}  // namespace engine
