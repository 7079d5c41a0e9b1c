#include "render/bake_cache.hpp"

#include <cstring>
#include <string>

#include "engine/core/cache_file.hpp"

namespace render {

namespace {

std::uint64_t Check(const std::vector<std::uint8_t>& payload) {
    return BakeKey().Add(payload.data(), payload.size()).value();
}

// "CAFEBAKE", the layout of the header, the payload's hash.
constexpr engine::CacheFileKind kKind{{'C', 'A', 'F', 'E', 'B', 'A', 'K', 'E'}, 1, &Check};

}  // namespace

BakeKey& BakeKey::Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
    return *this;
}

BakeKey& BakeKey::Add(const std::string& text) {
    AddValue(text.size());
    return Add(text.data(), text.size());
}

bool BakeReader::GetBytes(std::uint8_t* out, std::size_t size) {
    if (bytes_.size() - at_ < size) return false;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
}

std::filesystem::path BakeCache::DefaultFolder() { return engine::UserCacheFolder(); }

BakeCache::BakeCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path BakeCache::PathOf(const std::string& name) const {
    return folder_ / (name + ".bake");
}

bool BakeCache::Read(const std::string& name, std::uint64_t key,
                     std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    return engine::ReadCacheFile(PathOf(name), kKind, key, payload);
}

bool BakeCache::Write(const std::string& name, std::uint64_t key,
                      const std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    return engine::WriteCacheFile(PathOf(name), kKind, key, payload);
}

}  // namespace render
