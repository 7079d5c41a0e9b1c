/*
 * Everything is hidden first, then a single routine shows the objects in list order; with three of
 * them they appear at 0, 0.5 and 1 second, and the cheese at 3.5.
 */
#include "game/minigames/topping_reveal.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"

namespace cafe {

using namespace engine;

void ToppingReveal::Start() {
    for (const Ref<GameObject>& o : objects)
        if (o) o->SetActive(false);
    if (cheese) cheese->SetActive(false);
    StartRoutine(Activation());
}

Routine ToppingReveal::Activation() {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // An empty slot shows nothing but still takes its half second.
        if (objects[i]) objects[i]->SetActive(true);
        co_await Wait::Seconds(kStep);
    }
    co_await Wait::Seconds(kCheeseDelay);
    if (cheese) cheese->SetActive(true);
}

CAFE_REGISTER(ToppingReveal) {
    type.Base<Behaviour>()
        .Field("objects", &ToppingReveal::objects)
        .Field("cheese", &ToppingReveal::cheese)
        .Method("Activation", &ToppingReveal::Activation);
}

}  // namespace cafe
