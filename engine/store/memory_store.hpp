#pragma once
// A store that lives only as long as the process: tests, `cafe sim --memory`, and the
// fallback when no save file can be made.
#include <map>

#include "engine/store/store.hpp"

namespace engine {

class MemoryStore : public Store {
  public:
    bool HasKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<StoreEntry> Entries() override;
    std::optional<StoreValue> Read(const std::string& key) override;
    void Write(const std::string& key, StoreValue value) override;

  private:
    std::map<std::string, StoreValue> values_;
};

}  // namespace engine
