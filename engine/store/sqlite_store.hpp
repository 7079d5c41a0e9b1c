#pragma once
// The save file: the store kept in one SQLite table of (key, type, value). Every write is
// its own committed transaction in a write-ahead log, so a killed process loses nothing it
// had written (a power cut may lose the last few). A file that is not a store is set aside
// under a time-stamped name and a fresh store is started, so a damaged save never stops
// the game. A save that cannot be written (a read-only file or folder, another copy of the
// game holding it) is read, played from memory and left as it was; nothing is kept.
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/store/store.hpp"

namespace engine {

class SqliteStore : public Store {
  public:
    enum class Mode {
        Play,  // the game's own use: a damaged file is set aside, a missing one is made
        Look,  // an inspector's: the file is read into memory and nothing at its path changes
    };
    explicit SqliteStore(std::filesystem::path path, Mode mode = Mode::Play);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // False when writes do not reach the file: the store then lives in memory only.
    bool persistent() const override { return persistent_; }
    // The save was read but cannot be written: the game plays from memory what it held.
    bool readOnly() const { return readOnly_; }
    // Where a damaged file found at opening was moved to.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    // Why the file found at opening is not a usable save (in Look mode it stays in place).
    const std::optional<std::string>& damage() const { return damage_; }
    // Why the file could not be read or written, when it could not.
    const std::optional<std::string>& failure() const { return failure_; }

    bool HasKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<StoreEntry> Entries() override;
    std::optional<StoreValue> Read(const std::string& key) override;
    void Write(const std::string& key, StoreValue value) override;

  private:
    struct Connection;
    void Open();
    void Look();
    void SetAside(const std::string& detail);
    // Reads the save into an in-memory store without changing anything at its path.
    bool ReadIntoMemory(const std::string& why);
    void StartInMemory();
    void Report(const std::string& what, const std::string& detail);

    std::filesystem::path path_;
    Mode mode_;
    std::unique_ptr<Connection> db_;
    bool persistent_ = false;
    bool readOnly_ = false;
    std::optional<std::filesystem::path> setAside_;
    std::optional<std::string> damage_, failure_;
    int reports_ = 0;
};

// Where the game keeps its save: $XDG_DATA_HOME/cafe/save.db, else
// ~/.local/share/cafe/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace engine
