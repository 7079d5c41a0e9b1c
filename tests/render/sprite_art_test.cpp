// The stand-in pictures painted from shapes.
#include "render/sprite_art.hpp"

#include <gtest/gtest.h>

#include <set>

namespace render {
namespace {

// Alpha above 200 leaves out the soft edge pixels, so a picture made only of faint smears does not
// count as visible.
int OpaquePixels(const Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += image.At(x, y).a > 200;
    return count;
}

TEST(SpriteArt, EveryNamedPictureHasVisiblePixelsAndTheIconsDiffer) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const std::string& name : SpriteNames()) {
        Image image = PaintSprite(name, 64);
        ASSERT_EQ(image.width, 64) << name;
        // 4096 / 20 is 204 in whole numbers, so at least 205 pixels, about a twentieth of the
        // picture, must be solid.
        EXPECT_GT(OpaquePixels(image), 64 * 64 / 20) << name;
        // The set compares all the bytes, so insertion fails only for a picture identical to an
        // earlier one.
        EXPECT_TRUE(seen.insert(image.rgba).second) << name << " looks like another picture";
    }
}

TEST(SpriteArt, IconsAreInColourAndPlainSpritesAreWhite) {
    for (const std::string& name : SpriteNames()) {
        Image image = PaintSprite(name, 32);
        bool coloured = false;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                glm::u8vec4 p = image.At(x, y);
                // Only fully opaque pixels are judged, and any shade of grey counts as uncoloured,
                // so a dark rim does not make a sprite an icon.
                if (p.a == 255 && (p.r != p.g || p.g != p.b)) coloured = true;
            }
        EXPECT_EQ(coloured, IsIcon(name)) << name;
    }
    // The arrow is white inside its dark rim, so that a tint gives it any colour.
    EXPECT_EQ(PaintSprite("arrow", 32).At(16, 16), glm::u8vec4(255));
}

TEST(SpriteArt, UnknownNameGivesNoPicture) {
    EXPECT_TRUE(PaintSprite("croissant", 32).empty());
    EXPECT_FALSE(IsIcon("croissant"));
    EXPECT_TRUE(IsIcon("coin"));
    EXPECT_FALSE(IsIcon("circle"));
}

// The middles of two sides are solid right at the border, so the picture has no clear margin there
// that would show as a gap.
TEST(SpriteArt, RoundedHasClearCornersAndFullEdgesBetweenThem) {
    Image image = PaintSprite("rounded", 64);
    EXPECT_EQ(image.At(0, 0).a, 0);
    EXPECT_EQ(image.At(63, 63).a, 0);
    EXPECT_EQ(image.At(32, 0).a, 255);
    EXPECT_EQ(image.At(0, 32).a, 255);
    EXPECT_EQ(image.At(32, 32).a, 255);
}

TEST(SpriteArt, PicturesArePremultiplied) {
    for (const std::string& name : SpriteNames()) {
        Image image = PaintSprite(name, 32);
        // Colour already multiplied by alpha can never exceed it: white at alpha 128 is stored as
        // 128, not 255.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) ASSERT_LE(image.rgba[i + c], image.rgba[i + 3]) << name;
    }
}

}  // namespace
}  // namespace render
