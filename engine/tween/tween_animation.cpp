/*
 * Turns authored settings into a running tween and keeps the start pose it is replayed from.
 * Restart is the core path: it kills the old run, captures the pose once, writes it back, lets
 * Begin pick the tween for the kind, then applies ease and loops to the new handle. Play takes
 * that path when nothing is running, while Rewind only kills and writes the pose back. A fade
 * first searches the target's components for something that holds an alpha.
 */
#include "engine/tween/tween_animation.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/motion.hpp"

namespace engine {

namespace {

// The opacity of an object as a value a tween can drive: the first component with a float
// "alpha" (a canvas group) or a colour "color" (an image, a renderer) whose alpha is used.
struct AlphaSlot {
    Component* owner = nullptr;
    std::function<float()> get;
    std::function<void(float)> set;
};

// Lets a lone colour be decoded outside a scene load: deferred work runs at once, and a reference
// counts as an error because there is nothing to resolve it against.
struct NoReferences final : LoadContext {
    Object* Resolve(const std::string& r) override { Fail("cannot resolve " + r + " here"); }
    void Defer(std::function<void()> f) override { f(); }
    std::string Where() const override { return "fade"; }
};

// Takes the first usable field in component order, trying "alpha" before "color" within each
// component. Comparing codecs establishes the field's type before the cast from void*. A field
// with direct access is driven through a pointer into the component, a property through its getter
// and setter as Json. The closures hold raw pointers, so they may be called only while the owner
// lives. An empty slot means nothing here can fade.
AlphaSlot FindAlpha(GameObject& object) {
    for (auto& c : object.components()) {
        const TypeInfo* type = Registry::Get().TypeOf(*c);
        if (!type) continue;
        Component* owner = c.get();
        void* self = static_cast<void*>(owner);
        if (const FieldInfo* f = type->FindField("alpha"); f && f->codec == &CodecFor<float>()) {
            if (f->access) {
                auto* value = static_cast<float*>(f->access(self));
                return {owner, [value] { return *value; }, [value](float a) { *value = a; }};
            }
            if (f->property && f->property->set) {
                auto p = *f->property;
                return {owner, [p, self] { return p.get(self).get<float>(); },
                        [p, self](float a) { p.set(self, Json(a)); }};
            }
        }
        if (const FieldInfo* f = type->FindField("color"); f && f->codec == &CodecFor<Color>()) {
            if (f->access) {
                auto* value = static_cast<Color*>(f->access(self));
                return {owner, [value] { return value->a; }, [value](float a) { value->a = a; }};
            }
            if (f->property && f->property->set) {
                auto p = *f->property;
                const FieldCodec* codec = f->codec;
                auto read = [p, self, codec] {
                    Color c;
                    NoReferences ctx;
                    codec->Load(&c, p.get(self), ctx);
                    return c;
                };
                return {owner, [read] { return read().a; },
                        [read, p, self, codec](float a) {
                            // Reads the colour afresh for each write, so only alpha changes and a
                            // red, green or blue set by other code during the fade is kept.
                            Color c = read();
                            c.a = a;
                            p.set(self, codec->Save(&c));
                        }};
            }
        }
    }
    return {};
}

}  // namespace

Transform& TweenAnimation::Target() { return target ? *target : transform(); }

void TweenAnimation::CaptureStart() {
    // Captured once only: later replays begin from this first pose, not from wherever an earlier
    // run left the target.
    if (run_.captured) return;
    Transform& t = Target();
    run_.position = t.position();
    run_.localPosition = t.localPosition();
    run_.localScale = t.localScale();
    run_.localRotation = t.localRotation();
    if (kind == Kind::Fade)
        if (AlphaSlot a = FindAlpha(t.gameObject()); a.owner) run_.alpha = a.get();
    run_.captured = true;
}

void TweenAnimation::PutAtStart() {
    // Before the first capture run_ holds just its defaults, and a Rewind would write those over
    // the authored pose.
    if (!run_.captured) return;
    Transform& t = Target();
    switch (kind) {
        case Kind::Move:
            t.set_position(run_.position);
            break;
        case Kind::LocalMove:
            t.set_localPosition(run_.localPosition);
            break;
        case Kind::Scale:
        // A punch needs the reset too, since one killed midway leaves the scale displaced.
        case Kind::Punch:
            t.set_localScale(run_.localScale);
            break;
        case Kind::Rotate:
            t.set_localRotation(run_.localRotation);
            break;
        case Kind::Fade:
            if (AlphaSlot a = FindAlpha(t.gameObject()); a.owner) a.set(run_.alpha);
            break;
    }
}

TweenHandle TweenAnimation::BeginFade(Transform& t) {
    AlphaSlot a = FindAlpha(t.gameObject());
    if (!a.owner) {
        Log::Line("TweenAnimation on '" + gameObject().name + "': '" + t.gameObject().name +
                  "' has no component with an alpha or a colour to fade");
        return {};
    }
    // Restart has already put the captured alpha back, so the value read here is the start of the
    // fade.
    return tween::Float(*a.owner, a.get(), endAlpha, duration, a.set);
}

TweenHandle TweenAnimation::Begin() {
    Transform& t = Target();
    // Relative ends are measured from the captured pose, so replays do not drift: a start x of 2
    // with an endValue x of 3 ends at 5 every time. Punch ignores the flag because its endValue is
    // already an offset, and Fade uses endAlpha instead.
    const Vector3 add = relative ? endValue : Vector3(0);
    switch (kind) {
        case Kind::Move:
            return tween::Move(t, relative ? run_.position + add : endValue, duration);
        case Kind::LocalMove:
            return tween::MoveLocal(t, relative ? run_.localPosition + add : endValue, duration);
        case Kind::Scale:
            return tween::Scale(t, relative ? run_.localScale + add : endValue, duration);
        case Kind::Punch:
            return tween::PunchScale(t, endValue, duration, vibrato, elasticity);
        case Kind::Rotate:
            if (relative) {
                // Multiplying on the right turns about the axes of the start rotation; the result
                // goes back to Euler angles because that is what RotateLocal is given in both
                // cases.
                Quaternion end = run_.localRotation * FromEuler(endValue);
                return tween::RotateLocal(t, ToEuler(end), duration);
            }
            return tween::RotateLocal(t, endValue, duration);
        case Kind::Fade:
            return BeginFade(t);
    }
    return {};
}

void TweenAnimation::Play() {
    if (isPlaying()) return;
    Restart();
}

void TweenAnimation::Restart() {
    // The old run must end before the pose is restored, or it could go on writing over it. It ends
    // without completing, so its callback is not called.
    run_.handle.Kill();
    CaptureStart();
    PutAtStart();
    run_.handle = Begin();
    // Begin returns an empty handle when a fade finds no alpha; both setters then do nothing. An
    // authored loops of 0 becomes 1 in SetLoops.
    run_.handle.SetEase(ease).SetLoops(loops, loopType);
}

void TweenAnimation::Stop() { run_.handle.Kill(); }

void TweenAnimation::Rewind() {
    run_.handle.Kill();
    PutAtStart();
}

void TweenAnimation::Start() {
    if (autoplay) Play();
}

// The tween system does not look at whether an object is active, so the run would go on without
// this. The value stays where it was.
void TweenAnimation::OnDisable() { run_.handle.Kill(); }

namespace {
const bool registeredEnums = [] {
    RegisterEnum<TweenAnimation::Kind>("TweenAnimation.Kind",
                                       {{"Move", TweenAnimation::Kind::Move},
                                        {"LocalMove", TweenAnimation::Kind::LocalMove},
                                        {"Scale", TweenAnimation::Kind::Scale},
                                        {"Punch", TweenAnimation::Kind::Punch},
                                        {"Rotate", TweenAnimation::Kind::Rotate},
                                        {"Fade", TweenAnimation::Kind::Fade}});
    RegisterEnum<LoopType>("LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
    return true;
}();
}  // namespace

// The captured pose and the handle in run_ are left out, so they stay private to the running
// animation.
CAFE_REGISTER(TweenAnimation) {
    type.Base<Behaviour>()
        .Field("kind", &TweenAnimation::kind)
        .Field("target", &TweenAnimation::target)
        .Field("endValue", &TweenAnimation::endValue)
        .Field("endAlpha", &TweenAnimation::endAlpha)
        .Field("relative", &TweenAnimation::relative)
        .Field("duration", &TweenAnimation::duration)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("loopType", &TweenAnimation::loopType)
        .Field("vibrato", &TweenAnimation::vibrato)
        .Field("elasticity", &TweenAnimation::elasticity)
        .Field("autoplay", &TweenAnimation::autoplay)
        .Method("Play", &TweenAnimation::Play)
        .Method("Restart", &TweenAnimation::Restart)
        .Method("Stop", &TweenAnimation::Stop)
        .Method("Rewind", &TweenAnimation::Rewind);
}

}  // namespace engine
