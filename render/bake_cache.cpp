#include "render/bake_cache.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace render {

namespace {

// "CAFEBAKE", the layout of this header, then the payload.
constexpr char kMagic[8] = {'C', 'A', 'F', 'E', 'B', 'A', 'K', 'E'};
constexpr std::uint32_t kLayout = 1;

struct Header {
    char magic[8];
    std::uint32_t layout;
    std::uint32_t reserved;
    std::uint64_t key;
    std::uint64_t size;
    std::uint64_t check;  // hash of the payload
};

std::uint64_t Check(const std::vector<std::uint8_t>& payload) {
    return BakeKey().Add(payload.data(), payload.size()).value();
}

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

std::filesystem::path BakeCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "cafe";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".cache" / "cafe";
    return {};
}

BakeCache::BakeCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path BakeCache::PathOf(const std::string& name) const {
    return folder_ / (name + ".bake");
}

bool BakeCache::Read(const std::string& name, std::uint64_t key,
                     std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return false;
    if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0 || h.layout != kLayout || h.key != key)
        return false;
    // No bake is this large: a wild size is damage, not a reason to allocate.
    constexpr std::uint64_t kMostBytes = 1ull << 30;
    if (h.size > kMostBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(h.size)))
        return false;
    if (in.peek() != std::ifstream::traits_type::eof()) return false;  // something was added
    if (Check(bytes) != h.check) return false;
    payload = std::move(bytes);
    return true;
}

bool BakeCache::Write(const std::string& name, std::uint64_t key,
                      const std::vector<std::uint8_t>& payload) const {
    if (folder_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path path = PathOf(name);
    std::filesystem::path aside = path;
    // Its own name per process: two windows starting at once never write into one file.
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
    std::filesystem::rename(aside, path, ec);
    if (ec) {
        std::filesystem::remove(aside, ec);
        return false;
    }
    return true;
}

}  // namespace render
