#include "render/bake_cache.hpp"

#include <bit>
#include <cstring>
#include <string>

#include "engine/core/cache_file.hpp"

namespace render {

namespace {

std::uint64_t Check(const std::vector<std::uint8_t>& payload) {
    return BakeKey().Add(payload.data(), payload.size()).value();
}

// "CAFEBAKE", the layout of the header and of the payload's hash (2: hashed a word at a time).
constexpr engine::CacheFileKind kKind{{'C', 'A', 'F', 'E', 'B', 'A', 'K', 'E'}, 2, &Check};

}  // namespace

BakeKey& BakeKey::Add(const void* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    // Eight bytes a step: each step is one-to-one in the hash so far, so a payload that differs
    // in one word always hashes differently; the turn carries high bits into the low ones.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        hash_ = std::rotl((hash_ ^ word) * kPrime, 29);
    }
    for (; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= kPrime;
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
