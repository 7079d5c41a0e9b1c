/*
 * Keeps typed values in an ordered map that reads, writes and listings all go through.
 */
#include "engine/store/memory_store.hpp"

namespace engine {

bool MemoryStore::HasKey(const std::string& key) { return values_.count(key) != 0; }

void MemoryStore::DeleteAll() { values_.clear(); }

// Entries come out sorted by key, because the map iterates in that order.
std::vector<StoreEntry> MemoryStore::Entries() {
    std::vector<StoreEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_)
        entries.push_back({key, StoreTypeName(value), StoreValueText(value)});
    return entries;
}

std::optional<StoreValue> MemoryStore::Read(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// The type is replaced with the value: an int written over a string reads back as an int.
void MemoryStore::Write(const std::string& key, StoreValue value) {
    values_[key] = std::move(value);
}

}  // namespace engine
