#pragma once
// SyncedStore: a store that passes everything to another one and says, after each write, that
// the saved state changed. The web build's save file lives in the page's memory: the page copies
// it to the browser's storage (IndexedDB) when told, a moment after the last change.
#include <functional>
#include <memory>

#include "engine/store/store.hpp"

namespace engine {

class SyncedStore final : public Store {
  public:
    using Changed = std::function<void()>;
    SyncedStore(std::unique_ptr<Store> inner, Changed changed);

    Store& inner() { return *inner_; }
    bool persistent() const override { return inner_->persistent(); }
    bool HasKey(const std::string& key) override { return inner_->HasKey(key); }
    void DeleteAll() override;
    std::vector<StoreEntry> Entries() override { return inner_->Entries(); }
    std::optional<StoreValue> Read(const std::string& key) override { return inner_->Read(key); }
    void Write(const std::string& key, StoreValue value) override;

  private:
    std::unique_ptr<Store> inner_;
    Changed changed_;
};

}  // namespace engine
