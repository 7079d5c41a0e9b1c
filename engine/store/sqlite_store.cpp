#include "engine/store/sqlite_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kApplicationId = 0x43414645;  // "CAFE" in the file header
constexpr int kSchemaVersion = 1;
// Long enough to ride out another process's write, short enough never to stall a frame long.
constexpr int kBusyMilliseconds = 200;
constexpr int kMaxReports = 20;
constexpr const char* kTable = "prefs";
// The longest the reads between two writes share one look at the file: another process's
// change is read no later than this after it is committed.
constexpr auto kHeldReads = std::chrono::milliseconds(50);

class Statement {
  public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s_); }
    sqlite3_stmt** out() { return &s_; }
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_ = nullptr;
};

// A kept statement is put back to its unbound, unstarted state whatever path a call leaves by.
struct ResetAfter {
    sqlite3_stmt* s;
    ~ResetAfter() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// A read-only connection cannot finish what a writer left: a hot rollback journal (a game
// killed while it made the save), a log whose index must be rebuilt, a folder where the
// log's index cannot be made. A read-write connection, or a copy, can.
bool NeedsAWriter(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

std::string Text(sqlite3_stmt* s, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!bytes) return {};
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The value in `column`, read as the type named in `typeColumn`; nullopt for a type the
// game does not write (a hand-edited file).
std::optional<StoreValue> ColumnValue(sqlite3_stmt* s, int typeColumn, int column) {
    const std::string type = Text(s, typeColumn);
    if (type == "int") {
        const sqlite3_int64 v = sqlite3_column_int64(s, column);
        return static_cast<int>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    }
    if (type == "float") {
        // SQLite keeps no NaN: it is written as NULL and read back as NaN.
        if (sqlite3_column_type(s, column) == SQLITE_NULL)
            return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(sqlite3_column_double(s, column));
    }
    if (type == "string") return Text(s, column);
    return std::nullopt;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Writes the file's bytes through to the disk; a description of the failure, or empty.
std::string SyncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("opening it to sync: ") + std::strerror(errno);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return synced ? std::string() : std::string("syncing it: ") + std::strerror(error);
}

enum class Opened { Ok, Damaged, Failed };
struct OpenResult {
    Opened state;
    std::string detail;
    int code = SQLITE_OK;
};

}  // namespace

struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    Statement read, write, has, clear, all, begin, commit, rollback;

    ~Connection() {
        // sqlite3_close_v2 waits for the statements, which are finalised after this body.
        if (db) sqlite3_close_v2(db);
    }
    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs `sql` and hands each row to `row`; SQLITE_OK or the failing code.
    int EachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        Statement s;
        int rc = sqlite3_prepare_v2(db, sql, -1, s.out(), nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            if (row) row(s.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    OpenResult Fail(int rc, const std::string& doing) {
        return {IsDamage(rc) ? Opened::Damaged : Opened::Failed, doing + ": " + error(), rc};
    }

    // A read-only look changes nothing on disk: a read-write connection would discard a log
    // it cannot use, which belongs with the damaged file when that is set aside.
    OpenResult Inspect(const std::string& file) {
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "opening");
        return Check(false);
    }

    OpenResult Open(const std::string& file) {
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "opening");
        // SQLite opens a file it may not write read-only without a word.
        if (sqlite3_db_readonly(db, "main") == 1)
            return {Opened::Failed, "opening: the file is read-only", SQLITE_READONLY};
        if (OpenResult r = Check(true); r.state != Opened::Ok) return r;
            // Each write commits to the log at once; NORMAL syncs only at checkpoints, which a
            // killed process does not need (the log is in the file system already).
#ifdef __EMSCRIPTEN__
        // In a browser the file lives in the page's memory and is copied whole to IndexedDB
        // between frames. A rollback journal is gone once a write commits, so every copy is a
        // whole save on its own; a write-ahead log needs shared memory, which the page's file
        // system does not have, and its copy would be only half of the save.
        rc = EachRow("PRAGMA journal_mode=DELETE", nullptr);
#else
        rc = EachRow("PRAGMA journal_mode=WAL", nullptr);
        if (rc == SQLITE_OK) rc = EachRow("PRAGMA synchronous=NORMAL", nullptr);
#endif
        if (rc != SQLITE_OK) return Fail(rc, "setting the journal");
        return Prepare();
    }

    // An in-memory store holding what `source` holds.
    OpenResult CopyOf(Connection& source) {
        int rc = sqlite3_open_v2(":memory:", &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "opening a store in memory");
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", source.db, "main");
        if (!backup) return Fail(sqlite3_errcode(db), "reading the save");
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            return {IsDamage(rc) ? Opened::Damaged : Opened::Failed,
                    std::string("reading the save: ") + sqlite3_errstr(rc), rc};
        if (OpenResult r = Check(true); r.state != Opened::Ok) return r;
        return Prepare();
    }

    // Fills this in-memory store with what the save at `file` holds, changing nothing there.
    // Beside a log index (-shm) a writer may be at work, and a read-only look under SQLite's
    // locks sees a consistent save; elsewhere a look would leave a log and its index behind,
    // so a copy is read instead, as it is when the look needs a writer.
    OpenResult ReadWithoutChanging(const fs::path& file) {
        if (Exists(WithSuffix(file, "-shm"))) {
            Connection look;
            OpenResult result = look.Inspect(file.string());
            if (result.state == Opened::Ok) return CopyOf(look);
            if (result.state == Opened::Damaged) return result;
        }
        return ReadThroughCopy(file);
    }

    // Reads `file` through a copy in a fresh temporary folder: SQLite finishes in the copy what
    // a writer left beside the file (rolls a hot journal back, replays a log), and nothing at
    // the file's own path changes.
    OpenResult ReadThroughCopy(const fs::path& file) {
        std::string pattern = (fs::temp_directory_path() / "cafe-save-copy-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return {Opened::Failed,
                    std::string("making a folder for a copy: ") + std::strerror(errno)};
        const fs::path folder = pattern;
        const fs::path copy = folder / "save.db";
        std::error_code ec;
        OpenResult result{Opened::Ok, {}};
        // The log's index (-shm) is rebuilt from the log; the rest is the save as it stands.
        for (const char* suffix : {"", "-wal", "-journal"}) {
            const fs::path from = WithSuffix(file, suffix);
            if (*suffix && !Exists(from)) continue;
            fs::copy_file(from, WithSuffix(copy, suffix), ec);
            if (ec) {
                result = {Opened::Failed, "copying " + from.string() + ": " + ec.message()};
                break;
            }
        }
        if (result.state == Opened::Ok) {
            Connection copied;
            result = copied.Open(copy.string());
            if (result.state == Opened::Ok) result = CopyOf(copied);
        }
        fs::remove_all(folder, ec);
        return result;
    }

    OpenResult Check(bool create) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyMilliseconds);
        // The first read of the file: one that is not a database fails here. The whole check,
        // not the quick one: keys out of order (a flipped byte) pass a quick check, and the
        // game would then miss them and write each again beside its lost value. A save of a
        // few hundred keys is checked in well under a millisecond.
        std::string check;
        int rc = EachRow("PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) { check = Text(s, 0); });
        if (rc != SQLITE_OK) return Fail(rc, "checking");
        if (check != "ok") return {Opened::Damaged, "checking: " + check};
        return CheckSchema(create);
    }

    OpenResult CheckSchema(bool create) {
        int applicationId = 0;
        int rc = EachRow("PRAGMA application_id",
                         [&](sqlite3_stmt* s) { applicationId = sqlite3_column_int(s, 0); });
        if (rc != SQLITE_OK) return Fail(rc, "reading the header");
        std::vector<std::string> tables;
        rc = EachRow(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
            "ESCAPE '\\'",
            [&](sqlite3_stmt* s) { tables.push_back(Text(s, 0)); });
        if (rc != SQLITE_OK) return Fail(rc, "reading the schema");

        if (applicationId != 0 && applicationId != kApplicationId)
            return {
                Opened::Damaged,
                fmt::format("it belongs to another program (application id {})", applicationId)};
        const bool hasTable = std::find(tables.begin(), tables.end(), kTable) != tables.end();
        if (!hasTable && !tables.empty())
            return {Opened::Damaged, fmt::format("it holds other tables ({}) and no '{}' table",
                                                 fmt::join(tables, ", "), kTable)};
        if (!hasTable) return create ? Create() : OpenResult{Opened::Ok, {}};

        std::vector<std::string> columns;
        bool keyIsPrimary = false;
        rc = EachRow("PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
            columns.push_back(Text(s, 1));
            if (Text(s, 1) == "key" && sqlite3_column_int(s, 5) == 1) keyIsPrimary = true;
        });
        if (rc != SQLITE_OK) return Fail(rc, "reading the schema");
        if (columns != std::vector<std::string>{"key", "type", "value"} || !keyIsPrimary)
            return {Opened::Damaged,
                    fmt::format("its '{}' table has the columns ({}), not (key, type, value)",
                                kTable, fmt::join(columns, ", "))};
        return {Opened::Ok, {}};
    }

    OpenResult Create() {
        // `value` has no declared type, so each row keeps the storage class it was written with.
        const std::string sql = fmt::format(
            "CREATE TABLE {}(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT "
            "ROWID;"
            "PRAGMA application_id = {}; PRAGMA user_version = {};",
            kTable, kApplicationId, kSchemaVersion);
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "creating the table");
        return {Opened::Ok, {}};
    }

    OpenResult Prepare() {
        struct Kept {
            Statement* statement;
            const char* sql;
        };
        const Kept kept[] = {
            {&read, "SELECT type, value FROM prefs WHERE key = ?1"},
            {&write,
             "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&has, "SELECT 1 FROM prefs WHERE key = ?1"},
            {&clear, "DELETE FROM prefs"},
            {&all, "SELECT key, type, value FROM prefs ORDER BY key"},
            {&begin, "BEGIN"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (const Kept& k : kept) {
            int rc = sqlite3_prepare_v3(db, k.sql, -1, SQLITE_PREPARE_PERSISTENT,
                                        k.statement->out(), nullptr);
            if (rc != SQLITE_OK) return Fail(rc, "preparing statements");
        }
        return {Opened::Ok, {}};
    }
};

SqliteStore::SqliteStore(fs::path path, Mode mode, Options options)
    : path_(std::move(path)), mode_(mode), readFrom_(path_), options_(options) {
    if (mode_ == Mode::Look)
        Look();
    else
        Open();
    if (persistent_) PlanNextCopy();
}

namespace {

// The save locks this process holds, by lock file, with how many of its stores hold each: a
// store opened again on the same save in the same process (a restart of the session) shares it.
struct PlayLocks {
    std::mutex mutex;
    std::map<std::string, std::pair<int, int>> held;  // lock file: its descriptor, holders
};

PlayLocks& Locks() {
    static PlayLocks* locks = new PlayLocks;  // held until the process ends
    return *locks;
}

}  // namespace

SqliteStore::~SqliteStore() {
    db_.reset();
    if (playLock_.empty()) return;
    PlayLocks& locks = Locks();
    const std::lock_guard guard(locks.mutex);
    auto it = locks.held.find(playLock_);
    if (it == locks.held.end() || --it->second.second > 0) return;
    ::close(it->second.first);  // another copy of the game may play from it now
    locks.held.erase(it);
}

fs::path PlayLockOf(const fs::path& save) { return WithSuffix(save, ".lock"); }

bool SqliteStore::TakePlayLock() {
    std::error_code ec;
    fs::path lock = fs::weakly_canonical(PlayLockOf(path_), ec);
    if (ec) lock = fs::absolute(PlayLockOf(path_), ec);
    PlayLocks& locks = Locks();
    const std::lock_guard guard(locks.mutex);
    if (auto it = locks.held.find(lock.string()); it != locks.held.end()) {
        ++it->second.second;
        playLock_ = lock.string();
        return true;
    }
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Where no lock can be made (a read-only folder) the save cannot be written either: the
    // opening below finds that and reads it.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error != EWOULDBLOCK;
    }
    locks.held.emplace(lock.string(), std::pair{fd, 1});
    playLock_ = lock.string();
    return true;
}

void SqliteStore::Open() {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    // Two copies of the game playing from one save would each write their own progress over
    // the other's: the second reads it and keeps nothing.
    if (!TakePlayLock()) {
        if (!ReadIntoMemory("another copy of the game is playing from it")) StartInMemory();
        return;
    }

    auto db = std::make_unique<Connection>();
    OpenResult result{Opened::Ok, {}};
    if (fs::file_size(path_, ec) > 0 && !ec) result = db->Inspect(path_.string());
    // What a read-only look cannot finish, the read-write connection below does: SQLite
    // rolls a hot journal back there (a save killed while it was first made).
    if (result.state == Opened::Failed && NeedsAWriter(result.code)) result = {Opened::Ok, {}};
    db = std::make_unique<Connection>();
    if (result.state == Opened::Ok) result = db->Open(path_.string());
    if (result.state == Opened::Ok) {
        persistent_ = true;
        db_ = std::move(db);
        return;
    }
    db.reset();  // the file must be closed before it can be moved
    if (result.state == Opened::Damaged) {
        SetAside(result.detail);
        return;
    }
    if (ReadIntoMemory(result.detail)) return;
    StartInMemory();
}

void SqliteStore::SetAside(const std::string& detail) {
    damage_ = detail;
    // The copy is made and checked before the damaged save moves, so that a game killed in
    // between finds either the damaged save or the restored one in place.
    const std::optional<fs::path> restored = PrepareRestore();
    std::error_code ec;
    fs::path aside = WithSuffix(path_, ".damaged-" + TimeStamp());
    for (int n = 2; Exists(aside) || Exists(WithSuffix(aside, "-wal")); ++n)
        aside = WithSuffix(path_, ".damaged-" + TimeStamp() + "-" + std::to_string(n));
    fs::rename(path_, aside, ec);
    if (ec) {
        const std::string why = ec.message();
        failure_ = "could not be moved aside: " + why;
        if (restored) fs::remove(*restored, ec);
        Tell(fmt::format("{} is not a usable save ({}) and could not be moved aside ({}); "
                         "keeping the game's state in memory only",
                         path_.string(), detail, why),
             "Save damaged: progress is not being saved");
        StartInMemory();
        return;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (Exists(WithSuffix(path_, suffix)))
            fs::rename(WithSuffix(path_, suffix), WithSuffix(aside, suffix), ec);
    setAside_ = aside;
    if (restored) fs::rename(*restored, path_, ec);
    if (restored && !ec) {
        const std::string age = AgeText(*copyAge_);
        Tell(fmt::format("{} is not a usable save ({}); moved it to {} and put back its last good "
                         "copy {}, kept {} ago",
                         path_.string(), detail, aside.string(), GoodCopyOf(path_).string(), age),
             fmt::format("Save damaged: copy from {} ago restored", age));
    } else {
        if (restored) fs::remove(*restored, ec);
        copyAge_.reset();
        Tell(fmt::format("{} is not a usable save ({}); moved it to {} and started a fresh save",
                         path_.string(), detail, aside.string()),
             "Save damaged: set aside, a fresh game started");
    }
    auto db = std::make_unique<Connection>();
    const OpenResult fresh = db->Open(path_.string());
    if (fresh.state == Opened::Ok) {
        persistent_ = true;
        db_ = std::move(db);
        return;
    }
    failure_ = fresh.detail;
    Tell(fmt::format("could not start a fresh save at {} ({}); keeping the game's state in "
                     "memory only",
                     path_.string(), fresh.detail),
         "Save cannot be made: progress is not saved");
    db.reset();
    StartInMemory();
}

std::optional<fs::path> SqliteStore::PrepareRestore() {
    const fs::path copy = GoodCopyOf(path_);
    if (!Exists(copy)) return std::nullopt;
    std::error_code ec;
    const auto written = fs::last_write_time(copy, ec);
    const auto age =
        ec ? fs::file_time_type::duration::zero() : fs::file_time_type::clock::now() - written;
    const fs::path restoring = WithSuffix(path_, ".restoring");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(WithSuffix(restoring, suffix), ec);
    fs::copy_file(copy, restoring, ec);
    OpenResult result{Opened::Failed, "copying it: " + ec.message()};
    if (!ec) {
        Connection check;
        result = check.Open(restoring.string());
        // The check leaves the copy in the save's own journal mode, with nothing in its log.
        if (result.state == Opened::Ok)
            result.state = check.EachRow("PRAGMA wal_checkpoint(TRUNCATE)", nullptr) == SQLITE_OK
                               ? Opened::Ok
                               : Opened::Failed;
    }
    if (result.state == Opened::Ok) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            fs::remove(WithSuffix(restoring, suffix), ec);
        copyAge_ = std::chrono::duration_cast<std::chrono::seconds>(std::max(
            age,
            std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::seconds(0))));
        return restoring;
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(WithSuffix(restoring, suffix), ec);
    const fs::path aside = WithSuffix(copy, ".damaged-" + TimeStamp());
    fs::rename(copy, aside, ec);
    Tell(fmt::format("the last good copy {} cannot be used either ({}); moved it to {}",
                     copy.string(), result.detail, aside.string()),
         "");
    return std::nullopt;
}

bool SqliteStore::ReadIntoMemory(const std::string& why) {
    failure_ = why;
    auto memory = std::make_unique<Connection>();
    const OpenResult result = memory->ReadWithoutChanging(path_);
    if (result.state == Opened::Ok) {
        readOnly_ = true;
        db_ = std::move(memory);
        Tell(fmt::format("cannot write to {} ({}); playing from what it holds, but progress from "
                         "now on will not be kept",
                         path_.string(), why),
             "Save is read-only: progress is not being saved");
        return true;
    }
    if (result.state == Opened::Damaged) damage_ = result.detail;
    Tell(fmt::format("could not open {} ({}; reading it: {}); keeping the game's state in memory "
                     "only",
                     path_.string(), why, result.detail),
         "Save cannot be opened: progress is not saved");
    return false;
}

void SqliteStore::Look() {
    auto memory = std::make_unique<Connection>();
    const OpenResult result = memory->ReadWithoutChanging(path_);
    if (result.state == Opened::Ok) {
        db_ = std::move(memory);
        return;
    }
    if (result.state == Opened::Damaged)
        damage_ = result.detail;
    else
        failure_ = result.detail;
    // A damaged save is looked at through the copy the game would put in its place.
    const fs::path copy = GoodCopyOf(path_);
    if (damage_ && Exists(copy)) {
        memory = std::make_unique<Connection>();
        if (memory->ReadWithoutChanging(copy).state == Opened::Ok) {
            std::error_code ec;
            const auto written = fs::last_write_time(copy, ec);
            const auto age = ec ? fs::file_time_type::duration::zero()
                                : fs::file_time_type::clock::now() - written;
            copyAge_ = std::max(std::chrono::seconds(0),
                                std::chrono::duration_cast<std::chrono::seconds>(age));
            readFrom_ = copy;
            db_ = std::move(memory);
            return;
        }
    }
    StartInMemory();
}

void SqliteStore::StartInMemory() {
    auto db = std::make_unique<Connection>();
    if (db->Open(":memory:").state == Opened::Ok) db_ = std::move(db);
}

void SqliteStore::Tell(const std::string& line, const std::string& shown) {
    std::fprintf(stderr, "store: %s\n", line.c_str());
    if (!shown.empty()) notices_.push_back(shown);
}

void SqliteStore::PlanNextCopy() {
    // A copy already beside the save counts from when it was written; without one the first
    // write makes it.
    const fs::path copy = GoodCopyOf(path_);
    std::error_code ec;
    const auto written = fs::last_write_time(copy, ec);
    nextCopy_ = std::chrono::steady_clock::now();
    if (ec) return;
    const auto age = fs::file_time_type::clock::now() - written;
    if (age >= fs::file_time_type::duration::zero() && age < options_.copyEvery)
        nextCopy_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            options_.copyEvery - age);
}

bool SqliteStore::KeepGoodCopy() {
    if (!db_ || !persistent_) return false;
    EndReads();
    nextCopy_ = std::chrono::steady_clock::now() + options_.copyEvery;
    const fs::path copy = GoodCopyOf(path_);
    // Written under another name, checked, then renamed over the old copy: a game killed at
    // any moment leaves the old copy or the new one whole.
    const fs::path fresh = WithSuffix(copy, "-new");
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(WithSuffix(fresh, suffix), ec);
    std::string problem;
    {
        Connection target;
        int rc = sqlite3_open_v2(fresh.c_str(), &target.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // A copy under its own name needs no journal of its own and no sync at each of its
        // steps: one left half-made is deleted at the next copy, and the finished file is
        // synced once before it is renamed over the old copy (below).
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(target.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", db_->db, "main");
            if (!backup) {
                problem = target.error();
            } else {
                rc = sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
                if (rc != SQLITE_DONE) problem = sqlite3_errstr(rc);
            }
        } else {
            problem = target.error();
        }
        if (problem.empty()) {
            const OpenResult checked = target.Check(false);
            if (checked.state != Opened::Ok) problem = checked.detail;
        }
    }
    if (problem.empty()) problem = SyncFile(fresh);
    if (problem.empty()) fs::rename(fresh, copy, ec);
    if (problem.empty() && ec) problem = ec.message();
    if (problem.empty()) return true;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(WithSuffix(fresh, suffix), ec);
    Report("keeping a copy at " + copy.string(), problem);
    return false;
}

void SqliteStore::Report(const std::string& what, const std::string& detail) {
    if (++reports_ > kMaxReports) return;
    std::fprintf(stderr, "store: %s in %s failed: %s%s\n", what.c_str(), path_.c_str(),
                 detail.c_str(),
                 reports_ == kMaxReports ? " (further store errors are not reported)" : "");
}

void SqliteStore::HoldReads() {
    if (!persistent_) return;
    if (!sqlite3_get_autocommit(db_->db)) {
        if (std::chrono::steady_clock::now() < readsUntil_) return;
        EndReads();
    }
    sqlite3_stmt* s = db_->begin.get();
    ResetAfter reset{s};
    // Deferred: the first read takes the file's read lock, and keeps it until EndReads.
    if (sqlite3_step(s) == SQLITE_DONE) readsUntil_ = std::chrono::steady_clock::now() + kHeldReads;
}

void SqliteStore::EndReads() {
    if (!db_ || sqlite3_get_autocommit(db_->db)) return;
    sqlite3_stmt* s = db_->commit.get();
    ResetAfter reset{s};
    if (sqlite3_step(s) == SQLITE_DONE) return;
    sqlite3_stmt* r = db_->rollback.get();
    ResetAfter resetRollback{r};
    sqlite3_step(r);
}

void SqliteStore::ReadFailed(const std::string& what) {
    Report(what, db_->error());
    // The next read looks at the file afresh (a disk that works again, a lock let go).
    EndReads();
}

std::optional<StoreValue> SqliteStore::Read(const std::string& key) {
    if (!db_) return std::nullopt;
    HoldReads();
    sqlite3_stmt* s = db_->read.get();
    ResetAfter reset{s};
    BindText(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return ColumnValue(s, 0, 1);
    if (rc != SQLITE_DONE) ReadFailed(fmt::format("reading '{}'", key));
    return std::nullopt;
}

void SqliteStore::Write(const std::string& key, StoreValue value) {
    if (!db_) return;
    // A write is its own transaction, committed before this returns.
    EndReads();
    sqlite3_stmt* s = db_->write.get();
    ResetAfter reset{s};
    BindText(s, 1, key);
    sqlite3_bind_text(s, 2, StoreTypeName(value), -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        if (std::isnan(*f))
            sqlite3_bind_null(s, 3);
        else
            sqlite3_bind_double(s, 3, *f);
    } else {
        BindText(s, 3, std::get<std::string>(value));
    }
    if (sqlite3_step(s) != SQLITE_DONE) Report(fmt::format("writing '{}'", key), db_->error());
    if (persistent_ && std::chrono::steady_clock::now() >= nextCopy_) KeepGoodCopy();
}

bool SqliteStore::HasKey(const std::string& key) {
    if (!db_) return false;
    HoldReads();
    sqlite3_stmt* s = db_->has.get();
    ResetAfter reset{s};
    BindText(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReadFailed(fmt::format("looking up '{}'", key));
    return rc == SQLITE_ROW;
}

void SqliteStore::DeleteAll() {
    if (!db_) return;
    EndReads();
    sqlite3_stmt* s = db_->clear.get();
    ResetAfter reset{s};
    if (sqlite3_step(s) != SQLITE_DONE) Report("deleting every key", db_->error());
}

std::vector<StoreEntry> SqliteStore::Entries() {
    std::vector<StoreEntry> entries;
    if (!db_) return entries;
    HoldReads();
    sqlite3_stmt* s = db_->all.get();
    ResetAfter reset{s};
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        StoreEntry e{Text(s, 0), Text(s, 1), {}};
        auto value = ColumnValue(s, 1, 2);
        e.value = value ? StoreValueText(*value) : Text(s, 2);
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) ReadFailed("listing the keys");
    std::sort(entries.begin(), entries.end(),
              [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return entries;
}

fs::path GoodCopyOf(const fs::path& save) { return WithSuffix(save, ".backup"); }

std::string AgeText(std::chrono::seconds age) {
    const long long s = age.count();
    const auto unit = [](long long n, const char* one) {
        return fmt::format("{} {}{}", n, one, n == 1 ? "" : "s");
    };
    if (s < 90) return unit(std::max(0LL, s), "second");
    if (s < 90 * 60) return unit((s + 30) / 60, "minute");
    if (s < 36 * 3600) return unit((s + 1800) / 3600, "hour");
    return unit((s + 43200) / 86400, "day");
}

fs::path DefaultSavePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "cafe" / "save.db";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home) return fs::path("cafe") / "save.db";
    return fs::path(home) / ".local" / "share" / "cafe" / "save.db";
}

}  // namespace engine
