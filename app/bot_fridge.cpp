/*
 * Decides the bot's trips between the box shelf and the fridge, and plays the stocking game by
 * feeding touches. Find caches the fridges and box shelves, and the lookups below return the first
 * cached one that qualifies. Errand turns the carried stack and the fridge's room into a place to
 * walk to. Play is called repeatedly while a game runs and advances one swipe by a step per call,
 * so its state lives in members until Release clears the touch.
 */
#include "app/bot_fridge.hpp"

#include <algorithm>

#include "app/bot_scene.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/screen.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/minigames/bottle_box.hpp"
#include "game/minigames/bottle_placer.hpp"
#include "game/minigames/mini_game_trigger.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe::app {

using namespace engine;

namespace {
// Boxes carried to the fridge at once (the stack takes three).
constexpr int kBoxesAtOnce = 2;
constexpr int kBottlesPerBox = 6;
// A swipe to the right: this long, over this many frames.
constexpr float kSwipeLength = 260;
constexpr int kSwipeFrames = 5;
constexpr int kAfterSwipe = 3;

bool ServesBoxes(const IngredientBox& shelf) {
    return shelf.infinite && shelf.ingredient && shelf.ingredient->GetComponent<BottleBox>();
}
}  // namespace

void BotFridge::Find(Scene& scene) {
    fridges_.clear();
    shelves_.clear();
    for (BottlePlacer* f : scene.FindObjectsOfType<BottlePlacer>(true)) fridges_.emplace_back(f);
    for (IngredientBox* s : scene.FindObjectsOfType<IngredientBox>(true))
        if (ServesBoxes(*s)) shelves_.emplace_back(s);
}

BottlePlacer* BotFridge::Running() const {
    for (const Ref<BottlePlacer>& f : fridges_)
        if (f && f->gameInProgress) return f.get();
    return nullptr;
}

// The first bought fridge stands for them all: the room, the emptiness check and the game zone are
// read from this same one.
BottlePlacer* BotFridge::Usable() const {
    for (const Ref<BottlePlacer>& f : fridges_)
        if (f && f->Bought()) return f.get();
    return nullptr;
}

IngredientBox* BotFridge::BoxShelf() const {
    for (const Ref<IngredientBox>& s : shelves_)
        if (s && s->gameObject().activeInHierarchy()) return s.get();
    return nullptr;
}

bool BotFridge::Empty() const {
    const BottlePlacer* fridge = Usable();
    return fridge && fridge->placed == 0;
}

int BotFridge::Boxes(const PickUpObjects& stack) { return stack.currentBottleBoxes; }

const BoxCollider* BotFridge::GameZone() const {
    const BottlePlacer* fridge = Usable();
    if (!fridge) return nullptr;
    const auto* trigger = fridge->GetComponentInChildren<MiniGameTrigger>();
    return trigger ? trigger->GetComponent<BoxCollider>() : nullptr;
}

const BoxCollider* BotFridge::ShelfZone() const {
    const IngredientBox* shelf = BoxShelf();
    return shelf ? shelf->GetComponent<BoxCollider>() : nullptr;
}

// On false, `where` and `fetch` are left as they were, so the caller may read them only after
// true.
bool BotFridge::Errand(const PickUpObjects& stack, Vector3& where, bool& fetch) const {
    const BottlePlacer* fridge = Usable();
    const int boxes = Boxes(stack);
    const int room = fridge ? fridge->Capacity() - fridge->placed : 0;
    const BoxCollider* zone = GameZone();
    if (boxes > 0) {
        // A box is carried to a fridge with room; else there is nothing to do with it here.
        if (room <= 0 || !zone) return false;
        // Rounds the room up to whole boxes: room 6 gives 11 / 6 = 1 box, room 7 gives 12 / 6 = 2,
        // and room 13 gives 3, cut to 2.
        const int wanted = std::min(kBoxesAtOnce, (room + kBottlesPerBox - 1) / kBottlesPerBox);
        const BoxCollider* shelf = ShelfZone();
        // Another box is fetched only while the stack holds nothing but boxes and has a free
        // place; otherwise the boxes in hand go to the fridge.
        fetch = boxes < wanted && shelf && stack.count() == boxes && stack.GetEmptySpace() > 0;
        where = StandPoint(fetch ? *shelf : *zone);
        return true;
    }
    // A trip only with empty hands, and only for a whole box's room.
    if (room < kBottlesPerBox || !zone || stack.count() > 0) return false;
    const BoxCollider* shelf = ShelfZone();
    if (!shelf) return false;
    fetch = true;
    where = StandPoint(*shelf);
    return true;
}

void BotFridge::Play(BottlePlacer& fridge) {
    // Counts a game once, however many calls it lasts. Release clears `playing_`, so a later game
    // at the same fridge counts again.
    if (playing_.get() != &fridge) {
        playing_ = &fridge;
        ++games_;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (!down_) {
        // Only a swipe the fridge takes: the camera there, the box in, the last throw over.
        if (fridge.camIsMoving || fridge.inProcess || !fridge.bottleBoxUsing) return;
        Input::BeginTouch({Screen::width() * 0.3f, Screen::height() * 0.5f});
        down_ = true;
        frame_ = 0;
        return;
    }
    // The first call puts the finger down, the next five move it 52 further each, and the seventh
    // lifts it. Three idle calls follow before another swipe may start.
    if (++frame_ <= kSwipeFrames) {
        const float x = Screen::width() * 0.3f + kSwipeLength * static_cast<float>(frame_) /
                                                     static_cast<float>(kSwipeFrames);
        Input::MoveTouch({x, Screen::height() * 0.5f});
        return;
    }
    Input::EndTouch();
    down_ = false;
    ++swipes_;
    wait_ = kAfterSwipe;
}

// Lifts a finger left down by an unfinished swipe, which is not added to `swipes_`.
void BotFridge::Release() {
    if (down_) Input::EndTouch();
    down_ = false;
    playing_ = nullptr;
}

}  // namespace cafe::app
