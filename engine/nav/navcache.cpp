/*
 * Keeps built navigation data on disk under a 64-bit key hashed from everything that went into the
 * build, so a changed input asks for a different key. The bake goes to one path per name whatever
 * its key, while each set of tiles has its key in the file name, and older sets are pruned after a
 * successful write. Reading and writing hand the key and a payload hash function to the shared
 * cache file code. With an empty folder nothing is read or written and the calls return false.
 */
#include "engine/nav/navcache.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/cache_file.hpp"

namespace engine {

namespace {

// Bumped whenever what the rasterizer makes of the same input changes.
constexpr std::uint32_t kBuildVersion = 1;

// FNV-1a, 64 bits.
struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void Add(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void Put(const T& v) {
        // Hashes the value's raw bytes, so T must have no padding, which could differ between
        // equal values; vectors and shapes go field by field through the overloads below. Floats
        // count by their bits: 0.0 and -0.0 give different keys.
        Add(&v, sizeof(v));
    }
    void Put(const Vector3& v) {
        Put(v.x);
        Put(v.y);
        Put(v.z);
    }
    void Put(const NavShape& s) {
        Put(static_cast<int>(s.kind));
        Put(s.center);
        Put(s.size);
        Put(s.radius);
        Put(s.height);
        Put(s.yaw);
    }
};

// The payload's hash, eight bytes at a time (a cafe's layers are a few hundred kilobytes).
std::uint64_t Check(const std::vector<std::uint8_t>& payload) {
    // The length goes in first, so that it counts as well as the bytes.
    std::uint64_t h = 1469598103934665603ull ^ payload.size();
    std::size_t i = 0;
    // A payload of 20 bytes takes two words here and its last four bytes one at a time in the loop
    // below.
    for (; i + 8 <= payload.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, payload.data() + i, 8);
        h = (h ^ word) * 1099511628211ull;
        // Multiplying carries changes only toward the higher bits; the shift brings them back down
        // to the low ones.
        h ^= h >> 29;
    }
    for (; i < payload.size(); ++i) h = (h ^ payload[i]) * 1099511628211ull;
    return h;
}

// "CAFENAVM", the layout of the header, the payload's hash.
constexpr CacheFileKind kKind{{'C', 'A', 'F', 'E', 'N', 'A', 'V', 'M'}, 1, &Check};

// "CAFENAVT": the tiles of a switch.
constexpr CacheFileKind kTilesKind{{'C', 'A', 'F', 'E', 'N', 'A', 'V', 'T'}, 1, &Check};
constexpr const char* kTilesEnd = ".tiles";

// A file name of letters, digits, '-' and '_' only.
std::string FileStem(const std::string& name) {
    std::string out = "nav-";
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        // Replaced byte by byte, so the length stays: "Level 1" gives "nav-Level_1", and a letter
        // of two bytes in UTF-8 gives two underscores.
        out += plain ? c : '_';
    }
    return out;
}

// The scene's files of kept tiles beyond the newest `keep` are taken away.
void PruneTiles(const std::filesystem::path& folder, const std::string& stem, int keep) {
    namespace fs = std::filesystem;
    // The walk reports errors here instead of throwing: a folder that cannot be read ends the
    // loop, and a file whose time cannot be read is left out of the count.
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    const std::string prefix = stem + "-";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The stem, a dash, sixteen digits of the key, the ending: another scene's stem may
        // begin as this one's does, never with the same length.
        if (name.size() != prefix.size() + 16 + std::strlen(kTilesEnd) ||
            name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - std::strlen(kTilesEnd), std::string::npos, kTilesEnd) != 0)
            continue;
        std::error_code timeError;
        const fs::file_time_type written = fs::last_write_time(it->path(), timeError);
        if (!timeError) found.emplace_back(written, it->path());
    }
    if (static_cast<int>(found.size()) <= keep) return;
    // Oldest first, with equal times ordered by path. With five files and a `keep` of 3, indices 0
    // and 1 pass the test i + 3 < 5 and are removed.
    std::sort(found.begin(), found.end());
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < found.size(); ++i)
        fs::remove(found[i].second, ec);
}

}  // namespace

// The order of the shapes counts, and each list is preceded by its length, so moving the last
// floor to the front of the obstacles changes the key. A new setting or shape field that affects
// the build has to be hashed too, or data built with its old value would still match.
std::uint64_t NavBuildKey(const NavBuildInput& input, const NavBuildSettings& settings,
                          std::uint64_t layout) {
    Hash h;
    h.Put(kBuildVersion);
    h.Put(layout);
    h.Put(settings.cellSize);
    h.Put(settings.cellHeight);
    h.Put(settings.agentRadius);
    h.Put(settings.agentHeight);
    h.Put(settings.maxClimb);
    h.Put(settings.tileSize);
    h.Put(settings.maxObstacles);
    h.Put(input.floors.size());
    for (const NavShape& s : input.floors) h.Put(s);
    h.Put(input.obstacles.size());
    for (const NavShape& s : input.obstacles) h.Put(s);
    return h.value;
}

std::filesystem::path NavBuildCache::DefaultFolder() { return UserCacheFolder(); }

NavBuildCache::NavBuildCache(std::filesystem::path folder, const std::string& name)
    : folder_(std::move(folder)), name_(FileStem(name)) {}

std::filesystem::path NavBuildCache::path() const {
    return folder_.empty() ? std::filesystem::path() : folder_ / (name_ + ".bake");
}

std::filesystem::path NavBuildCache::tilesPath(std::uint64_t key) const {
    if (folder_.empty()) return {};
    // Sixteen digits and the closing zero. Leading zeros are kept because PruneTiles knows these
    // files by their exact name length: key 255 becomes 00000000000000ff.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return folder_ / (name_ + "-" + hex + kTilesEnd);
}

bool NavBuildCache::ReadTiles(std::uint64_t key, std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    return ReadCacheFile(tilesPath(key), kTilesKind, key, payload);
}

bool NavBuildCache::WriteTiles(std::uint64_t key, const std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    if (!WriteCacheFile(tilesPath(key), kTilesKind, key, payload)) return false;
    // Pruned only once the new file is written, so it is counted with the others and a failed
    // write costs no older set.
    PruneTiles(folder_, name_, kKeptTileSets);
    return true;
}

bool NavBuildCache::Read(std::uint64_t key, std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    return ReadCacheFile(path(), kKind, key, payload);
}

bool NavBuildCache::Write(std::uint64_t key, const std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    return WriteCacheFile(path(), kKind, key, payload);
}

}  // namespace engine
