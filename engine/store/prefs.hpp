#pragma once
// The store as the behaviours reach it: `Prefs::GetInt("Coins")`, `Prefs::SetInt("Coins", c)`.
// The application picks the store (the save file, or memory for `--memory` and tests) with
// Use(); until then, and after Use(nullptr), a process-wide memory store serves.
#include <string>

#include "engine/store/store.hpp"

namespace engine {

class Prefs {
  public:
    // The store is not owned and must outlive its use here.
    static void Use(Store* store);
    static Store& Current();

    static int GetInt(const std::string& key, int def = 0) { return Current().GetInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0) {
        return Current().GetFloat(key, def);
    }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return Current().GetString(key, def);
    }
    static void SetInt(const std::string& key, int value) { Current().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Current().SetFloat(key, value); }
    static void SetString(const std::string& key, const std::string& value) {
        Current().SetString(key, value);
    }
    static bool HasKey(const std::string& key) { return Current().HasKey(key); }
    static void DeleteAll() { Current().DeleteAll(); }
};

}  // namespace engine
