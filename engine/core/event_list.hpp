#pragma once
// Authored calls of methods by name (button clicks, event lists of the scene), and calls
// in code added at run time.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

// NOLINTNEXTLINE(bugprone-exception-escape): its implicit members only release references
struct EventCall {
    EventCall() = default;  // NOLINT(bugprone-exception-escape): as above
    EventCall(Ref<Object> target_, std::string method_, Json argument_,
              Ref<Object> objectArgument_ = {})
        : target(std::move(target_)),
          method(std::move(method_)),
          argument(std::move(argument_)),
          objectArgument(std::move(objectArgument_)) {}

    Ref<Object> target;  // a component, or an object (then the first component with the method)
    std::string method;
    Json argument;  // null for methods without an argument
    // For methods that take an object: the object authored as "objectArg": "#id".
    Ref<Object> objectArgument;
};

struct EventList {
    std::vector<EventCall> calls;
    // Calls in code added at run time.
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int AddListener(std::function<void()> f);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners.clear(); }
    void Invoke() const;
};

}  // namespace engine
