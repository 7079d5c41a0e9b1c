#pragma once
// A parameterless broadcast: a static list of subscribers raised when something happens in
// the cafe ("a customer paid"). Declared as static members of the classes that raise them.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Notification {
  public:
    using Id = int;
    Id Subscribe(std::function<void()> f) {
        subscribers_.emplace_back(++next_, std::move(f));
        return next_;
    }
    void Unsubscribe(Id id) {
        for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it)
            if (it->first == id) {
                subscribers_.erase(it);
                return;
            }
    }
    bool hasListeners() const { return !subscribers_.empty(); }
    void Raise() const {
        auto copy = subscribers_;  // a subscriber may unsubscribe while being called
        for (auto& [id, f] : copy) f();
    }
    void Clear() { subscribers_.clear(); }

  private:
    std::vector<std::pair<Id, std::function<void()>>> subscribers_;
    Id next_ = 0;
};

}  // namespace engine
