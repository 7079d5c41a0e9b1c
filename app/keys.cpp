/*
 * Lists what a save holds, one line per key, with the owner's name supplied by a function
 * registered from elsewhere. The command first settles whether there is a store to read, then
 * opens it in Look mode, reports damage or failure, and only then reads the entries. Messages go
 * to standard error and the rows to standard output, so piped output holds rows alone.
 */
#include "app/keys.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/script_syntax.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/store/store.hpp"

namespace cafe::app {

namespace {
// The slot is a function-local static, set up on first use, so SetKeyOwner also works when called
// from another file's static initialiser, whatever order those run in.
KeyOwnerFn& OwnerSlot() {
    static KeyOwnerFn owner = nullptr;
    return owner;
}
}  // namespace

void SetKeyOwner(KeyOwnerFn owner) { OwnerSlot() = owner; }

// With no function registered the owner is empty, and RunKeysCommand then prints the row without
// its last column.
std::string KeyOwner(const std::string& key) {
    return OwnerSlot() ? OwnerSlot()(key) : std::string();
}

int RunKeysCommand(const StoreOptions& options) {
    if (options.memory) {
        fmt::print(stderr, "cafe keys: --memory starts an empty store; it holds no keys\n");
        return 0;
    }
    // A look only: no fresh save is made where there was none, and a damaged one stays where
    // it is (the game sets it aside when it next opens it).
    const std::string path = SavePathOf(options);
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined also ends here, with exit code 0.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        fmt::print(stderr, "cafe keys: no save at {}\n", path);
        return 0;
    }
    engine::SqliteStore store(path, engine::SqliteStore::Mode::Look);
    // A damaged save with a good copy is still listed, from that copy, and the command can end
    // with 0; without a copy there is nothing to list and it ends with 1.
    if (store.damage() && store.copyAge()) {
        fmt::print(stderr,
                   "cafe keys: {} is not a usable save ({}); these are the keys of its last good "
                   "copy {}, kept {} ago, which the game will put in its place when it next "
                   "opens it\n",
                   path, *store.damage(), store.readFrom().string(),
                   engine::AgeText(*store.copyAge()));
    } else if (store.damage()) {
        fmt::print(stderr,
                   "cafe keys: {} is not a usable save ({}); it is left where it is, and the "
                   "game will set it aside and start a fresh save when it next opens it\n",
                   path, *store.damage());
        return 1;
    }
    if (store.failure()) {
        fmt::print(stderr, "cafe keys: cannot read {} ({})\n", path, *store.failure());
        return 1;
    }
    const std::vector<engine::StoreEntry> entries = store.Entries();
    // For a damaged save the message above has already said where the keys come from.
    if (!store.damage()) fmt::print(stderr, "cafe keys: the keys of {}\n", path);
    if (entries.empty())
        fmt::print(stderr, "cafe keys: {} holds no keys\n", store.readFrom().string());

    struct Row {
        std::string key, type, value, owner;
    };
    std::vector<Row> rows;
    // All rows are built before one is printed, because the column widths are known only after the
    // last: keys of 5 and 9 characters are both padded to 9.
    std::size_t keyWidth = 0, valueWidth = 0;
    for (const engine::StoreEntry& e : entries) {
        // Strings are quoted so that spaces and empty texts show.
        Row r{e.key, e.type, e.type == "string" ? Quote(e.value) : e.value, KeyOwner(e.key)};
        keyWidth = std::max(keyWidth, r.key.size());
        valueWidth = std::max(valueWidth, r.value.size());
        rows.push_back(std::move(r));
    }
    for (const Row& r : rows) {
        // The value is padded only when an owner follows it, so rows without one carry no trailing
        // spaces.
        if (r.owner.empty())
            fmt::print("{:<{}}  {:<6}  {}\n", r.key, keyWidth, r.type, r.value);
        else
            fmt::print("{:<{}}  {:<6}  {:<{}}  ({})\n", r.key, keyWidth, r.type, r.value,
                       valueWidth, r.owner);
    }
    return 0;
}

}  // namespace cafe::app
