#pragma once
// Selectable: the part that buttons and toggles share. It can be made non-interactable (by
// itself or by a canvas group above it), and it tints its target graphic to show whether it
// is normal, pressed or disabled. The UI system tells it about presses and clicks.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Graphic;

class Selectable : public Behaviour {
  public:
    // Raised by every click of a button or a toggle that goes through, before its calls (the
    // screen's click sound hears it).
    static Notification clicked;

    bool interactable = true;
    // The graphic tinted by state; the image on the same object when not authored.
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    Selectable() = default;
    // A copy starts unpressed.
    Selectable(const Selectable& other);

    // Interactable itself, and not locked by a canvas group above it.
    bool IsInteractable() const;
    // A finger (or the pointer) went down on it and has not come up yet.
    bool pressed() const { return presses_ > 0; }
    // The colour the target graphic is tinted with now.
    Color StateColor() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // A press and release over it (interactable and active; checked by the caller).
    virtual void OnPointerClick() = 0;

  private:
    friend class UISystem;
    void ApplyTint(Color c);
    int presses_ = 0;
};

}  // namespace engine
