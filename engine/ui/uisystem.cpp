/*
 * Turns fingers and the pointer into presses and clicks, and lays out the root canvases late in
 * the frame. FrameStep hands input to Press and Release, which find the element under a point in
 * two steps: Raycast picks the front graphic, then HandlerOf climbs from it to a selectable.
 * pressed_ remembers which element each finger went down on, while that element's presses_ counts
 * the fingers holding it, so the two must change together.
 */
#include "engine/ui/uisystem.hpp"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/uirect.hpp"

namespace engine {

namespace {
// Transforms and rectangles are no behaviours: asking first spares most of the casts.
template <class T>
T* BehaviourOf(const std::unique_ptr<Component>& c) {
    return c->isBehaviour() ? dynamic_cast<T*>(c.get()) : nullptr;
}

void Collect(const GameObject& o, std::vector<Graphic*>& out, bool root) {
    // This pass finishes before any graphic is added, so a switched-off canvas also hides graphics
    // listed ahead of it on its own object. The root is exempt because CollectGraphics has already
    // checked it.
    for (const auto& c : o.components()) {
        if (!c->isBehaviour()) continue;
        // A switched-off canvas below hides its part of the layout.
        const Component& component = *c;
        if (!root && typeid(component) == typeid(Canvas) &&
            !static_cast<const Canvas&>(component).enabled())
            return;
    }
    for (const auto& c : o.components())
        if (auto* g = BehaviourOf<Graphic>(c); g && g->enabled()) out.push_back(g);
    for (Transform* child : o.transform().children())
        if (child->gameObject().activeInHierarchy()) Collect(child->gameObject(), out, false);
}

bool CatchesTouch(const Graphic& g, Vector2 screen, const Camera* camera) {
    if (!g.raycastTarget || !g.isActiveAndEnabled()) return false;
    const UIRect* r = g.rect();
    // The rectangle first: most elements are elsewhere, and the groups take a walk upwards.
    if (!r || !r->ContainsScreenPoint(screen, camera)) return false;
    const GameObject& o = g.gameObject();
    return CanvasGroup::EffectiveAlpha(o) > 0 && CanvasGroup::GroupsBlockRaycasts(o);
}
}  // namespace

UISystem::UISystem(Scene&) { Input::EnsureInstalled(); }

void UISystem::AddCanvas(Canvas& canvas) {
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    // References whose canvas is already gone are swept out in the same pass.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                    canvases_.end());
}

std::vector<Canvas*> UISystem::CanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    CollectDrawOrder(out);
    return out;
}

void UISystem::CollectDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& c : canvases_)
        if (Canvas* canvas = c.get())
            if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) out.push_back(canvas);
    auto drawnBefore = [](const Canvas* a, const Canvas* b) {
        if (a->isScreenSpace() != b->isScreenSpace()) return !a->isScreenSpace();
        return a->sortingOrder < b->sortingOrder;
    };
    // A stable insertion sort: few canvases, mostly in order already, and no allocation.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // The test is strict, so canvases that tie keep the order they were added in: sorting
        // orders 2, 0, 2 become 0, 2, 2 with the two 2s unswapped.
        for (; j > 0 && drawnBefore(c, out[j - 1]); --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

void UISystem::CollectGraphics(const Canvas& canvas, std::vector<Graphic*>& out) {
    if (canvas.isActiveAndEnabled()) Collect(canvas.gameObject(), out, true);
}

void UISystem::LayoutAll() {
    // Every frame: the list is kept, and each canvas in it is already known to be a root.
    CollectDrawOrder(roots_);
    for (Canvas* c : roots_) c->LayoutRoot();
}

Graphic* UISystem::Raycast(Vector2 screen) {
    std::vector<Canvas*> canvases = CanvasesInDrawOrder();
    std::vector<Graphic*> graphics;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& canvas = **it;
        const Camera* camera = canvas.eventCamera();
        // Without a camera ContainsScreenPoint would read world coordinates as pixels, so such a
        // canvas cannot be touched.
        if (!canvas.isScreenSpace() && !camera) continue;
        graphics.clear();
        CollectGraphics(canvas, graphics);
        // Backwards through drawing order, so a child is tried before its parent and a later
        // sibling before an earlier one.
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
            if (CatchesTouch(**g, screen, camera)) return *g;
    }
    return nullptr;
}

Selectable* UISystem::HandlerOf(const Graphic* graphic) {
    if (!graphic) return nullptr;
    for (const GameObject* o = &graphic->gameObject(); o; o = o->parentObject())
        for (const auto& c : o->components())
            if (auto* s = BehaviourOf<Selectable>(c); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

void UISystem::FrameStep(float) {
    const InputState& input = Input::state();
    // The loop works on a local list because a release can run game code through OnPointerClick.
    // Phases other than these three change nothing here.
    if (input.touchCount() > 0) {
        // Finger 0 also drives the pointer; with fingers down only the fingers count.
        const std::vector<Touch> touches = input.touches();
        for (const Touch& t : touches) {
            if (t.phase == TouchPhase::Began)
                Press(t.fingerId, t.position);
            else if (t.phase == TouchPhase::Ended)
                Release(t.fingerId, t.position, true);
            else if (t.phase == TouchPhase::Canceled)
                Release(t.fingerId, t.position, false);
        }
        return;
    }
    // Press comes first, so a button that goes down and up within one frame still makes a whole
    // click.
    if (input.pointerButtonDown(0)) Press(kPointer, input.pointerPosition());
    if (input.pointerButtonUp(0)) Release(kPointer, input.pointerPosition(), true);
}

void UISystem::LateStep(float) { LayoutAll(); }

void UISystem::Press(int finger, Vector2 screen) {
    // If this finger's last press never ended, it is let go without a click; otherwise the entry
    // below would be overwritten and the old element's count would stay one too high.
    Release(finger, screen, false);
    Selectable* target = HandlerOf(Raycast(screen));
    // Nothing is recorded for a refused press, so the matching release finds no entry and cannot
    // click, even if the element has become interactable meanwhile.
    if (!target || !target->IsInteractable()) return;
    target->presses_++;
    pressed_[finger] = Ref<Selectable>(target);
}

void UISystem::Release(int finger, Vector2 screen, bool click) {
    auto it = pressed_.find(finger);
    if (it == pressed_.end()) return;
    Ref<Selectable> target = it->second;
    // The reference is copied out first, as erasing destroys the entry, and the entry is gone
    // before the click runs game code that might come back here.
    pressed_.erase(it);
    Selectable* s = target.get();
    if (!s) return;
    // OnDisable may have zeroed the count while the finger was down; 0 - 1 is then held at 0, so
    // the next press still counts as 1.
    s->presses_ = std::max(0, s->presses_ - 1);
    // A click needs the finger to come up over the element it went down on.
    if (click && HandlerOf(Raycast(screen)) == s && s->isActiveAndEnabled() && s->IsInteractable())
        s->OnPointerClick();
}

}  // namespace engine
