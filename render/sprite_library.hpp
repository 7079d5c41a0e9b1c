#pragma once
// SpriteLibrary: every picture of sprite_art.hpp as one layer of a GL texture array, so
// that world sprites, particles and screen rectangles of any picture share one texture and
// neighbours in a batch share a draw. Needs a current GL context.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace render {

class BakeCache;

class SpriteLibrary {
  public:
    SpriteLibrary() = default;
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    // Every picture at one size with its smaller levels, made without GL (so on any thread).
    struct Pictures {
        int size = 0;
        std::vector<std::vector<std::uint8_t>> levels;  // level 0 first, each halved
    };
    static Pictures Prepare(int size, const BakeCache* cache);

    // Paints every picture at `size` pixels across; with a cache, pictures painted before
    // by the same painter at that size are read from there, and pictures painted now kept.
    void Build(int size, const BakeCache* cache = nullptr);
    // Puts pictures made by Prepare into the texture.
    void Build(const Pictures& pictures);
    unsigned texture() const { return texture_; }
    // The layer of `name`. Plain colour (an empty name or "white") is kPlainLayer and the
    // soft blob kBlobLayer (paint.hpp), which the shaders work out without the texture. A
    // name "kind_variant" unknown as a whole takes the picture of its kind ("pizza_margaritta"
    // shows the pizza). Any other unknown name is drawn plain and named once in `problems`.
    float Layer(const std::string& name, std::vector<std::string>& problems);

    // Every picture's texels at `size`, one after another in the order of SpriteNames(): what
    // Build puts into the texture.
    static std::vector<std::uint8_t> Paint(int size, const BakeCache* cache);

  private:
    unsigned texture_ = 0;
    std::unordered_map<std::string, int> layers_;
    std::unordered_set<std::string> reported_;
};

}  // namespace render
