/*
 * Holds what the stations share: which action is in progress, how an item gets from a carried
 * stack onto a slot, and the progress bar. The base In, Out, Process and PlayerLeft only record
 * the action in `actionId`; moving items is left to code that watches this value through IsAction.
 * PutOn takes the item out of the stack, starts its hop and can give it a body. SetProgressBar
 * shows the bar and starts the routine that fills it frame by frame.
 */
#include "game/stations/work_space.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

// Adds half of the holder's height to the listed heights: 0.2 and 0.3 with a holder of 0.1 give
// 0.55. With an empty list only the half holder remains.
float WorkSpace::heightSum() const {
    float sum = 0;
    for (float h : heights) sum += h;
    return sum + holderHeight * 0.5f;
}

void WorkSpace::Start() { InitializeBuilding(); }

void WorkSpace::In(PickUpObjects&) { actionId = static_cast<int>(actions::input); }
void WorkSpace::Out(PickUpObjects&) { actionId = static_cast<int>(actions::output); }
void WorkSpace::Process(PickUpObjects&) { actionId = static_cast<int>(actions::process); }
// Nothing is interrupted here: a routine that checks IsAction learns of the change at its next
// check.
void WorkSpace::PlayerLeft() { actionId = static_cast<int>(actions::nothing); }

// Content can pass null, which the reference parameter of In cannot express, so it is filtered
// here. The call is virtual and reaches a derived station's In.
void WorkSpace::InFrom(PickUpObjects* p) {
    if (p) In(*p);
}
void WorkSpace::OutFrom(PickUpObjects* p) {
    if (p) Out(*p);
}
void WorkSpace::ProcessFrom(PickUpObjects* p) {
    if (p) Process(*p);
}

void WorkSpace::PutOn(GameObject& newObj, const std::vector<Ref<Transform>>& PosCollection,
                      int currentPos, float height, PickUpObjects& pickUpObjects, bool addRb) {
    // A slot out of range or unset is refused before anything changes, so the item stays in the
    // stack with its old parent.
    if (currentPos < 0 || currentPos >= static_cast<int>(PosCollection.size()) ||
        !PosCollection[static_cast<std::size_t>(currentPos)]) {
        Log::Info("{}: no slot {} to put '{}' on", gameObject().name, currentPos, newObj.name);
        return;
    }
    const auto& inv = pickUpObjects.inventory;
    // The stack removes by index, so the item is looked up by identity first. One that is not in
    // the stack is only logged and still goes onto the slot.
    const auto found = std::find_if(inv.begin(), inv.end(),
                                    [&](const Ref<GameObject>& r) { return r == &newObj; });
    newObj.transform().SetParent(PosCollection[static_cast<std::size_t>(currentPos)].get(), true);
    if (found != inv.end())
        pickUpObjects.RemoveObjectFromList(static_cast<int>(found - inv.begin()));
    else
        Log::Info("{}: '{}' was not in the stack it came from", gameObject().name, newObj.name);
    // The hop needs the Tweens instance; without one the item is still parented, turned and given
    // its body.
    if (Tweens::Instance) Tweens::Instance->Pick(height, newObj);
    newObj.transform().set_localRotation(Identity());
    if (addRb) AddRb(newObj);
}

void WorkSpace::AddRb(GameObject& obj) {
    Rigidbody* rb = obj.GetComponent<Rigidbody>();
    // A body already on the item is reused and its settings are overwritten, so calling this again
    // adds no second one.
    if (!rb) rb = &obj.AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX |
                      RigidbodyConstraints::FreezePositionZ;
    rb->drag = 1;
    rb->angularDrag = 1;
}

void WorkSpace::RemoveRb(GameObject& obj) {
    Rigidbody* rb = obj.GetComponent<Rigidbody>();
    if (!rb) return;
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    Destroy(*rb);
}

void WorkSpace::SetProgressBar(bool state, float timeToCook) {
    if (!progress) return;
    // Visibility is the alpha of the group, so the bar's object stays active. Without a group the
    // bar still fills.
    if (CanvasGroup* group = progress->GetComponentInParent<CanvasGroup>(true))
        group->alpha = state ? 1.0f : 0.0f;
    if (state) StartRoutine(ManageProgressBar(timeToCook));
}

Routine WorkSpace::ManageProgressBar(float timeToCook) {
    float elapsed = 0;
    // The fill grows by the frame's share: 0.5 s of a 2 s cook adds 0.25. The last frame can carry
    // the ratio slightly past 1. For a time of zero or less the loop never runs, so there is no
    // division by zero and the fill stays as it was.
    while (elapsed < timeToCook) {
        elapsed += Time::deltaTime();
        if (progress) progress->fillAmount = elapsed / timeToCook;
        co_await Wait::EndOfFrame();
    }
}

namespace {
// The value itself is not used; initialising it runs the registration during static
// initialisation.
const bool enums = [] {
    RegisterEnum<WorkSpace::actions>("WorkSpace.actions",
                                     {{"nothing", WorkSpace::actions::nothing},
                                      {"input", WorkSpace::actions::input},
                                      {"output", WorkSpace::actions::output},
                                      {"process", WorkSpace::actions::process}});
    return true;
}();
}  // namespace

// The reference-taking steps are registered through their pointer forms, so a call by name with
// null is harmless.
CAFE_REGISTER(WorkSpace) {
    type.Base<Building>()
        .Field("inputObj", &WorkSpace::inputObj)
        .Field("inputIngName", &WorkSpace::inputIngName)
        .Field("inputFoodName", &WorkSpace::inputFoodName)
        .Field("outputObj", &WorkSpace::outputObj)
        .Field("outputIngName", &WorkSpace::outputIngName)
        .Field("outputFoodName", &WorkSpace::outputFoodName)
        .Field("actionId", &WorkSpace::actionId)
        .Field("progress", &WorkSpace::progress)
        .Field("heights", &WorkSpace::heights)
        .Field("holderHeight", &WorkSpace::holderHeight)
        .Field("showProgressCount", &WorkSpace::showProgressCount)
        .Property<float>("heightSum", [](WorkSpace& w) { return w.heightSum(); })
        .Method("In", &WorkSpace::InFrom)
        .Method("Out", &WorkSpace::OutFrom)
        .Method("Process", &WorkSpace::ProcessFrom)
        .Method("PlayerLeft", &WorkSpace::PlayerLeft);
}

}  // namespace cafe
