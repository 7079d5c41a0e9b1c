// Laying out labels with the UI font: sizes, alignment, lines, broken text.
#include "render/font_atlas.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "render/renderer.hpp"

namespace render {
namespace {

// Loading the fonts is done once, and the suite's tests share that atlas through a static pointer.
// If loading fails the pointer stays null, and SetUp skips each fixture test before its body can
// use it. Extent lays out a label and returns the box around its quads, which the alignment and
// line tests compare with the label's own box. The tests outside the fixture load atlases of their
// own with bad files, or decode UTF-8 without any font.
class FontAtlasTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        atlas_ = new FontAtlas();
        std::string error;
        if (!atlas_->Load(DefaultFontPath(false), DefaultFontPath(true), &error)) {
            delete atlas_;
            atlas_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }
    void SetUp() override {
        if (!atlas_) GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    // The box around every glyph quad of a label.
    static std::pair<glm::vec2, glm::vec2> Extent(const TextItem& item) {
        std::vector<GlyphQuad> quads;
        atlas_->Layout(item, quads);
        // The box starts inside out, so the first quad sets both corners. A label without quads
        // returns it that way, with lo above hi.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphQuad& q : quads) {
            lo = glm::min(lo, q.lo);
            hi = glm::max(hi, q.hi);
        }
        return {lo, hi};
    }
    static FontAtlas* atlas_;
};
FontAtlas* FontAtlasTest::atlas_ = nullptr;

TEST_F(FontAtlasTest, LabelWidthGrowsInProportionToFontSize) {
    glm::vec2 small = atlas_->Measure("12.3K", 20, false);
    glm::vec2 large = atlas_->Measure("12.3K", 60, false);
    // Guards the ratios below, which would mean nothing for a width near zero.
    EXPECT_GT(small.x, 20.0f);
    // 60 / 20 = 3, for the width and the height alike.
    EXPECT_NEAR(large.x / small.x, 3.0f, 0.01f);
    EXPECT_NEAR(large.y / small.y, 3.0f, 0.01f);
    EXPECT_GT(atlas_->Measure("12.3K", 40, true).x, atlas_->Measure("12.3K", 40, false).x);
}

TEST_F(FontAtlasTest, AlignmentPlacesTheLabelInsideItsBox) {
    struct Case {
        HAlign align;
        VAlign vertical;
    };
    const Case cases[] = {{HAlign::Left, VAlign::Bottom},  {HAlign::Center, VAlign::Middle},
                          {HAlign::Right, VAlign::Top},    {HAlign::Left, VAlign::Top},
                          {HAlign::Right, VAlign::Bottom}, {HAlign::Center, VAlign::Top}};
    for (const Case& c : cases) {
        TextItem item;
        item.text = "Hello";
        item.fontSize = 40;
        // The box runs from 100 to 500 across and from 100 to 300 upwards, so its centre is (300,
        // 200), and a label at the top has its upper edge near 300.
        item.position = {100, 100};
        item.size = {400, 200};
        item.align = c.align;
        item.verticalAlign = c.vertical;
        auto [lo, hi] = Extent(item);
        SCOPED_TRACE(testing::Message() << int(c.align) << "/" << int(c.vertical));
        // The glyph quads carry a few pixels of distance-field margin.
        const float margin = 10.0f;
        EXPECT_GE(lo.x, 100 - margin);
        EXPECT_LE(hi.x, 500 + margin);
        EXPECT_GE(lo.y, 100 - margin);
        EXPECT_LE(hi.y, 300 + margin);
        if (c.align == HAlign::Left) {
            EXPECT_LT(lo.x, 110);
        }
        if (c.align == HAlign::Right) {
            EXPECT_GT(hi.x, 490);
        }
        if (c.align == HAlign::Center) {
            // The middle of the quads is only near the middle of the box, hence a few pixels of
            // tolerance.
            EXPECT_NEAR((lo.x + hi.x) / 2, 300, 6);
        }
        if (c.vertical == VAlign::Top) {
            EXPECT_GT(hi.y, 290);
        }
        if (c.vertical == VAlign::Bottom) {
            EXPECT_LT(lo.y, 110);
        }
        if (c.vertical == VAlign::Middle) {
            EXPECT_NEAR((lo.y + hi.y) / 2, 200, 8);
        }
    }
}

TEST_F(FontAtlasTest, EachLineBreakAddsALineBelow) {
    TextItem one;
    one.text = "x2";
    // Aligned to the top, the first line stays where it is and the second can only reach further
    // down.
    one.verticalAlign = VAlign::Top;
    TextItem two = one;
    two.text = "x2\nx2";
    EXPECT_GT(atlas_->Measure(two.text, 32, false).y,
              1.8f * atlas_->Measure(one.text, 32, false).y);
    // Y grows upwards, so a line below lowers the bottom edge, while the top edge must stay
    // exactly the same.
    EXPECT_LT(Extent(two).first.y, Extent(one).first.y - 20);
    EXPECT_EQ(Extent(two).second.y, Extent(one).second.y);
}

TEST_F(FontAtlasTest, BrokenOrUnknownTextStillLaysOutWithoutFailing) {
    // In order: bytes that are never valid, a two-byte character cut after one byte, a three-byte
    // one cut after two, a valid four-byte character, and control characters.
    const char* texts[] = {"\xff\xfe", "caf\xc3", "\xe2\x82", "\xf0\x9f\x8d\x95 pizza", "\t\r"};
    for (const char* text : texts) {
        TextItem item;
        item.text = text;
        std::vector<GlyphQuad> quads;
        atlas_->Layout(item, quads);
        // How many quads come out is left open; those that do must not be inside out.
        for (const GlyphQuad& q : quads) {
            EXPECT_LE(q.lo.x, q.hi.x);
            EXPECT_GE(q.uvLo.x, 0.0f);
            EXPECT_LE(q.uvHi.y, 1.0f);
        }
    }
}

TEST_F(FontAtlasTest, ZeroOrNegativeSizeDrawsNothing) {
    for (float size : {0.0f, -12.0f}) {
        TextItem item;
        item.text = "12";
        item.fontSize = size;
        std::vector<GlyphQuad> quads;
        atlas_->Layout(item, quads);
        EXPECT_TRUE(quads.empty());
    }
}

TEST(FontAtlas, MissingFontFileIsNamedAndTheOtherFaceServesBoth) {
    FontAtlas atlas;
    std::string error;
    bool loaded = atlas.Load("/no/such/font.ttf", DefaultFontPath(true), &error);
    // Checked before the skip, since the missing file must be named whether or not the bold font
    // is installed.
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
    if (!std::ifstream(DefaultFontPath(true))) GTEST_SKIP() << "no bold DejaVu font installed";
    EXPECT_TRUE(loaded);
    // The regular face is asked for although its file is missing, so this width comes from the
    // bold one.
    EXPECT_GT(atlas.Measure("12", 30, false).x, 0.0f);
}

TEST(FontAtlas, FileThatIsNoFontIsRefused) {
    FontAtlas atlas;
    std::string error;
    // The file exists but holds plain text, so the refusal comes from its content and not from
    // failing to open it.
    EXPECT_FALSE(atlas.Load(CAFE_SOURCE_DIR "/render/CMakeLists.txt",
                            CAFE_SOURCE_DIR "/render/CMakeLists.txt", &error));
    EXPECT_NE(error.find("not a font file"), std::string::npos) << error;
    // After a refused load the atlas can still be asked and measures zero.
    EXPECT_EQ(atlas.Measure("12", 30, false), glm::vec2(0.0f));
}

TEST(DecodeUtf8, DecodesCodePointsAndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::u32string code;
    };
    // In "\xe2\x28\xa1" the second byte is "(" and cannot continue the first. The first byte alone
    // is replaced, "(" is kept, and the stray third byte is replaced as well, which gives three
    // code points.
    const Case cases[] = {
        {"x2", U"x2"},
        {"caf\xc3\xa9", U"caf\u00e9"},
        {"\xe2\x82\xac", U"\u20ac"},
        {"\xf0\x9f\x8d\x95", U"\U0001F355"},
        {"\xc3", U"\uFFFD"},
        {"\xe2\x28\xa1", U"\uFFFD(\uFFFD"},
        {"\x80", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace render
