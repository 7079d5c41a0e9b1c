/*
 * Swipes become cuts here. Update measures a touch from down to up, and a quick, long one starts
 * SlicePizza, which sends the visible knife across, lowers the slicer through the pizza and counts
 * the cut. The inProcess flag lets one slice run at a time, while the third one hands over to Demo
 * and so to EndMiniGame. The code relies on the order of pizzaCenter's children: the hidden
 * template is child 0, and everything after it belongs to the game in play.
 */
#include "game/minigames/pizza_cut.hpp"

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/blade.hpp"
#include "engine/ui/input.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

Notification PizzaCut::pizzaCutAction;

namespace {

void SetShown(const Ref<Transform>& t, bool state) {
    if (t) t->gameObject().SetActive(state);
}

bool FirstTouchIs(TouchPhase a, TouchPhase b) {
    if (Input::touchCount() == 0) return false;
    const TouchPhase phase = Input::GetTouch(0).phase;
    return phase == a || phase == b;
}

}  // namespace

// ---- start and the game's own start and end -------------------------------------------------

void PizzaCut::Start() {
    MiniGame::Start();
    if (playerTarget) SetMiniGameTrigger(playerTarget.get());
    minPower = {minSwipePower, minSwipePower};
    if (knife) {
        // Taken once, before any pass moves the knife, so every game starts it half a unit above
        // its placed position and not where the last cut left it.
        knifeOriginPos = knife->position() + Vector3{0, 0.5f, 0};
        knife->gameObject().SetActive(false);
    }
    if (pizzaCenter && pizzaCenter->childCount() > 0) {
        originalPizza = &pizzaCenter->child(0)->gameObject();
        originalPizza->SetActive(false);
    }
}

bool PizzaCut::Try_StartMiniGame(GameObject& player) {
    if (gameInProgress) return false;
    // Without a pizza, or with nothing to cut it, no one could ever finish the game: the
    // player would stay in the close-up for good.
    const bool blade = slicer && slicer->gameObject().GetComponentInChildren<Blade>(true);
    if (!originalPizza || !pizzaCenter || !blade) {
        Log::Info("PizzaCut '{}': {}; the game is not started", name(),
                  blade ? "no pizza under the pizza holder" : "no slicer with a blade");
        return false;
    }
    MiniGame::Try_StartMiniGame(player);
    return true;
}

void PizzaCut::StartMiniGame() {
    // The third slice leaves this flag up, so without the reset the first swipe of another game
    // would wait in SlicePizza and never cut.
    inProcess = false;
    swipeCount = 0;
    minPower = {minSwipePower, minSwipePower};
    if (knife) {
        knife->set_position(knifeOriginPos);
        knife->gameObject().SetActive(true);
    }
    if (originalPizza && pizzaCenter) {
        // The cuts are made on a copy so that the template stays whole for the next game. The
        // template is hidden, hence the copy is switched on explicitly.
        GameObject& copy = Instantiate(*originalPizza, pizzaCenter.get());
        copy.SetActive(true);
        usingPizza = &copy;
    }
    PlaceSlicerAtRest();
    MiniGame::StartMiniGame();
    TurnKnifeAway();
}

void PizzaCut::EndMiniGame() {
    if (pizzaCutAction.hasListeners()) pizzaCutAction.Raise();
    SetShown(knife, false);
    if (usingPizza) usingPizza->SetActive(false);
    if (pizzaCenter) {
        // A copy of the list keeps the loop independent of changes to the holder's own list while
        // children are hidden and destroyed.
        const std::vector<Transform*> children = pizzaCenter->children();
        for (std::size_t i = 1; i < children.size(); ++i) {
            children[i]->gameObject().SetActive(false);
            // Every tenth piece a second later: whole seconds, as the count goes.
            const std::size_t seconds = (i + 4) / 10;
            // Integer division sets the delay: children 1 to 5 get 0 seconds, 6 to 15 get 1, 16 to
            // 25 get 2. They are already hidden, so the stagger does not show.
            Destroy(children[i]->gameObject(), static_cast<float>(seconds));
        }
    }
    MiniGame::EndMiniGame();
}

// ---- swipes -----------------------------------------------------------------------------------

void PizzaCut::Update() {
    if (!gameInProgress || swipeCount == maxSwipeCount) return;
    if (FirstTouchIs(TouchPhase::Began, TouchPhase::Began)) {
        startTouch = Input::GetTouch(0).position;
        startTime = static_cast<float>(Time::time());
    }
    if (FirstTouchIs(TouchPhase::Ended, TouchPhase::Canceled)) {
        endTime = static_cast<float>(Time::time());
        endTouch = Input::GetTouch(0).position;
        interval = endTime - startTime;
        dir = endTouch - startTouch;
        if (SwipeSlices()) StartRoutine(SlicePizza(SwipeOnPizza(dir)));
    }
}

bool PizzaCut::SwipeSlices() const {
    // The lengths are compared, not the axes: a minPower of (40, 40) has length about 56.6, so a
    // swipe of (60, 0) passes while (50, 20), about 53.9 long, does not.
    return interval <= maxSwipeDuration && glm::length(dir) > glm::length(minPower);
}

Vector3 PizzaCut::SwipeOnPizza(Vector2 swipe) const {
    // Screen right becomes world x and screen up world z. The holder's position is added and then
    // cancelled by the conversion, which leaves a pure direction in its space.
    const Vector3 onScreen{swipe.x, 0, swipe.y};
    if (!pizzaCenter) return onScreen;
    return pizzaCenter->InverseTransformPoint(pizzaCenter->position() + onScreen);
}

// ---- the slice --------------------------------------------------------------------------------

Routine PizzaCut::SlicePizza(Vector3 direction) {
    // A swipe made during another slice queues here. After the third slice the flag stays up, so
    // the gameInProgress test is what releases the leftover swipes once the game is over.
    while (inProcess) {
        co_await Wait::FixedStep();
        if (!gameInProgress) co_return;
    }
    inProcess = true;
    co_await Wait::EndOfFrame();
    if (!slicer || !pizzaCenter) {
        inProcess = false;
        co_return;
    }

    // The slicer faces along the swipe, so its blade's plane runs along it through the centre.
    Vector3 along = pizzaCenter->TransformDirection(direction);
    // Flattening keeps the blade upright. A direction with no length left gives LookAt nothing to
    // face, so the slicer then keeps its old heading.
    along.y = 0;
    if (glm::length(along) > 1e-6f) slicer->LookAt(slicer->position() + along);
    const Vector3 centre = PizzaCentre();
    const Vector3 forward = slicer->forward();
    if (knife) {
        // Measured along the cut with the centre at 0, the knife is put at -1 and the tween is
        // given a pass from -0.8 to 0.5.
        knife->set_position(centre - forward);
        if (Tweens::Instance)
            Tweens::Instance->PizzaSliceKnife(centre - forward * kKnifeFrom,
                                              centre + forward * kKnifeTo, *knife,
                                              knifeMoveDuration);
        TurnKnifeAway();
    }
    co_await Wait::EndOfFrame();

    if (slicer) {
        const Vector3 from = slicer->position();
        // Only the height changes, so the blade comes straight down. With the default duration of
        // 1 the descent takes half a second and the wait below a full one, so the slicer is down
        // before it is raised.
        const Vector3 down{from.x, centre.y, from.z};
        if (Tweens::Instance)
            Tweens::Instance->Move(from, down, *slicer, knifeMoveDuration * 0.5f);
        else
            slicer->set_position(down);
    }
    co_await Wait::Seconds(knifeMoveDuration);

    // One unit up from the centre's height is the rest height used by PlaceSlicerAtRest, ready for
    // the next slice.
    if (slicer) slicer->set_position(slicer->position() + Vector3{0, 1, 0});
    co_await Wait::FixedStep();
    co_await Wait::FixedStep();

    // A small nudge makes each cut visible: with the defaults, an offset of 0.01 over a quarter of
    // a second. Demo later applies the full values.
    if (Tweens::Instance)
        for (const Ref<Transform>& slice : Slices())
            if (slice)
                Tweens::Instance->PizzaSliceMove(slicedOffset * 0.25f, *slice,
                                                 slicedMoveDuration * 0.25f, false);

    ++swipeCount;
    // The cast comes before the division; in integers 1 / 3 would be 0 and the bar would stay
    // empty until the last slice.
    StartRoutine(SetSliderValue(static_cast<float>(swipeCount) / maxSwipeCount));
    if (swipeCount == maxSwipeCount)
        StartRoutine(Demo());
    else
        inProcess = false;
}

Routine PizzaCut::Demo() {
    PlayWinFX();
    if (Tweens::Instance && pizzaCenter)
        for (Transform* child : std::vector<Transform*>(pizzaCenter->children()))
            Tweens::Instance->PizzaSliceMove(slicedOffset, *child, slicedMoveDuration, true);
    // With the default one-second spread, 0.2 seconds remain to see the result.
    co_await Wait::Seconds(kDemoWait);
    PlaceSlicerAtRest();
    EndMiniGame();
}

// ---- helpers ----------------------------------------------------------------------------------

Vector3 PizzaCut::PizzaCentre() const {
    return pizzaCenter ? pizzaCenter->position() : transform().position();
}

void PizzaCut::PlaceSlicerAtRest() {
    if (!slicer) return;
    const Vector3 at = slicer->position();
    slicer->set_position({at.x, PizzaCentre().y + kSlicerRest, at.z});
}

// The knife looks at the point mirrored from the pizza's centre through the knife: its back
// is turned to the pizza while it waits.
void PizzaCut::TurnKnifeAway() {
    if (!knife) return;
    const Vector3 at = knife->position();
    // With the centre at 0 and the knife at -1 this gives -2, a point further out on the same
    // line. A knife exactly at the centre yields no direction and is left as it is.
    const Vector3 away = at - (PizzaCentre() - at);
    if (glm::length(away - at) > 1e-6f) knife->LookAt(away);
}

std::vector<Ref<Transform>> PizzaCut::Slices() const {
    std::vector<Ref<Transform>> out;
    if (!pizzaCenter) return out;
    const std::vector<Transform*>& children = pizzaCenter->children();
    for (std::size_t i = 1; i < children.size(); ++i) out.emplace_back(children[i]);
    return out;
}

CAFE_REGISTER(PizzaCut) {
    type.Base<MiniGame>()
        .Field("minSwipePower", &PizzaCut::minSwipePower)
        .Field("maxSwipeDuration", &PizzaCut::maxSwipeDuration)
        .Field("knifeMoveDuration", &PizzaCut::knifeMoveDuration)
        .Field("slicedMoveDuration", &PizzaCut::slicedMoveDuration)
        .Field("slicedOffset", &PizzaCut::slicedOffset)
        .Field("pizzaCenter", &PizzaCut::pizzaCenter)
        .Field("slicer", &PizzaCut::slicer)
        .Field("knife", &PizzaCut::knife)
        .Field("playerTarget", &PizzaCut::playerTarget)
        .Field("knifeOriginPos", &PizzaCut::knifeOriginPos)
        .Field("originalPizza", &PizzaCut::originalPizza)
        .Field("usingPizza", &PizzaCut::usingPizza)
        .Field("startTouch", &PizzaCut::startTouch)
        .Field("endTouch", &PizzaCut::endTouch)
        .Field("dir", &PizzaCut::dir)
        .Field("startTime", &PizzaCut::startTime)
        .Field("endTime", &PizzaCut::endTime)
        .Field("interval", &PizzaCut::interval)
        .Field("minPower", &PizzaCut::minPower)
        .Field("swipeCount", &PizzaCut::swipeCount)
        .Field("inProcess", &PizzaCut::inProcess)
        .Method("Demo", &PizzaCut::Demo);
}

}  // namespace cafe
