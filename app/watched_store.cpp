/*
 * Writes reach the inner store before the listener hears of them.
 */
#include "app/watched_store.hpp"

namespace cafe::app {

void WatchedStore::Write(const std::string& key, engine::StoreValue value) {
    if (!listener_) {
        inner_->Write(key, std::move(value));
        return;
    }
    std::optional<engine::StoreValue> before = inner_->Read(key);
    // Not moved here, because the listener still needs the value.
    inner_->Write(key, value);
    listener_(key, before, value);
}

}  // namespace cafe::app
