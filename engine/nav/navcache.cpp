#include "engine/nav/navcache.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// "CAFENAVM", the layout of this header, then the payload.
constexpr char kMagic[8] = {'C', 'A', 'F', 'E', 'N', 'A', 'V', 'M'};
constexpr std::uint32_t kLayout = 1;
// Bumped whenever what the rasterizer makes of the same input changes.
constexpr std::uint32_t kBuildVersion = 1;
// No cafe's layers come near this: a wild size is damage, not a reason to allocate.
constexpr std::uint64_t kMostBytes = 1ull << 30;

struct Header {
    char magic[8];
    std::uint32_t layout;
    std::uint32_t reserved;
    std::uint64_t key;
    std::uint64_t size;
    std::uint64_t check;  // hash of the payload
};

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

std::filesystem::path NavBuildCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "cafe";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".cache" / "cafe";
    return {};
}

NavBuildCache::NavBuildCache(std::filesystem::path folder, const std::string& name)
    : folder_(std::move(folder)), name_(FileName(name)) {}

std::filesystem::path NavBuildCache::path() const {
    return folder_.empty() ? std::filesystem::path() : folder_ / name_;
}

bool NavBuildCache::Read(std::uint64_t key, std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    std::ifstream in(path(), std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return false;
    if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0 || h.layout != kLayout || h.key != key)
        return false;
    if (h.size > kMostBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(h.size)))
        return false;
    if (in.peek() != std::ifstream::traits_type::eof()) return false;  // something was added
    if (Check(bytes) != h.check) return false;
    payload = std::move(bytes);
    return true;
}

bool NavBuildCache::Write(std::uint64_t key, const std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path to = path();
    std::filesystem::path aside = to;
    // Its own name per process: two games starting at once never write into one file.
    aside += "." + std::to_string(::getpid()) + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        Header h{};
        std::memcpy(h.magic, kMagic, sizeof(kMagic));
        h.layout = kLayout;
        h.key = key;
        h.size = payload.size();
        h.check = Check(payload);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(aside, ec);
            return false;
        }
    }
    std::filesystem::rename(aside, to, ec);
    if (ec) {
        std::filesystem::remove(aside, ec);
        return false;
    }
    return true;
}

}  // namespace engine
