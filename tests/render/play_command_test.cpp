// `cafe play` run as a player would start it, in a virtual display: the screenshot it
// writes after a fixed number of frames shows the cafe and its money counter, at the size
// asked for; without a display it says so and points to the headless run.
#include <gtest/gtest.h>
#include <stdlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <glm/vec4.hpp>
#include <memory>
#include <set>
#include <string>

#include "render/window.hpp"

namespace render {
namespace {

struct Outcome {
    int code = -1;
    std::string output;
};

Outcome Cafe(const std::string& args, const std::string& environment = "") {
    const std::string command =
        environment + " '" + std::string(CAFE_COMMAND) + "' " + args + " 2>&1";
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe)) run.output += buffer.data();
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    glm::u8vec4 At(int x, int y) const {  // y from the top
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2], 255};
    }
};

Png Load(const std::string& path) {
    Png png;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 3);
    if (!data) return png;
    png.rgb.assign(data, data + std::size_t(png.width) * png.height * 3);
    stbi_image_free(data);
    return png;
}

std::string Scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "cafe_play_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::filesystem::remove(path);
    return path.string();
}

class PlayCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The same display the window tests use; without one there is nothing to run.
        std::string why;
        WindowOptions probe;
        probe.visible = false;
        probe.width = probe.height = 64;
        if (!Window::Open(probe, &why)) GTEST_SKIP() << why;
    }
};

const std::string kHud = std::string(CAFE_SOURCE_DIR) + "/tests/render/fixtures/play_hud.json";

// Colours seen on a grid over the picture, to a few bits each.
std::size_t Colours(const Png& png) {
    std::set<int> colours;
    for (int y = 0; y < png.height; y += 7)
        for (int x = 0; x < png.width; x += 7) {
            const glm::u8vec4 p = png.At(x, y);
            colours.insert(p.r >> 3 | (p.g >> 3) << 5 | (p.b >> 3) << 10);
        }
    return colours.size();
}

// The money counter at the top centre of a 540x960 picture: its coin in the coin's orange,
// its amount in white.
void ExpectMoneyCounter(const Png& png) {
    int coin = 0, digits = 0;
    for (int y = 25; y < 75; ++y)
        for (int x = 185; x < 235; ++x) {
            const glm::u8vec4 p = png.At(x, y);
            if (p.r > 200 && p.g > 130 && p.g < 215 && p.b < 90) ++coin;
        }
    for (int y = 30; y < 70; ++y)
        for (int x = 235; x < 345; ++x) {
            const glm::u8vec4 p = png.At(x, y);
            if (p.r > 220 && p.g > 220 && p.b > 220) ++digits;
        }
    EXPECT_GT(coin, 300);
    EXPECT_GT(digits, 30);
}

TEST_F(PlayCommand, ScreenshotShowsTheSceneAndTheMoneyCounter) {
    const std::string file = Scratch("hud.png");
    const Outcome run =
        Cafe("play --memory --scene '" + kHud + "' --frames 120 --screenshot '" + file + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    const Png png = Load(file);
    ASSERT_EQ(png.width, 540) << run.output;
    ASSERT_EQ(png.height, 960);
    EXPECT_GT(Colours(png), 20u);
    ExpectMoneyCounter(png);

    // The player in the middle of the screen, in its shirt's blue, stands out from the floor.
    int shirt = 0;
    for (int y = 380; y < 620; ++y)
        for (int x = 200; x < 340; ++x) {
            const glm::u8vec4 p = png.At(x, y);
            if (p.b > p.r + 40 && p.b > 120) ++shirt;
        }
    EXPECT_GT(shirt, 100);
}

TEST_F(PlayCommand, TheCafeItselfShowsWithItsMoneyCounter) {
    const std::string file = Scratch("default.png");
    const Outcome run = Cafe("play --memory --frames 120 --screenshot '" + file + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    const Png png = Load(file);
    ASSERT_EQ(png.width, 540) << run.output;
    ASSERT_EQ(png.height, 960);
    EXPECT_GT(Colours(png), 10u);
    ExpectMoneyCounter(png);
}

// A machine without sound (Xvfb in CI) plays as before: one line says so, the sound libraries'
// own search for a card is not shown; on OpenAL's silent output the device opens and nothing
// is said.
TEST_F(PlayCommand, WithoutASoundDeviceTheCafePlaysOnSilentSayingSoInOneLine) {
    const std::string line = "the cafe plays without sound";
    const Outcome here = Cafe("play --memory --frames 30");
    ASSERT_EQ(here.code, 0) << here.output;
    EXPECT_EQ(here.output.find("ALSA lib"), std::string::npos) << here.output;
    EXPECT_EQ(here.output.find("AL lib"), std::string::npos) << here.output;
    if (!here.output.empty()) {
        EXPECT_NE(here.output.find(line), std::string::npos) << here.output;
        EXPECT_EQ(std::count(here.output.begin(), here.output.end(), '\n'), 1) << here.output;
    }

    const Outcome none = Cafe("play --memory --frames 30", "ALSOFT_DRIVERS=none");
    ASSERT_EQ(none.code, 0) << none.output;
    if (none.output == "cafe play: this build has no OpenAL; " + line + "\n")
        GTEST_SKIP() << "built without OpenAL";
    EXPECT_EQ(none.output, "cafe play: no sound device could be opened; " + line + "\n")
        << none.output;
    const Outcome silent = Cafe("play --memory --frames 30", "ALSOFT_DRIVERS=null");
    ASSERT_EQ(silent.code, 0) << silent.output;
    EXPECT_EQ(silent.output, "");
}

TEST_F(PlayCommand, TheWindowTakesTheAskedSize) {
    const std::string file = Scratch("small.png");
    const Outcome run = Cafe("play --memory --scene '" + kHud + "' --size 360x640 --frames 5 " +
                             "--screenshot '" + file + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    const Png png = Load(file);
    EXPECT_EQ(png.width, 360);
    EXPECT_EQ(png.height, 640);
}

TEST_F(PlayCommand, BenchPrintsFrameRateAndWhereTheTimeGoes) {
    const Outcome run = Cafe("play --memory --scene '" + kHud + "' --bench --frames 60");
    ASSERT_EQ(run.code, 0) << run.output;
    for (const char* line : {"frames per second", "frame ", "logic ", "view ", "draw ", "present "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_NE(run.output.find("p95"), std::string::npos);
}

// The coin's orange (the money counter's, a price tag's), told apart from the star's yellow.
bool CoinOrange(glm::u8vec4 p) { return p.r > 200 && p.g > 90 && p.g < 170 && p.b < 40; }
// The dark grey of a price tag's number.
bool PriceDigit(glm::u8vec4 p) { return p.r < 90 && p.g < 90 && p.b < 90; }

int Count(const Png& png, int x0, int y0, int x1, int y1, bool (*is)(glm::u8vec4)) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, png.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, png.width); ++x) n += is(png.At(x, y));
    return n;
}

// On every screen shape the cafe is played on, the first price tag (the storage room's, left
// of the player) shows whole, away from the screen's edge, and no sky shows anywhere: the
// camera's clear colour is left by nothing but a world that ends.
TEST_F(PlayCommand, TheCafeIsFramedOnPhonesTabletsAndLandscapeWindows) {
    for (const char* size : {"540x960", "432x960", "720x960", "960x540"}) {
        SCOPED_TRACE(size);
        const std::string file = Scratch(std::string("framed_") + size + ".png");
        const Outcome run = Cafe(std::string("play --memory --frames 60 --size ") + size +
                                 " --screenshot '" + file + "'");
        ASSERT_EQ(run.code, 0) << run.output;
        const Png png = Load(file);
        ASSERT_GT(png.width, 0) << run.output;
        const auto sky = [](glm::u8vec4 p) {
            return std::abs(p.r - 135) < 8 && std::abs(p.g - 189) < 8 && std::abs(p.b - 219) < 8;
        };
        EXPECT_EQ(Count(png, 0, 0, png.width, png.height, sky), 0);
        // Between the counter at the top and the card of controls at the bottom, the tag's
        // coin is the only orange; it lies left of the player, whole.
        const int top = png.height * 15 / 100, bottom = png.height * 55 / 100;
        EXPECT_GT(Count(png, 0, top, png.width / 2, bottom, CoinOrange), 150);
        EXPECT_EQ(Count(png, 0, top, 3, bottom, CoinOrange), 0) << "the tag touches the edge";
    }
}

// Two buildings for sale side by side, the player standing in the zone of the right one: its
// price shows as much of its coin and its number as the other, over the player.
TEST_F(PlayCommand, APriceTagShowsOverThePlayerPayingInItsZone) {
    const std::string file = Scratch("tag_over_player.png");
    const std::string scene =
        std::string(CAFE_SOURCE_DIR) + "/tests/render/fixtures/tag_over_player.json";
    const Outcome run =
        Cafe("play --memory --scene '" + scene + "' --frames 60 --screenshot '" + file + "'");
    ASSERT_EQ(run.code, 0) << run.output;
    const Png png = Load(file);
    ASSERT_EQ(png.width, 540) << run.output;
    const int top = 380, bottom = 520, split = 195;
    const int aloneCoin = Count(png, 0, top, split, bottom, CoinOrange);
    const int aloneDigits = Count(png, 0, top, split, bottom, PriceDigit);
    ASSERT_GT(aloneCoin, 200);
    ASSERT_GT(aloneDigits, 200);
    EXPECT_GT(Count(png, split, top, png.width, bottom, CoinOrange), aloneCoin * 85 / 100);
    EXPECT_GT(Count(png, split, top, png.width, bottom, PriceDigit), aloneDigits * 85 / 100);
}

// The card of controls shows on the first start of a save and not on the next; the flag that
// says so is in the save.
TEST_F(PlayCommand, TheFirstStartOfASaveShowsTheControlsOnce) {
    const std::string save = Scratch("help.db");
    const auto cardShare = [&](const std::string& name) {
        const std::string file = Scratch(name);
        const Outcome run = Cafe("play --save '" + save + "' --scene '" + kHud +
                                 "' --frames 30 --screenshot '" + file + "'");
        EXPECT_EQ(run.code, 0) << run.output;
        const Png png = Load(file);
        if (png.width == 0) return -1.0;
        // The top of the card, above the joystick's ring: dark, with a white line of text.
        const auto dark = [](glm::u8vec4 p) { return p.r < 80 && p.g < 80 && p.b < 80; };
        const auto white = [](glm::u8vec4 p) { return p.r > 235 && p.g > 235 && p.b > 235; };
        const int x0 = 80, x1 = 460, y0 = 650, y1 = 712;
        EXPECT_EQ(Count(png, x0, y0 + 40, x1, y1, white) > 150, name == "help_first.png");
        return double(Count(png, x0, y0, x1, y1, dark)) / ((x1 - x0) * (y1 - y0));
    };
    EXPECT_GT(cardShare("help_first.png"), 0.5);
    EXPECT_LT(cardShare("help_again.png"), 0.1);
    const Outcome keys = Cafe("keys --save '" + save + "'");
    EXPECT_NE(keys.output.find("playHelpShown"), std::string::npos) << keys.output;
}

TEST(PlayCommandWithoutDisplay, SaysSoAndPointsToTheHeadlessRun) {
    const Outcome run = Cafe("play --memory", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.output.find("cafe sim --bot"), std::string::npos) << run.output;
    // One line, no more.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(PlayCommandOptions, ABadSizeIsRefused) {
    const Outcome run = Cafe("play --memory --size 540by960");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.output.find("WxH"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace render
