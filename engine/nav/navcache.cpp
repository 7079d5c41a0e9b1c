#include "engine/nav/navcache.hpp"

#include <cstring>
#include <string>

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
    std::uint64_t h = 1469598103934665603ull ^ payload.size();
    std::size_t i = 0;
    for (; i + 8 <= payload.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, payload.data() + i, 8);
        h = (h ^ word) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < payload.size(); ++i) h = (h ^ payload[i]) * 1099511628211ull;
    return h;
}

// "CAFENAVM", the layout of the header, the payload's hash.
constexpr CacheFileKind kKind{{'C', 'A', 'F', 'E', 'N', 'A', 'V', 'M'}, 1, &Check};

// A file name of letters, digits, '-' and '_' only.
std::string FileName(const std::string& name) {
    std::string out = "nav-";
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out + ".bake";
}

}  // namespace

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
    : folder_(std::move(folder)), name_(FileName(name)) {}

std::filesystem::path NavBuildCache::path() const {
    return folder_.empty() ? std::filesystem::path() : folder_ / name_;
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
