#pragma once
// The save file: the store kept in one SQLite table of (key, type, value). Every write is
// its own committed transaction in a write-ahead log, so a killed process loses nothing it
// had written (a power cut may lose the last few). The reads between two writes share one
// look at the file: a change another process commits is read after this store's next write,
// or 50 ms later. A file that is not a store is set aside under a time-stamped name and a
// fresh store is started, so a damaged save never stops the game. A save that cannot be
// written (a read-only file or folder, another copy of the game holding it) is read, played
// from memory and left as it was; nothing is kept.
//
// The last good copy: at most every few minutes, at the first write after that time, and when
// the game is paused or closes, the save is copied (SQLite's online backup) to a file beside it,
// checked, and swapped in by a rename, so the copy is always whole. A save found damaged at
// opening is set aside and that copy is put in its place, with a word saying how old it is.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/store.hpp"

namespace engine {

class SqliteStore : public Store {
  public:
    enum class Mode {
        Play,  // the game's own use: a damaged file is set aside, a missing one is made
        Look,  // an inspector's: the file is read into memory and nothing at its path changes
    };
    struct Options {
        // The least time between two copies taken as the game writes.
        std::chrono::steady_clock::duration copyEvery = std::chrono::minutes(3);
    };
    explicit SqliteStore(std::filesystem::path path, Mode mode = Mode::Play)
        : SqliteStore(std::move(path), mode, Options{}) {}
    SqliteStore(std::filesystem::path path, Mode mode, Options options);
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
    // The file whose keys this store holds: the save, or (a look at a damaged save) its copy.
    const std::filesystem::path& readFrom() const { return readFrom_; }
    // How old the last good copy was when it was put in place of a damaged save (Play) or
    // read instead of it (Look); nullopt when the save itself was read.
    const std::optional<std::chrono::seconds>& copyAge() const { return copyAge_; }
    std::vector<std::string> notices() const override { return notices_; }

    // Takes the last good copy now; false (with a report) when it could not be made.
    bool KeepGoodCopy();
    void KeepCopy() override { KeepGoodCopy(); }

    bool HasKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<StoreEntry> Entries() override;
    std::optional<StoreValue> Read(const std::string& key) override;
    void Write(const std::string& key, StoreValue value) override;

  private:
    struct Connection;
    void Open();
    // The save's lock file (`save.db.lock`), held while a store of this process plays from the
    // save; false when another copy of the game holds it.
    bool TakePlayLock();
    void Look();
    void SetAside(const std::string& detail);
    // Reads the save into an in-memory store without changing anything at its path.
    bool ReadIntoMemory(const std::string& why);
    void StartInMemory();
    void Report(const std::string& what, const std::string& detail);
    // Writes a line about the save to standard error and keeps it for the window.
    void Tell(const std::string& line, const std::string& shown);
    // A checked copy of the last good copy, ready to be renamed over the save; nullopt when
    // there is none or it is damaged too.
    std::optional<std::filesystem::path> PrepareRestore();
    void PlanNextCopy();
    // The reads between two writes share one read transaction, so SQLite takes the file's
    // locks once for them all rather than for each read (a few system calls each). It is
    // ended by every write, and renewed at the first read once it is kHeldReads old.
    void HoldReads();
    void EndReads();
    // Reports a failed read and lets go of the held reads.
    void ReadFailed(const std::string& what);

    std::filesystem::path path_;
    Mode mode_;
    std::unique_ptr<Connection> db_;
    bool persistent_ = false;
    bool readOnly_ = false;
    std::optional<std::filesystem::path> setAside_;
    std::optional<std::string> damage_, failure_;
    std::filesystem::path readFrom_;
    std::optional<std::chrono::seconds> copyAge_;
    std::vector<std::string> notices_;
    int reports_ = 0;
    Options options_;
    std::chrono::steady_clock::time_point nextCopy_{};
    std::chrono::steady_clock::time_point readsUntil_{};
    std::string playLock_;  // the lock file held, or empty
};

// The lock file a game playing from `save` holds: "save.db" is held through "save.db.lock".
std::filesystem::path PlayLockOf(const std::filesystem::path& save);

// The last good copy of the save at `save`: "save.db" keeps it in "save.db.backup".
std::filesystem::path GoodCopyOf(const std::filesystem::path& save);
// An age as a player reads it: "40 seconds", "12 minutes", "3 hours", "2 days".
std::string AgeText(std::chrono::seconds age);

// Where the game keeps its save: $XDG_DATA_HOME/cafe/save.db, else
// ~/.local/share/cafe/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace engine
