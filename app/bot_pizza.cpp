#include "app/bot_pizza.hpp"

#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "game/minigames/pizza_cut.hpp"

namespace cafe::app {

using namespace engine;

namespace {
// A swipe: this long on the screen, over this many frames (well inside the game's second).
constexpr float kSwipeLength = 320;
constexpr int kSwipeFrames = 6;
// Frames between lifting the finger and the next look.
constexpr int kAfterSwipe = 4;
constexpr float kPi = 3.14159265f;
}  // namespace

void BotPizza::Find(Scene& scene) {
    games_in_scene_.clear();
    for (PizzaCut* g : scene.FindObjectsOfType<PizzaCut>(true)) games_in_scene_.emplace_back(g);
}

PizzaCut* BotPizza::Running() const {
    for (const Ref<PizzaCut>& g : games_in_scene_)
        if (g && g->gameInProgress) return g.get();
    return nullptr;
}

void BotPizza::Play(PizzaCut& game) {
    if (playing_.get() != &game) {
        playing_ = &game;
        ++games_;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (!down_) {
        // Only a swipe the game can take: the close-up reached, the last slice done.
        if (game.camIsMoving || game.inProcess || game.swipeCount >= PizzaCut::maxSwipeCount)
            return;
        const float turn = static_cast<float>(game.swipeCount) * kPi / 3;
        by_ = Vector2(std::cos(turn), std::sin(turn)) * kSwipeLength;
        from_ = Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f) - by_ * 0.5f;
        Input::BeginTouch(from_);
        down_ = true;
        frame_ = 0;
        return;
    }
    if (++frame_ <= kSwipeFrames) {
        Input::MoveTouch(from_ + by_ * (static_cast<float>(frame_) / kSwipeFrames));
        return;
    }
    Input::EndTouch();
    down_ = false;
    ++swipes_;
    // The slice starts at the frame that sees the finger lift: wait for it before looking.
    wait_ = kAfterSwipe;
}

void BotPizza::Release() {
    if (down_) Input::EndTouch();
    down_ = false;
    playing_ = nullptr;
}

}  // namespace cafe::app
