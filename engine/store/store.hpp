#pragma once
// The cafe's saved state: one flat namespace of keys, each holding a 32-bit int, a 32-bit
// float or a string. Every behaviour reads its own keys when it starts and writes them the
// moment they change; there is no save step. MemoryStore and SqliteStore implement it.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using StoreValue = std::variant<int, float, std::string>;

// One key as `cafe keys` lists it: its type ("int", "float", "string") and its value as text.
struct StoreEntry {
    std::string key;
    std::string type;
    std::string value;
    bool operator==(const StoreEntry&) const = default;
};

// "int", "float" or "string".
const char* StoreTypeName(const StoreValue& value);
// Ints in decimal, floats in the shortest text that reads back to the same float.
std::string StoreValueText(const StoreValue& value);

class Store {
  public:
    virtual ~Store() = default;

    // A key that is missing, or holds another type, reads as the default.
    int GetInt(const std::string& key, int def = 0);
    float GetFloat(const std::string& key, float def = 0);
    std::string GetString(const std::string& key, const std::string& def = "");

    // A write replaces whatever the key held, type included.
    void SetInt(const std::string& key, int value) { Write(key, StoreValue(value)); }
    void SetFloat(const std::string& key, float value) { Write(key, StoreValue(value)); }
    void SetString(const std::string& key, const std::string& value) {
        Write(key, StoreValue(value));
    }

    // Whether what is written here outlives the process (a save file that can be written).
    virtual bool persistent() const { return false; }
    // What a player must be told about the save (set aside, restored from its copy, read-only),
    // one line each, as they were written to standard error when it was opened.
    virtual std::vector<std::string> notices() const { return {}; }
    // A moment to keep a copy of the save: the game is paused or closing.
    virtual void KeepCopy() {}

    virtual bool HasKey(const std::string& key) = 0;
    // The game never deletes a key; this is the reset of all progress.
    virtual void DeleteAll() = 0;
    // Every key, sorted by key (byte order).
    virtual std::vector<StoreEntry> Entries() = 0;

    // The value under `key` with its type; nullopt when absent or unreadable.
    virtual std::optional<StoreValue> Read(const std::string& key) = 0;
    virtual void Write(const std::string& key, StoreValue value) = 0;
};

}  // namespace engine
