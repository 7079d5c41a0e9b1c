#pragma once
// A file that a cache keeps in the user's cache folder ($XDG_CACHE_HOME/cafe, else
// ~/.cache/cafe): a header (eight letters naming its kind, the header's layout, the key of what
// it was made from, the payload's size and a hash of it), then the payload. A file cut short,
// damaged, of another kind or of another key reads as missing, never as a fault; a file is
// written aside and renamed into place, so a reader never sees half of one. The window's bakes
// and the navigation mesh's first build are kept this way.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct CacheFileKind {
    char magic[8];
    std::uint32_t layout;
    // The payload's hash as this kind computes it.
    std::uint64_t (*check)(const std::vector<std::uint8_t>& payload);
};

// The user's cache folder for the game; empty when neither XDG_CACHE_HOME nor HOME is set
// (nothing is then kept).
std::filesystem::path UserCacheFolder();

// The payload kept at `path` under `key`; false when there is none, it was made from something
// else, or the file is damaged.
bool ReadCacheFile(const std::filesystem::path& path, const CacheFileKind& kind, std::uint64_t key,
                   std::vector<std::uint8_t>& payload);
// Keeps it, making the folder first. False, with nothing left behind, when it cannot be
// written.
bool WriteCacheFile(const std::filesystem::path& path, const CacheFileKind& kind, std::uint64_t key,
                    const std::vector<std::uint8_t>& payload);

}  // namespace engine
