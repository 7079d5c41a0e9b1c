#pragma once
// The save file: the store kept in one SQLite table of (key, type, value). Every write is
// its own committed transaction in a write-ahead log, so a killed process loses nothing it
// had written (a power cut may lose the last few). A file that is not a store is set aside
// under a time-stamped name and a fresh store is started, so a damaged save never stops
// the game.
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/store/store.hpp"

namespace engine {

class SqliteStore : public Store {
  public:
    explicit SqliteStore(std::filesystem::path path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // False when no file could be made at the path: the store then lives in memory only.
    bool persistent() const { return persistent_; }
    // Where a damaged file found at opening was moved to.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

    bool HasKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<StoreEntry> Entries() override;
    std::optional<StoreValue> Read(const std::string& key) override;
    void Write(const std::string& key, StoreValue value) override;

  private:
    struct Connection;
    void Open();
    void Report(const std::string& what, const std::string& detail);

    std::filesystem::path path_;
    std::unique_ptr<Connection> db_;
    bool persistent_ = false;
    std::optional<std::filesystem::path> setAside_;
    int reports_ = 0;
};

// Where the game keeps its save: $XDG_DATA_HOME/cafe/save.db, else
// ~/.local/share/cafe/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace engine
