#pragma once
// WatchedStore: a store that passes everything to another one and reports each write with
// the value the key held before, so `cafe sim` can count what the game saved as it ran.
#include <functional>
#include <memory>

#include "engine/store/store.hpp"

namespace cafe::app {

class WatchedStore final : public engine::Store {
  public:
    using Listener =
        std::function<void(const std::string& key, const std::optional<engine::StoreValue>& before,
                           const engine::StoreValue& after)>;
    explicit WatchedStore(std::unique_ptr<engine::Store> inner) : inner_(std::move(inner)) {}

    // Null: writes pass unwatched (and without the extra read).
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    bool persistent() const override { return inner_->persistent(); }
    std::vector<std::string> notices() const override { return inner_->notices(); }
    void KeepCopy() override { inner_->KeepCopy(); }
    bool HasKey(const std::string& key) override { return inner_->HasKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    std::vector<engine::StoreEntry> Entries() override { return inner_->Entries(); }
    std::optional<engine::StoreValue> Read(const std::string& key) override {
        return inner_->Read(key);
    }
    void Write(const std::string& key, engine::StoreValue value) override;

  private:
    std::unique_ptr<engine::Store> inner_;
    Listener listener_;
};

}  // namespace cafe::app
