#pragma once
// BakeCache: what the window bakes at start (the font atlas, the sprite pictures) kept in the
// user's cache folder ($XDG_CACHE_HOME/cafe, else ~/.cache/cafe), so that a later start reads
// it instead of baking it again. Each file is keyed by a hash of what it was baked from: a
// changed font or painter makes a new key and the old file is baked over. A file that is cut
// short, damaged or of another key reads as missing, never as a fault.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

// A 64-bit hash of what a bake is made from: FNV-1a over its words (each turned), then over
// the bytes left. The same calls in the same order give the same key.
class BakeKey {
  public:
    BakeKey& Add(const void* data, std::size_t size);
    BakeKey& Add(const std::string& text);
    template <class T>
    BakeKey& AddValue(const T& value) {
        return Add(&value, sizeof(value));
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 1469598103934665603ull;
};

class BakeCache {
  public:
    // The user's cache folder for the game; empty when neither XDG_CACHE_HOME nor HOME is set
    // (nothing is then kept).
    static std::filesystem::path DefaultFolder();

    explicit BakeCache(std::filesystem::path folder = DefaultFolder());

    // The payload stored under `name` with `key`; false when there is none, it was baked from
    // something else, or the file is damaged.
    bool Read(const std::string& name, std::uint64_t key, std::vector<std::uint8_t>& payload) const;
    // Stores it (written aside and renamed into place, so that a reader never sees half a
    // file). False, with nothing left behind, when the folder cannot be written.
    bool Write(const std::string& name, std::uint64_t key,
               const std::vector<std::uint8_t>& payload) const;
    std::filesystem::path PathOf(const std::string& name) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// Appends and reads back plain values of a payload (this machine's byte order: the cache
// stays on the machine that baked it).
class BakeWriter {
  public:
    template <class T>
    void Put(const T& value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(value));
    }
    void PutBytes(const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    }
    std::vector<std::uint8_t> bytes;
};

class BakeReader {
  public:
    explicit BakeReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // False (and the value untouched) once the payload runs out.
    template <class T>
    bool Get(T& value) {
        return GetBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof(value));
    }
    bool GetBytes(std::uint8_t* out, std::size_t size);
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

}  // namespace render
