// The topping stage after the cutting game: it takes over once the board is cleared, counts
// taps only after the cutting game's end sequence, shows one piece and a sixth of the bar per
// tap, wins after the sixth and puts the blank on the table; the player stays parked until
// then; the camera comes back to the pose and near clip of before the cutting game, and the
// last stage to run always brings it back. Also the stand-alone topping reveal.
#include "game/minigames/ingredient_drop.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "cutting_scene.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "game/minigames/topping_reveal.hpp"

using namespace engine;
using namespace cafe;
using namespace cafe::cuttest;

namespace {

class ToppingStage : public CuttingScene {
  protected:
    explicit ToppingStage(bool bought = true) : CuttingScene(bought) {}
    // Plays the cutting game of all three ingredients to its end, through counted cuts.
    void CutEverything() {
        ASSERT_TRUE(game->Try_StartMiniGame(*player));
        engine.RunSeconds(1.1);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < game->neededCutsCount; ++i) ASSERT_TRUE(Cut(k));
        ASSERT_TRUE(game->done);
    }
    int Shown() const {
        int n = 0;
        for (Transform* piece : drop->holder->children())
            if (piece->gameObject().activeSelf()) ++n;
        return n;
    }
    GameObject& Block() const { return *drop->cheese->parentObject(); }
};

TEST_F(ToppingStage, TemplateWiresTheStageToItsCuttingGameAndTable) {
    ASSERT_TRUE(game);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->cutGame.get(), game.get());
    EXPECT_EQ(drop->blankTable.get(), table.get());
    EXPECT_EQ(drop->miniGameTrigger.get(), game->playerTarget.get());
    EXPECT_EQ(drop->holder->childCount(), 6);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(Block().activeSelf());
    EXPECT_FALSE(drop->holder->gameObject().activeSelf());
}

// What was cut on the board goes on the pizza: the tomato as well as the cheese (the dough
// is the base the pieces lie on).
TEST_F(ToppingStage, ToppingsAreTheToppingIngredientsCutOnTheBoard) {
    for (const char* ingredient : {"Tomato", "Cheese"}) {
        SCOPED_TRACE(ingredient);
        const Slicer* cut = nullptr;
        for (const Ref<Slicer>& t : game->slicerObjects)
            if (t && t->gameObject().name == ingredient) cut = t.get();
        ASSERT_NE(cut, nullptr) << "on the board";
        const Color look = cut->GetComponentInChildren<MeshRenderer>(true)->color;
        int pieces = 0;
        for (Transform* piece : drop->holder->children())
            if (piece->GetComponent<MeshRenderer>()->color == look) ++pieces;
        EXPECT_GE(pieces, 2) << "pieces of it among the toppings";
    }
}

TEST_F(ToppingStage, SixTapsShowSixPiecesBySixthsThenWinAndPutTheBlankOnTheTable) {
    Camera& cam = *camera->GetComponent<Camera>();
    const float ownNearClip = cam.nearClipPlane;
    CutEverything();
    const Vector3 camFrom = game->savedCamera->transform().position();
    EXPECT_FALSE(drop->gameInProgress);
    engine.RunSeconds(1.05);
    ASSERT_TRUE(drop->gameInProgress) << "the board is cleared and the stage takes over";
    EXPECT_TRUE(Block().activeSelf());
    EXPECT_TRUE(drop->holder->gameObject().activeSelf());
    EXPECT_TRUE(drop->miniGameCanvas->activeSelf());
    EXPECT_FALSE(game->miniGameCanvas->activeSelf());
    EXPECT_EQ(Blanks(), 0) << "the cutting game gives no blank of its own";

    // The cutting game is still finishing its end: taps count nothing yet.
    ASSERT_TRUE(game->gameInProgress);
    Tap({500, 800});
    engine.RunFrames(3);
    EXPECT_EQ(drop->counter, 0);
    EXPECT_EQ(Shown(), 0);
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }, 4), 0);
    EXPECT_LT(glm::length(camera->transform().position() - game->cameraPosition->position()), 0.05f)
        << "the camera stays at the close-up for the stage";

    const int pieces = drop->holder->childCount();
    for (int i = 1; i <= pieces; ++i) {
        Tap({500, 800});
        engine.RunFrames(MiniGame::kSliderFrames + 1);
        EXPECT_EQ(drop->counter, i);
        EXPECT_EQ(Shown(), i);
        EXPECT_TRUE(drop->holder->child(i - 1)->gameObject().activeSelf());
        EXPECT_NEAR(drop->progressBar->fillAmount, static_cast<float>(i) / pieces, 1e-5f);
        EXPECT_EQ(drop->done, i == pieces);
    }
    const ParticleEffect& win = *drop->successFX;
    EXPECT_FALSE(win.isPlaying());
    Tap({500, 800});
    EXPECT_EQ(drop->counter, pieces) << "taps after the last piece do nothing";

    const double toWin = RunUntil([&] { return win.isPlaying(); }, 3);
    EXPECT_NEAR(toWin, 1.2 - (MiniGame::kSliderFrames + 4) * kFrame, 3 * kFrame);
    EXPECT_EQ(Blanks(), 0);
    ASSERT_GT(RunUntil([&] { return Blanks() == 1; }, 2), 0);
    EXPECT_EQ(SavedBlanks(), 1);
    EXPECT_EQ(drop->counter, 0);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(Block().activeSelf());
    EXPECT_FALSE(drop->cheese->activeSelf());
    EXPECT_FALSE(drop->holder->gameObject().activeSelf());

    EXPECT_TRUE(drop->camIsMoving);
    ASSERT_GT(RunUntil([&] { return !drop->camIsMoving; }, 2), 0);
    EXPECT_LT(glm::length(camera->transform().position() - camFrom), 0.01f)
        << "back to the pose of before the cutting game";
    ASSERT_GT(RunUntil([&] { return !drop->gameInProgress; }, 6), 0);
    EXPECT_FLOAT_EQ(cam.nearClipPlane, ownNearClip) << "the camera's own near clip comes back";
    EXPECT_TRUE(follow->enabled());
    EXPECT_TRUE(movement->enabled());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
    EXPECT_EQ(Blanks(), 1);
}

// The table is bought while the cafe runs: its stage wakes while the table pops up from a
// flat scale, and its pieces still go back to their places on the dough, not onto the
// table's foot.
class ToppingStageOfANewTable : public ToppingStage {
  protected:
    ToppingStageOfANewTable() : ToppingStage(false) {}
};

TEST_F(ToppingStageOfANewTable, StartsWithItsPiecesInPlaceAndTheBlockSlidingIn) {
    ASSERT_FALSE(game->gameObject().activeInHierarchy());
    table->UpgradeBuilding();
    engine.RunSeconds(1);
    ASSERT_TRUE(drop->started());
    ASSERT_EQ(table->gameObject().Find("Main")->transform().localScale(), vec::one);
    std::vector<Vector3> places;
    for (Transform* piece : drop->holder->children())
        places.push_back(drop->holder->TransformPoint(piece->localPosition()));
    const Vector3 rest = Block().transform().position();
    for (int round = 0; round < 2; ++round) {
        drop->holder->child(0)->set_position({9, 9, 9});
        drop->StartMiniGame();
        ASSERT_TRUE(drop->gameInProgress);
        for (int i = 0; i < drop->holder->childCount(); ++i) {
            const Vector3 at = drop->holder->child(i)->position();
            EXPECT_LT(glm::length(at - places[static_cast<std::size_t>(i)]), 1e-4f) << i;
            EXPECT_LT(glm::length(drop->positions[static_cast<std::size_t>(i)] - at), 1e-4f) << i;
            EXPECT_GT(at.y, 0.9f) << "on the table top";
        }
        EXPECT_TRUE(drop->cheese->activeInHierarchy()) << "round " << round;
        const Vector3 off = Block().transform().position() - rest;
        EXPECT_NEAR(glm::dot(off, Block().transform().forward()), IngredientDrop::kSlideDistance,
                    1e-3f);
        engine.RunSeconds(IngredientDrop::kSlideDuration + 0.05);
        EXPECT_LT(glm::length(Block().transform().position() - rest), 1e-3f);

        drop->StartMiniGame();  // a start while it runs changes nothing
        EXPECT_LT(glm::length(Block().transform().position() - rest), 1e-3f);
        drop->EndMiniGame();
        ASSERT_GT(RunUntil([&] { return !drop->gameInProgress; }, 6), 0);
    }
    EXPECT_EQ(Blanks(), 2);
}

// The cutting game's end gives the controls back, but the stage plays on at the same board:
// the player stays parked beside it, and a drag (a tap that slips) does not walk it away from
// the close-up, until the stage itself ends.
TEST_F(ToppingStage, PlayerStaysParkedUntilTheStageEnds) {
    CutEverything();
    engine.RunSeconds(1.05);
    ASSERT_TRUE(drop->gameInProgress);
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }, 4), 0);
    EXPECT_FALSE(movement->enabled());
    const Vector3 parked = player->transform().position();
    Press({500, 800});
    for (int i = 0; i < 30; ++i) DragBy({10, 0});
    Release();
    engine.RunSeconds(1);
    EXPECT_LT(glm::length(player->transform().position() - parked), 0.05f);

    for (int i = 0; i < drop->holder->childCount(); ++i) Tap({500, 800});
    ASSERT_GT(RunUntil([&] { return movement->enabled(); }, 8), 0);
    EXPECT_TRUE(follow->enabled()) << "the controls come back with the follow camera";
}

TEST_F(ToppingStage, CuttingGameIsRefusedUntilItsStageIsOver) {
    CutEverything();
    engine.RunSeconds(1.05);
    ASSERT_TRUE(drop->gameInProgress);
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }, 4), 0);
    EXPECT_FALSE(game->Try_StartMiniGame(*player)) << "the topping stage runs";
    EXPECT_FALSE(game->gameInProgress);
    EXPECT_TRUE(game->slicerObjectsUsed.empty());

    for (int i = 0; i < drop->holder->childCount(); ++i) Tap({500, 800});
    ASSERT_GT(RunUntil([&] { return !drop->gameInProgress; }, 8), 0);
    EXPECT_TRUE(game->Try_StartMiniGame(*player));
    EXPECT_TRUE(game->gameInProgress);
    EXPECT_EQ(game->slicerObjectsUsed.size(), 3u);
}

// Whatever the scene says, the last stage to run flies the camera back and gives the main UI,
// the follow camera and the controls back: nothing else would.
struct LastStageCase {
    const char* name;
    bool withTopping;
};

void PrintTo(const LastStageCase& c, std::ostream* os) { *os << c.name; }

class LastStages : public ToppingStage, public ::testing::WithParamInterface<LastStageCase> {};

TEST_P(LastStages, BringTheCameraBackEvenWhenToldNotTo) {
    const LastStageCase& c = GetParam();
    if (c.withTopping) {
        drop->cameraFlowOut = false;
        CutEverything();
        engine.RunSeconds(1.05);
        ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }, 4), 0);
        for (int i = 0; i < drop->holder->childCount(); ++i) Tap({500, 800});
    } else {
        UseIngredients(1);
        game->cameraFlowOut = false;
        ASSERT_TRUE(game->Try_StartMiniGame(*player));
        engine.RunSeconds(1.1);
        for (int i = 0; i < game->neededCutsCount; ++i) ASSERT_TRUE(Cut(0));
    }
    const Vector3 camFrom = game->savedCamera->transform().position();
    MiniGame& last = c.withTopping ? static_cast<MiniGame&>(*drop) : *game;
    ASSERT_GT(RunUntil([&] { return Blanks() == 1; }, 6), 0);
    EXPECT_TRUE(last.cameraFlowOut);
    ASSERT_TRUE(last.camIsMoving) << "the blank and the flight back come together";
    ASSERT_GT(RunUntil([&] { return !last.camIsMoving; }, 3), 0);
    EXPECT_LT(glm::length(camera->transform().position() - camFrom), 0.05f);
    EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
    ASSERT_GT(RunUntil([&] { return !last.gameInProgress; }, 8), 0);
    EXPECT_TRUE(follow->enabled());
    EXPECT_TRUE(movement->enabled());
}

INSTANTIATE_TEST_SUITE_P(Stages, LastStages,
                         ::testing::Values(LastStageCase{"CuttingGameWithoutTopping", false},
                                           LastStageCase{"ToppingStage", true}),
                         [](const ::testing::TestParamInfo<LastStageCase>& info) {
                             return info.param.name;
                         });

// ---- the stand-alone reveal -------------------------------------------------------------------

struct RevealCase {
    int objects;
    double cheeseAt;  // seconds after the start
};

class ToppingReveals : public CuttingScene, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ToppingReveals, ShowObjectsHalfASecondApartThenTheCheese) {
    const RevealCase& c = GetParam();
    GameObject& display = scene().Create("Display");
    display.SetActive(false);
    auto& reveal = display.AddComponent<ToppingReveal>();
    std::vector<GameObject*> objects;
    for (int i = 0; i < c.objects; ++i) {
        objects.push_back(&scene().Create("Topping", &display.transform()));
        reveal.objects.emplace_back(objects.back());
    }
    GameObject& cheese = scene().Create("Cheese", &display.transform());
    reveal.cheese = &cheese;
    display.SetActive(true);
    engine.Frame();
    const double from = Time::time();
    const auto shown = [&] {
        int n = 0;
        for (GameObject* o : objects)
            if (o->activeSelf()) ++n;
        return n;
    };
    EXPECT_EQ(shown(), c.objects > 0 ? 1 : 0) << "the first at once";
    EXPECT_FALSE(cheese.activeSelf());
    for (int i = 2; i <= c.objects; ++i) {
        RunUntil([&] { return shown() == i; }, 2);
        EXPECT_NEAR(Time::time() - from, ToppingReveal::kStep * (i - 1), 2 * kFrame) << i;
    }
    RunUntil([&] { return cheese.activeSelf(); }, 5);
    EXPECT_NEAR(Time::time() - from, c.cheeseAt, 2 * kFrame);
    EXPECT_EQ(shown(), c.objects);
}

INSTANTIATE_TEST_SUITE_P(Objects, ToppingReveals,
                         ::testing::Values(RevealCase{3, 0.5 * 3 + 2}, RevealCase{0, 2},
                                           RevealCase{1, 0.5 + 2}));

}  // namespace
