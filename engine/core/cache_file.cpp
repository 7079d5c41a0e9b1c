/*
 * Stores a payload behind a header that lets the reader refuse whatever it did not ask for.
 * WriteCacheFile fills the header from the kind, the key and the payload's hash, writes both to a
 * file beside the target and renames it. ReadCacheFile tests in order of cost: header first, then
 * size, then the bytes and their hash. Failures come back as false.
 */
#include "engine/core/cache_file.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace engine {

namespace {

// Written as it lies in memory, 40 bytes without padding, so a change of fields needs a new
// kind.layout for old files to be refused.
struct Header {
    char magic[8];
    std::uint32_t layout;
    std::uint32_t reserved;
    std::uint64_t key;
    std::uint64_t size;
    std::uint64_t check;  // hash of the payload
};

// No cache file comes near this: a wild size is damage, not a reason to allocate.
constexpr std::uint64_t kMostBytes = 1ull << 30;

}  // namespace

std::filesystem::path UserCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A variable that is set but empty counts as unset.
    if (xdg && *xdg) return std::filesystem::path(xdg) / "cafe";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".cache" / "cafe";
    return {};
}

bool ReadCacheFile(const std::filesystem::path& path, const CacheFileKind& kind, std::uint64_t key,
                   std::vector<std::uint8_t>& payload) {
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return false;
    if (std::memcmp(h.magic, kind.magic, sizeof(kind.magic)) != 0 || h.layout != kind.layout ||
        h.key != key)
        return false;
    // Checked before the vector is made, as the size comes from the file.
    if (h.size > kMostBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(h.size)))
        return false;
    if (in.peek() != std::ifstream::traits_type::eof()) return false;  // something was added
    if (kind.check(bytes) != h.check) return false;
    // Handed over after the last check, so on false the caller's payload is unchanged.
    payload = std::move(bytes);
    return true;
}

bool WriteCacheFile(const std::filesystem::path& path, const CacheFileKind& kind, std::uint64_t key,
                    const std::vector<std::uint8_t>& payload) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error is not looked at here: without a folder, opening the file below fails.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path aside = path;
    // Its own name per process: two games starting at once never write into one file.
    aside += "." + std::to_string(::getpid()) + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        Header h{};
        std::memcpy(h.magic, kind.magic, sizeof(kind.magic));
        h.layout = kind.layout;
        h.key = key;
        h.size = payload.size();
        h.check = kind.check(payload);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        // Closing flushes what is still buffered, so a full disk shows in the test that follows.
        out.close();
        if (!out) {
            std::filesystem::remove(aside, ec);
            return false;
        }
    }
    // Both names are in one folder, so the rename replaces an older file in a single step.
    std::filesystem::rename(aside, path, ec);
    if (ec) {
        std::filesystem::remove(aside, ec);
        return false;
    }
    return true;
}

}  // namespace engine
