#include "engine/store/synced_store.hpp"

namespace engine {

SyncedStore::SyncedStore(std::unique_ptr<Store> inner, Changed changed)
    : inner_(std::move(inner)), changed_(std::move(changed)) {}

void SyncedStore::DeleteAll() {
    inner_->DeleteAll();
    if (changed_ && inner_->persistent()) changed_();
}

void SyncedStore::Write(const std::string& key, StoreValue value) {
    inner_->Write(key, std::move(value));
    // Only a store that keeps its writes has anything to copy.
    if (changed_ && inner_->persistent()) changed_();
}

}  // namespace engine
