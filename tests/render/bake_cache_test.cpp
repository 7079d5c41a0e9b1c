// What the window bakes at start, kept in the cache folder: read back while its sources stay
// the same, baked again when they change or the file is damaged, never a fault.
#include "render/bake_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "render/font_atlas.hpp"
#include "render/renderer.hpp"
#include "render/sprite_art.hpp"
#include "render/sprite_library.hpp"

namespace render {
namespace {

namespace fs = std::filesystem;

// The cache keeps bytes under a name and a key, and these tests use it first directly and then
// through the font atlas and the sprite painter. Each fixture test has a folder named after the
// process and the test, so runs side by side do not meet, and it is removed before and after.
// Damage rewrites a stored file with one of the changes from Damages. A damaged file must be
// refused by the cache, and the atlas or the pictures must then come out equal to a reference made
// without any cache.
class BakeCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cafe_bake_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Rewrites the stored file through `change`.
    static void Damage(const fs::path& path,
                       const std::function<void(std::vector<char>&)>& change) {
        std::vector<char> bytes;
        {
            // The inner block closes this stream before the same file is opened for writing.
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        change(bytes);
        // The stream is a temporary, so the bytes are flushed and the file closed by the end of
        // the statement, before the caller reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Every kind of damage a cache file may come back with.
    static std::vector<std::pair<const char*, std::function<void(std::vector<char>&)>>> Damages() {
        // The changes index straight into the bytes and need a whole stored file: 24 + 7 is byte
        // 31, so at least 32 bytes must be there. That index is tied to where the header keeps the
        // size and has to move with it.
        return {
            {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
            {"cut inside the header", [](std::vector<char>& b) { b.resize(10); }},
            {"empty", [](std::vector<char>& b) { b.clear(); }},
            {"a byte of the payload flipped", [](std::vector<char>& b) { b.back() ^= 0x5a; }},
            {"a byte of the header flipped", [](std::vector<char>& b) { b[3] ^= 0x5a; }},
            {"the size made huge", [](std::vector<char>& b) { b[24 + 7] = 0x7f; }},
            {"bytes added", [](std::vector<char>& b) { b.insert(b.end(), 16, 'x'); }},
            {"text instead", [](std::vector<char>& b) { b.assign(40, 'a'); }},
        };
    }
    fs::path folder_;
};

TEST_F(BakeCacheTest, StoredPayloadReadsBackOnlyUnderItsOwnKeyAndWhole) {
    const BakeCache cache(folder_);
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(cache.Write("thing", 42, payload));
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(cache.Read("thing", 42, read));
    EXPECT_EQ(read, payload);
    // The name matches but the key does not, so this must count as a miss and not hand back stale
    // bytes.
    EXPECT_FALSE(cache.Read("thing", 43, read)) << "baked from something else";
    EXPECT_FALSE(cache.Read("other", 42, read));
    for (const auto& [what, change] : Damages()) {
        // Every round starts from a whole file, so one kind of damage is tested at a time.
        ASSERT_TRUE(cache.Write("thing", 42, payload));
        Damage(cache.PathOf("thing"), change);
        // A marker that is not the payload: a read that cleared or partly filled the output before
        // failing would change it.
        read = {99};
        EXPECT_FALSE(cache.Read("thing", 42, read)) << what;
        EXPECT_EQ(read, std::vector<std::uint8_t>{99}) << what << ": left as it was";
    }
    // Nothing is left aside next to the file.
    ASSERT_TRUE(cache.Write("thing", 42, payload));
    int files = 0;
    // Each regular file adds 1. All the successful writes used one name, so a helper file left
    // behind by Write would make the sum 2.
    for (const auto& entry : fs::directory_iterator(folder_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(BakeKey, AnyByteChangedAnywhereChangesTheKey) {
    // Whole words and the bytes after them are hashed apart: a change in either shows.
    for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 23u, 40u}) {
        // A size of 23, for example, is two words of 8 bytes and 7 bytes left over, while 8 and 16
        // leave none.
        std::vector<std::uint8_t> bytes(size);
        // The values run 11, 48, 85 and so on, wrapping at 256 (i = 7 gives 270, stored as 14), so
        // neighbouring bytes differ.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 37 + 11);
        const std::uint64_t key = BakeKey().Add(bytes.data(), size).value();
        // The same bytes must give the same key, or a stored bake would never be found again.
        EXPECT_EQ(BakeKey().Add(bytes.data(), size).value(), key) << size;
        for (std::size_t i = 0; i < size; ++i)
            for (std::uint8_t flip : {std::uint8_t(0x01), std::uint8_t(0x80), std::uint8_t(0xff)}) {
                std::vector<std::uint8_t> changed = bytes;
                changed[i] ^= flip;
                // The flips change the lowest bit, the highest bit and then all eight bits of one
                // byte.
                EXPECT_NE(BakeKey().Add(changed.data(), size).value(), key)
                    << "size " << size << ", byte " << i << " ^ " << int(flip);
            }
    }
}

TEST_F(BakeCacheTest, FolderThatCannotBeMadeKeepsNothingAndReadsNothing) {
    fs::create_directories(folder_);
    // A folder cannot be made beneath a regular file, whatever rights the user running the test
    // has.
    std::ofstream(folder_ / "file") << "a file where the folder should be";
    const BakeCache cache(folder_ / "file" / "cafe");
    EXPECT_FALSE(cache.Write("thing", 1, {1, 2, 3}));
    std::vector<std::uint8_t> read;
    EXPECT_FALSE(cache.Read("thing", 1, read));
    // An empty path gives a cache without a folder: writes and reads both report failure.
    const BakeCache none{fs::path()};
    EXPECT_FALSE(none.Write("thing", 1, {1}));
    EXPECT_FALSE(none.Read("thing", 1, read));
}

TEST(BakeCacheFolder, IsTheXdgCacheFolderElseTheOneInHome) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // The values are copied because setenv may make the pointers from getenv invalid. Afterwards
    // the pointers serve only to tell a variable that was unset from one that was empty.
    const std::string keptXdg = xdg ? xdg : "", keptHome = home ? home : "";
    setenv("XDG_CACHE_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(BakeCache::DefaultFolder(), fs::path("/tmp/xdg/cafe"));
    // An empty variable counts as unset, so the folder in HOME is used.
    setenv("XDG_CACHE_HOME", "", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(BakeCache::DefaultFolder(), fs::path("/home/player/.cache/cafe"));
    // The checks above are EXPECTs, which do not leave the test, so the environment is put back
    // even when one fails.
    if (xdg)
        setenv("XDG_CACHE_HOME", keptXdg.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    if (home)
        setenv("HOME", keptHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// Lays out a label of every kind of glyph, for comparing two atlases.
std::vector<GlyphQuad> Sample(const FontAtlas& atlas, bool bold) {
    TextItem item;
    // The text is "Café 12.3K €★ Wg" in UTF-8, so it mixes one-byte, two-byte and three-byte
    // characters.
    item.text = "Caf\xc3\xa9 12.3K \xe2\x82\xac\xe2\x98\x85 Wg";
    item.fontSize = 37;
    item.bold = bold;
    item.size = {600, 100};
    std::vector<GlyphQuad> quads;
    atlas.Layout(item, quads);
    return quads;
}

void ExpectSameAtlas(const FontAtlas& a, const FontAtlas& b, const char* what) {
    EXPECT_EQ(a.width(), b.width()) << what;
    EXPECT_EQ(a.height(), b.height()) << what;
    // Compared inside EXPECT_TRUE, so a failure prints the label and not the whole texel array.
    EXPECT_TRUE(a.texels() == b.texels()) << what;
    for (bool bold : {false, true}) {
        const std::vector<GlyphQuad> qa = Sample(a, bold), qb = Sample(b, bold);
        // The loop below indexes both lists by the size of the first, so unequal sizes must stop
        // here. The ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(qa.size(), qb.size()) << what;
        ASSERT_FALSE(qa.empty());
        for (std::size_t i = 0; i < qa.size(); ++i) {
            EXPECT_EQ(qa[i].lo, qb[i].lo) << what;
            EXPECT_EQ(qa[i].uvHi, qb[i].uvHi) << what;
        }
    }
}

TEST_F(BakeCacheTest, FontAtlasReadBackIsTheBakedOneAndDamageIsBakedOver) {
    if (!std::ifstream(DefaultFontPath(false)) || !std::ifstream(DefaultFontPath(true)))
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    const BakeCache cache(folder_);
    // Loaded without a cache, this atlas is the reference for all the later ones.
    FontAtlas baked;
    ASSERT_TRUE(baked.Load(DefaultFontPath(false), DefaultFontPath(true), nullptr));
    FontAtlas first;
    ASSERT_TRUE(first.Load(DefaultFontPath(false), DefaultFontPath(true), nullptr, &cache));
    const fs::path file = cache.PathOf("font_atlas");
    ASSERT_TRUE(fs::exists(file)) << "the first start keeps what it baked";
    ExpectSameAtlas(baked, first, "baked with a cache");
    // Moving the write time back an hour makes a rewrite show even where file times are coarse.
    const auto written = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, written);
    FontAtlas second;
    ASSERT_TRUE(second.Load(DefaultFontPath(false), DefaultFontPath(true), nullptr, &cache));
    ExpectSameAtlas(baked, second, "read back");
    EXPECT_EQ(fs::last_write_time(file), written) << "read, not baked again";

    for (const auto& [what, change] : Damages()) {
        // From the second round on, this damages the file the previous Load baked over. The list
        // therefore relies on a refused file being replaced by a whole one: after "empty", the
        // next change touches the last byte.
        Damage(file, change);
        FontAtlas again;
        ASSERT_TRUE(again.Load(DefaultFontPath(false), DefaultFontPath(true), nullptr, &cache));
        ExpectSameAtlas(baked, again, what);
    }
    // Other fonts (the bold face for both) are other sources: baked anew, not the kept atlas.
    FontAtlas other;
    ASSERT_TRUE(other.Load(DefaultFontPath(true), DefaultFontPath(true), nullptr, &cache));
    // The regular face is now drawn from the bold file, so its first glyph must sit differently in
    // the atlas.
    EXPECT_NE(Sample(other, false).front().uvHi, Sample(baked, false).front().uvHi);
    FontAtlas otherBaked;
    ASSERT_TRUE(otherBaked.Load(DefaultFontPath(true), DefaultFontPath(true), nullptr));
    ExpectSameAtlas(otherBaked, other, "other fonts");
}

TEST_F(BakeCacheTest, SpritePicturesReadBackAreThePaintedOnesAndDamageIsPaintedOver) {
    constexpr int kSize = 32;
    const BakeCache cache(folder_);
    const std::vector<std::uint8_t> painted = SpriteLibrary::Paint(kSize, nullptr);
    // Four bytes per pixel: at size 32 each sprite takes 32 * 32 * 4 = 4096 bytes.
    ASSERT_EQ(painted.size(), SpriteNames().size() * kSize * kSize * 4);
    EXPECT_TRUE(SpriteLibrary::Paint(kSize, &cache) == painted);
    const fs::path file = cache.PathOf("sprites");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(SpriteLibrary::Paint(kSize, &cache) == painted) << "read back";
    for (const auto& [what, change] : Damages()) {
        Damage(file, change);
        EXPECT_TRUE(SpriteLibrary::Paint(kSize, &cache) == painted) << what;
    }
    // Another size is another bake.
    EXPECT_EQ(SpriteLibrary::Paint(16, &cache).size(), SpriteNames().size() * 16 * 16 * 4);
    // Back at the first size the pictures must be right again, even if the bake at 16 has replaced
    // the stored file.
    EXPECT_TRUE(SpriteLibrary::Paint(kSize, &cache) == painted);
}

}  // namespace
}  // namespace render
