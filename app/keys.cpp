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
KeyOwnerFn& OwnerSlot() {
    static KeyOwnerFn owner = nullptr;
    return owner;
}
}  // namespace

void SetKeyOwner(KeyOwnerFn owner) { OwnerSlot() = owner; }

std::string KeyOwner(const std::string& key) {
    return OwnerSlot() ? OwnerSlot()(key) : std::string();
}

int RunKeysCommand(const StoreOptions& options) {
    std::unique_ptr<engine::Store> store;
    if (!options.memory) {
        // Listing must not leave a fresh save file behind where there was none.
        const std::string path = SavePathOf(options);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            fmt::print(stderr, "cafe keys: no save at {}\n", path);
            return 0;
        }
        auto sqlite = std::make_unique<engine::SqliteStore>(path);
        if (sqlite->setAside())
            fmt::print(stderr, "cafe keys: {} was not a save; it was set aside as {}\n", path,
                       sqlite->setAside()->string());
        store = std::move(sqlite);
    } else {
        store = OpenStore(options);
    }

    struct Row {
        std::string key, type, value, owner;
    };
    std::vector<Row> rows;
    std::size_t keyWidth = 0, valueWidth = 0;
    for (const engine::StoreEntry& e : store->Entries()) {
        // Strings are quoted so that spaces and empty texts show.
        Row r{e.key, e.type, e.type == "string" ? Quote(e.value) : e.value, KeyOwner(e.key)};
        keyWidth = std::max(keyWidth, r.key.size());
        valueWidth = std::max(valueWidth, r.value.size());
        rows.push_back(std::move(r));
    }
    for (const Row& r : rows) {
        if (r.owner.empty())
            fmt::print("{:<{}}  {:<6}  {}\n", r.key, keyWidth, r.type, r.value);
        else
            fmt::print("{:<{}}  {:<6}  {:<{}}  ({})\n", r.key, keyWidth, r.type, r.value,
                       valueWidth, r.owner);
    }
    return 0;
}

}  // namespace cafe::app
