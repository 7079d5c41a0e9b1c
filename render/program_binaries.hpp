#pragma once
// ProgramBinaries: the linked shader programs of a start kept in the bake cache, so that the
// next start hands the GL driver its own binaries back (glProgramBinary) instead of compiling
// and linking every shader again. Each program is found by a hash of its source texts; the
// whole file is keyed by the driver's vendor, renderer and version strings, so another driver
// (or an update of it) links afresh. A binary the driver turns down is linked from source and
// the file written again; nothing here is ever a fault. Needs a current GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "render/bake_cache.hpp"
#include "render/gl_program.hpp"

namespace render {

class ProgramBinaries {
  public:
    // Counted over the programs built through this set since it was made.
    using Counts = ProgramCounts;

    // Reads what `cache` keeps for the current driver; null `cache`: nothing is kept.
    explicit ProgramBinaries(const BakeCache* cache);

    // The file's key for the current GL driver.
    static std::uint64_t DriverKey();
    // Whether the driver can hand out program binaries at all.
    static bool Offered();
    static const char* FileName() { return "programs"; }
    // Whether binaries are kept at all (a cache folder and a driver that offers them).
    bool active() const { return cache_ != nullptr; }

    // The kept binary of the program with these sources; false when there is none.
    bool Find(std::uint64_t source, std::uint32_t& format, std::vector<std::uint8_t>& bytes) const;
    // What a build did: the binary it ended with (empty when the driver gave none), and how.
    void Keep(std::uint64_t source, std::uint32_t format, std::vector<std::uint8_t> bytes);
    void CountReused() { ++counts_.reused; }
    void CountLinked() { ++counts_.linked; }
    void CountRejected() { ++counts_.rejected; }

    // Writes the programs built since the set was made, dropping those no build asked for,
    // when any was linked afresh. False when nothing was written.
    bool Save() const;
    const Counts& counts() const { return counts_; }

  private:
    struct Entry {
        std::uint64_t source = 0;
        std::uint32_t format = 0;
        std::vector<std::uint8_t> bytes;
    };
    const BakeCache* cache_ = nullptr;
    std::uint64_t key_ = 0;
    std::vector<Entry> kept_;   // read from the file
    std::vector<Entry> built_;  // this start's programs, in the order they were built
    Counts counts_;
};

}  // namespace render
