// The window's card of controls: what puts it away or brings it back, what of that input the
// game still gets, and its layout on the screens the cafe is played on (on the screen, every
// line inside the card at the UI font's real widths).
#include "render/help_card.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "render/draw_list.hpp"
#include "render/font_atlas.hpp"
#include "render/renderer.hpp"

namespace render {
namespace {

// Small helpers build one frame of input each, and the table test passes such frames through
// HelpCard::Filter, checking both the card's state and the frame handed on to the game. The layout
// tests draw the card into a DrawList and read the items back in order, the card's rectangle first
// and then one text for each line. No window is needed, and only the text measurements depend on
// installed fonts.
InputFrame Pressing(Key key) {
    InputFrame in;
    in.keysPressed[static_cast<int>(key)] = true;
    in.keysHeld[static_cast<int>(key)] = true;
    return in;
}
// Only the held flag is set, as in the frames after the one in which the key went down.
InputFrame Holding(Key key) {
    InputFrame in;
    in.keysHeld[static_cast<int>(key)] = true;
    return in;
}
InputFrame Clicking() {
    InputFrame in;
    in.pointerDown = in.pointerHeld = true;
    return in;
}

TEST(HelpCard, WhatPutsTheCardAwayOrBringsItBackAndWhatTheGameStillGets) {
    struct Case {
        const char* what;
        bool shown;
        InputFrame in;
        bool shownAfter;
        bool gameSeesEscape;
    };
    // Movement keys put the card away when merely held, but Escape has to go down in this very
    // frame. Held from before, it leaves the card up and still reaches the game.
    const Case cases[] = {
        {"H brings it back", false, Pressing(Key::H), true, false},
        {"F1 brings it back", false, Pressing(Key::F1), true, false},
        {"H again puts it away", true, Pressing(Key::H), false, false},
        {"F1 again puts it away", true, Pressing(Key::F1), false, false},
        {"Esc puts it away and is kept from the game", true, Pressing(Key::Escape), false, false},
        {"Esc without the card is the game's", false, Pressing(Key::Escape), false, true},
        {"a click puts it away", true, Clicking(), false, false},
        {"walking with a key puts it away", true, Holding(Key::W), false, false},
        {"walking with an arrow puts it away", true, Holding(Key::Left), false, false},
        {"nothing done leaves it", true, InputFrame{}, true, false},
        {"a key held from before the card leaves it", true, Holding(Key::Escape), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpCard card(c.shown);
        const InputFrame out = card.Filter(c.in);
        EXPECT_EQ(card.shown(), c.shownAfter);
        // Pressing sets the held flag too, so keeping Escape from the game means clearing that
        // flag in the frame handed on.
        EXPECT_EQ(out.KeyHeld(Key::Escape), c.gameSeesEscape);
        // Walking and clicking reach the game whatever the card did with them.
        EXPECT_EQ(out.pointerDown, c.in.pointerDown);
        EXPECT_EQ(out.MoveKeys(), c.in.MoveKeys());
    }
}

TEST(HelpCard, NamesTheControls) {
    std::string all;
    for (const std::string& line : HelpCard::Lines()) all += line + "\n";
    for (const char* word : {"Drag", "WASD", "arrows", "walk", "H or F1", "Esc"})
        EXPECT_NE(all.find(word), std::string::npos) << word << " in\n" << all;
}

TEST(HelpCard, PutAwayItDrawsNothing) {
    DrawList list;
    HelpCard(false).Draw(list, {540, 960});
    EXPECT_TRUE(list.screen.empty());
}

TEST(HelpCard, FitsOnEveryScreenWithEachLineInsideTheCard) {
    FontAtlas atlas;
    std::string error;
    // Without fonts the positions are still checked and only the measuring is left out.
    const bool fonts = atlas.Load(DefaultFontPath(false), DefaultFontPath(true), &error);
    for (glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1080, 2400), glm::ivec2(432, 960),
                              glm::ivec2(1440, 1920), glm::ivec2(960, 540), glm::ivec2(200, 200)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        DrawList list;
        HelpCard(true).Draw(list, screen);
        // One item for the rectangle and one for each line.
        ASSERT_EQ(list.screen.size(), HelpCard::Lines().size() + 1);
        const auto* card = std::get_if<RectItem>(&list.screen.front());
        // get_if gives null when the item is of another kind, so the test has to stop here before
        // using it.
        ASSERT_NE(card, nullptr);
        EXPECT_GE(card->position.x, 0.0f);
        EXPECT_GE(card->position.y, 0.0f);
        EXPECT_LE(card->position.x + card->size.x, float(screen.x));
        EXPECT_LE(card->position.y + card->size.y, float(screen.y));
        // Y grows upwards, so this is the card's top edge: on a screen 960 high it must stay below
        // 481.
        EXPECT_LT(card->position.y + card->size.y, screen.y * 0.5f + 1.0f)
            << "over the player in the middle of the screen";
        for (std::size_t i = 1; i < list.screen.size(); ++i) {
            const auto* line = std::get_if<TextItem>(&list.screen[i]);
            ASSERT_NE(line, nullptr);
            EXPECT_GE(line->position.y, card->position.y);
            EXPECT_LE(line->position.y + line->size.y, card->position.y + card->size.y + 0.5f);
            if (!fonts) continue;
            const glm::vec2 size = atlas.Measure(line->text, line->fontSize, line->bold);
            EXPECT_LE(size.x, card->size.x) << line->text;
            EXPECT_LE(size.y, line->size.y * 1.2f) << line->text;
        }
    }
    // Skipping comes last, so the position checks above have already run and their failures still
    // count.
    if (!fonts) GTEST_SKIP() << "the widths were not measured: " << error;
}

}  // namespace
}  // namespace render
