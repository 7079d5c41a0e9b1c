#pragma once
// A service's event with arguments ("rewarded video show failed, with this error"): a list
// of subscribers raised in order. The parameterless game-wide broadcasts use Notification.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
  public:
    using Id = int;
    Id Subscribe(std::function<void(Args...)> f) {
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
    template <class... A>
    void Raise(A&&... args) const {
        auto copy = subscribers_;  // a subscriber may unsubscribe while being called
        for (auto& entry : copy) entry.second(args...);
    }
    void Clear() { subscribers_.clear(); }

  private:
    std::vector<std::pair<Id, std::function<void(Args...)>>> subscribers_;
    Id next_ = 0;
};

}  // namespace engine
