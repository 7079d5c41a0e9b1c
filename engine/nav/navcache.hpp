#pragma once
// NavBuildCache: the layers of a whole navigation build kept in the user's cache folder
// ($XDG_CACHE_HOME/cafe, else ~/.cache/cafe), so that the next start of the same scene reads
// them instead of rasterizing every tile again. A file is keyed by a hash of everything the
// build reads (the floors and static obstacles, the settings, the layout of the layers): a
// changed scene makes a new key and its file is built over. A file that is cut short, damaged,
// of another key or another machine's layout reads as missing, never as a fault.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/nav/navtypes.hpp"

namespace engine {

// The key of a build from `input` with `settings`, whose layers are laid out as `layout` says
// (the versions of the library's formats).
std::uint64_t NavBuildKey(const NavBuildInput& input, const NavBuildSettings& settings,
                          std::uint64_t layout);

class NavBuildCache {
  public:
    // The user's cache folder for the game; empty when neither XDG_CACHE_HOME nor HOME is set.
    static std::filesystem::path DefaultFolder();

    // Nothing is kept with an empty folder.
    NavBuildCache() = default;
    NavBuildCache(std::filesystem::path folder, const std::string& name);
    bool enabled() const { return !folder_.empty(); }
    std::filesystem::path path() const;

    // The payload kept with `key`; false when there is none, it is of another key or damaged.
    bool Read(std::uint64_t key, std::vector<std::uint8_t>& payload) const;
    // Keeps it (written aside and renamed into place, so that a reader never sees half a
    // file). False, with nothing left behind, when the folder cannot be written.
    bool Write(std::uint64_t key, const std::vector<std::uint8_t>& payload) const;

    // The layers of the tiles that a switch built again, kept for the input they were built
    // from (`key`, as NavBuildKey makes it): one small file for each, so that the same switch
    // at a later start (a save's purchases restored while the scene opens) reads its tiles
    // instead of rasterizing them. The newest kKeptTileSets files of a scene are kept.
    std::filesystem::path tilesPath(std::uint64_t key) const;
    bool ReadTiles(std::uint64_t key, std::vector<std::uint8_t>& payload) const;
    bool WriteTiles(std::uint64_t key, const std::vector<std::uint8_t>& payload) const;
    static constexpr int kKeptTileSets = 64;

  private:
    std::filesystem::path folder_;
    std::string name_;
};

}  // namespace engine
