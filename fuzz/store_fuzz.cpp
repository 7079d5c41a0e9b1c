// Any bytes as a save file found on disk (and, after a 0xff 0x00 marker, as its write-ahead
// log): the game opens it (a damaged one is set aside and a fresh save started), reads every
// key, writes one and closes it; a look at it changes nothing. Nothing crashes.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/store/sqlite_store.hpp"

namespace fs = std::filesystem;
using engine::SqliteStore;

namespace {

// A folder of its own, in memory where the system offers one (the store syncs its file at
// every commit), removed when the run ends.
struct Scratch {
    fs::path path;
    Scratch() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "cafe-fuzz-store-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Folder() {
    static const Scratch scratch;
    return scratch.path;
}

void Write(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ReadAll(engine::Store& store) {
    for (const engine::StoreEntry& e : store.Entries()) {
        (void)store.GetInt(e.key);
        (void)store.GetFloat(e.key);
        (void)store.GetString(e.key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path save = Folder() / "save.db";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder())) fs::remove_all(e.path(), ec);
    const std::size_t marker = bytes.find(std::string_view("\xff\x00", 2));
    Write(save, bytes.substr(0, marker));
    if (marker != std::string_view::npos) Write(save.string() + "-wal", bytes.substr(marker + 2));
    {
        SqliteStore look(save, SqliteStore::Mode::Look);
        ReadAll(look);
    }
    {
        SqliteStore store(save);
        ReadAll(store);
        store.SetInt("Coins", 1);
        store.SetString("reg_day", std::string(bytes.substr(0, 16)));
        if (store.persistent() && store.GetInt("Coins") != 1) __builtin_trap();
    }
    return 0;
}
