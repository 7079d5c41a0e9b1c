/*
 * Invokes an event's authored calls in list order, by method name through the Registry, and then
 * the listeners added in code, which are removed by the id they were given.
 */
#include "engine/core/event_list.hpp"

#include <algorithm>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"

namespace engine {

int EventList::AddListener(std::function<void()> f) {
    int id = listeners.empty() ? 1 : listeners.back().first + 1;
    listeners.emplace_back(id, std::move(f));
    return id;
}

void EventList::RemoveListener(int id) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& l) { return l.first == id; }),
                    listeners.end());
}

void EventList::Invoke() const {
    // Walks a copy, since a called method may change the calls of this list.
    auto authored = calls;
    for (auto& call : authored) {
        Object* t = call.target.get();
        // A call whose target gives null is skipped; the rest still run.
        if (!t) continue;
        if (auto* c = dynamic_cast<Component*>(t))
            Registry::Call(*c, call.method, call.argument, call.objectArgument.get());
        else if (auto* o = dynamic_cast<GameObject*>(t))
            Registry::Call(*o, call.method, call.argument, call.objectArgument.get());
    }
    auto copy = listeners;  // a listener may change the list
    for (auto& l : copy) l.second();
}

}  // namespace engine
