// The prep table's cutting game: counted cuts fill the bar and the game ends only once every
// ingredient is cut enough (never by cutting one of them more), a blade pass cuts an
// ingredient once and unidentified cuts come at most once per delay, the knife follows the
// finger's drag and stays on the board, a tap lowers and raises it in place, a start is
// refused while a game runs or when the game cannot be played, and a whole game played by
// swiping at the table's input puts a blank on the table.
#include "game/minigames/ingredient_cut.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cutting_scene.hpp"
#include "engine/fx/blade.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/ui/camera.hpp"

using namespace engine;
using namespace cafe;
using namespace cafe::cuttest;

namespace {

class IngredientCutGame : public CuttingScene {
  protected:
    Vector3 KnifeLocal() const { return game->knife->localPosition(); }
    float RaisedY() const { return game->startKnifePos.y; }
    float LoweredY() const { return game->startKnifePos.y - game->upOffsetY; }
    // Where a drag of `by` pixels moves the knife in the world, by the board's own axes.
    Vector3 DragOnBoard(Vector2 by) const {
        const Transform& board = *game->workingArea;
        return (board.forward() * by.x + board.right() * (-by.y)) /
               static_cast<float>(game->divider);
    }
    // The knife's place in the board's frame (the board's scale is its size, not its unit).
    Vector3 OnBoard(Vector3 world) const {
        const Transform& board = *game->workingArea;
        return glm::inverse(board.rotation()) * (world - board.position());
    }
    // Presses the finger down away from the board's middle and waits for the knife to be down.
    void PressAndLower() {
        Press({547, 900});
        engine.RunSeconds(0.2);
    }
};

// ---- counting ---------------------------------------------------------------------------------

struct CountCase {
    const char* name;
    int ingredients;
    std::string cuts;                                  // the ingredient of each cut in turn
    std::vector<std::pair<int, float>> progressAfter;  // (cuts made, progress)
    int endsAt;                                        // the cut that starts the ending
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountedCuts : public IngredientCutGame, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountedCuts, FillTheBarAndEndOnlyOnceEveryIngredientIsCutEnough) {
    const CountCase& c = GetParam();
    UseIngredients(c.ingredients);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    ASSERT_EQ(game->slicerObjectsUsed.size(), static_cast<std::size_t>(c.ingredients));
    engine.RunSeconds(0.1);
    for (std::size_t i = 0; i < c.cuts.size(); ++i) {
        const int made = static_cast<int>(i) + 1;
        ASSERT_TRUE(Cut(c.cuts[i] - '0')) << "cut " << made;
        EXPECT_EQ(game->done, made >= c.endsAt) << "after cut " << made;
        for (auto [after, progress] : c.progressAfter) {
            if (after != made) continue;
            EXPECT_NEAR(game->Progress(), progress, 1e-5f) << "after cut " << made;
            engine.RunFrames(MiniGame::kSliderFrames + 1);
            EXPECT_NEAR(game->progressBar->fillAmount, progress, 1e-5f) << "bar after cut " << made;
        }
        if (made >= c.endsAt) break;
        engine.RunFrames(2);
    }
    for (int count : game->cuts) EXPECT_EQ(count, game->neededCutsCount);
}

INSTANTIATE_TEST_SUITE_P(
    Ingredients, CountedCuts,
    ::testing::Values(
        CountCase{
            "OneIngredientEndsAtItsFifthCut", 1, "00000", {{1, 0.2f}, {4, 0.8f}, {5, 1.0f}}, 5},
        CountCase{"ThreeIngredientsEndAtTheFifteenthCut",
                  3,
                  "000001111122222",
                  {{5, 1 / 3.0f}, {14, 14 / 15.0f}, {15, 1.0f}},
                  15},
        CountCase{"ThreeIngredientsInTurnEndAtTheFifteenthCut",
                  3,
                  "012012012012012",
                  {{3, 0.2f}, {14, 14 / 15.0f}},
                  15},
        CountCase{"CutsBeyondTheNeededCountAddNothing",
                  3,
                  "000000001111122222",
                  {{5, 1 / 3.0f}, {8, 1 / 3.0f}, {17, 14 / 15.0f}},
                  18},
        CountCase{
            "TenCutsOnOneOfTwoOnlyReachHalf", 2, "000000000011111", {{10, 0.5f}, {14, 0.9f}}, 15}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(IngredientCutGame, EndClearsTheBoardThenPutsOneBlankOnTheTable) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    const Vector3 camFrom = camera->transform().position();
    engine.RunSeconds(1.2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Cut(0));
    engine.Frame();  // the cut pieces' originals go at the end of the frame
    Transform& container = *game->ingContainers[0];
    const int pieces = container.childCount() - 1;
    ASSERT_GT(pieces, 4);
    const ParticleEffect& juice = *game->recoloredParticles[1];
    EXPECT_TRUE(juice.isPlaying());
    EXPECT_EQ(juice.startColor, game->slicerObjects[0]->partColor) << "the cut's colour";

    engine.RunSeconds(0.93);
    EXPECT_EQ(container.childCount(), pieces + 1) << "the board is cleared a second after";
    engine.RunSeconds(0.1);
    EXPECT_EQ(container.childCount(), 1) << "only the template stays";
    EXPECT_EQ(Blanks(), 0);
    EXPECT_TRUE(game->knife->gameObject().activeSelf());

    engine.RunSeconds(1);
    EXPECT_EQ(Blanks(), 1);
    EXPECT_EQ(SavedBlanks(), 1);
    EXPECT_FALSE(game->knife->gameObject().activeSelf());
    EXPECT_FALSE(game->workingArea->gameObject().activeSelf());
    EXPECT_FALSE(game->ingredientCenter->gameObject().activeSelf());
    EXPECT_TRUE(game->slicerObjectsUsed.empty());
    EXPECT_TRUE(game->gameInProgress) << "until the frame's end sequence is over";
    EXPECT_TRUE(game->camIsMoving);
    ASSERT_GT(RunUntil([&] { return !game->camIsMoving; }), 0);
    EXPECT_LT(glm::length(camera->transform().position() - camFrom), 0.01f)
        << "back where it was when the game started";

    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }), 0);
    EXPECT_EQ(Blanks(), 1) << "one game, one blank";
    int flying = 0;
    for (Slicer* s : scene().FindObjectsOfType<Slicer>(true))
        if (!s->transform().parent()) ++flying;
    EXPECT_EQ(flying, 0) << "the pieces that flew off are gone";
}

// ---- the blade and the slicer -----------------------------------------------------------------

TEST_F(IngredientCutGame, OneBladePassCutsAnIngredientOnce) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.1);
    const Blade& blade = *game->knifeChild->gameObject().GetComponent<Blade>();
    const float doughZ = OnBoard(game->slicerObjectsUsed[0]->transform().position()).z;
    PressAndLower();
    ASSERT_NEAR(KnifeLocal().y, LoweredY(), 1e-4f);
    ASSERT_EQ(game->cuts[0], 0);

    // Into the dough: one cut. Back and forth inside it, the same pass: no more.
    const float toDough = doughZ - OnBoard(game->knife->position()).z;
    DragSmoothly({toDough * game->divider, 0}, 10);
    EXPECT_EQ(game->cuts[0], 1);
    const int pass = blade.passId();
    EXPECT_NE(pass, 0);
    for (int i = 0; i < 4; ++i) {
        DragSmoothly({20, 0}, 5);
        DragSmoothly({-40, 0}, 5);
        DragSmoothly({20, 0}, 5);
    }
    EXPECT_EQ(blade.passId(), pass);
    EXPECT_EQ(game->cuts[0], 1) << "the pass cut it once";

    // Out to the far side of the board and back in: a new pass cuts again.
    DragSmoothly({1000, 0}, 10);
    EXPECT_EQ(blade.passId(), 0);
    // (The look-at target may have wandered by now, turning the cut: the sweep goes right
    // through the dough whatever its angle.)
    DragSmoothly({-1000, 0}, 10);
    EXPECT_GE(game->cuts[0], 2);
    Release();
}

// A box cut in two leaves two boxes face to face, which look like the whole block: the
// cheese on the board seemed never to be cut. Every ingredient's pieces part along the cut.
TEST_F(IngredientCutGame, EveryCutLeavesItsTwoPiecesApartSoItShows) {
    ASSERT_EQ(game->slicerObjects.size(), 3u) << "dough, tomato and cheese on the board";
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.1);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(game->slicerObjects[static_cast<std::size_t>(k)]->gameObject().name);
        for (const Vector3 across : {Vector3{1, 0, 0}, Vector3{0, 0, 1}}) {
            Slicer* piece = LivePiece(k);
            ASSERT_NE(piece, nullptr);
            const Bounds whole = *piece->bounds();
            GameObject* positive = nullptr;
            GameObject* negative = nullptr;
            ASSERT_TRUE(piece->Slice(Plane(across, whole.center), Sliceable::NewSliceId(),
                                     [&](GameObject& a, GameObject& b) {
                                         positive = &a;
                                         negative = &b;
                                     }));
            ASSERT_TRUE(positive && negative);
            const Bounds a = *positive->GetComponent<Slicer>()->bounds();
            const Bounds b = *negative->GetComponent<Slicer>()->bounds();
            const float gap = glm::dot(across, a.min()) - glm::dot(across, b.max());
            EXPECT_NEAR(gap, 2 * Slicer::kCutGap, 1e-4f) << "a gap the player sees";
            EXPECT_NEAR(glm::dot(across, (a.center + b.center) * 0.5f),
                        glm::dot(across, whole.center), 0.02f)
                << "the pieces stay where the ingredient lay";
            engine.Frame();
        }
    }
    EXPECT_EQ(game->cuts, (std::vector<int>{2, 2, 2})) << "each cut still counts";
}

TEST_F(IngredientCutGame, UnidentifiedCutsComeAtMostOncePerDelayEvenOnTheirPieces) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(0.1);
    const float delay = game->slicerObjects[0]->delayBetweenSlices;
    ASSERT_TRUE(Cut(0, 0));
    EXPECT_EQ(game->cuts[0], 1);
    EXPECT_FALSE(Cut(0, 0)) << "a piece of a cut just made";
    engine.RunSeconds(delay * 0.6);
    EXPECT_FALSE(Cut(0, 0));
    EXPECT_EQ(game->cuts[0], 1);
    EXPECT_TRUE(Cut(0)) << "a blade pass is not held back by the delay";
    EXPECT_EQ(game->cuts[0], 2);
    engine.RunSeconds(delay * 0.5);
    EXPECT_TRUE(Cut(0, 0)) << "the delay has passed since the last unidentified cut";
    EXPECT_EQ(game->cuts[0], 3);
}

TEST_F(IngredientCutGame, PiecesOfAPassAreNotCutAgainByIt) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    const int pass = Sliceable::NewSliceId();
    ASSERT_TRUE(Cut(0, pass));
    EXPECT_FALSE(Cut(0, pass));
    EXPECT_EQ(game->cuts[0], 1);
    EXPECT_EQ(LivePiece(0)->_sliceId, pass) << "the pieces carry the pass that made them";
    EXPECT_EQ(LivePiece(0)->id, 0);
}

TEST_F(IngredientCutGame, CutThatMissesTheIngredientCountsNothingAndHoldsNothingBack) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    Slicer& dough = *LivePiece(0);
    const Vector3 beside = dough.bounds()->center + Vector3{0, 0, 5};
    EXPECT_FALSE(dough.Slice(Plane({0, 0, 1}, beside), 0));
    EXPECT_EQ(game->cuts[0], 0);
    EXPECT_FALSE(game->recoloredParticles[1]->isPlaying());
    EXPECT_TRUE(Cut(0, 0)) << "the missed cut did not start the delay";
    EXPECT_EQ(game->cuts[0], 1);
}

TEST_F(IngredientCutGame, SlicerThatIsNoIngredientOfTheGameCountsNothing) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    // A stray dough put on the board beside the ingredients, reporting to this game.
    GameObject& stray = Instantiate(game->slicerObjects[0]->gameObject(), &*game->ingredientCenter);
    stray.SetActive(true);
    Slicer& s = *stray.GetComponent<Slicer>();
    s.miniGame = game.get();
    ASSERT_TRUE(s.Slice(Plane({1, 0, 0}, s.bounds()->center), Sliceable::NewSliceId()));
    EXPECT_EQ(game->cuts[0], 0);
    EXPECT_FLOAT_EQ(game->Progress(), 0);
}

// ---- the knife under the finger ---------------------------------------------------------------

TEST_F(IngredientCutGame, KnifeFollowsTheDragAndNeverLeavesTheBoard) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.1);
    PressAndLower();
    const Vector3 before = game->knife->position();

    DragBy({100, 0});
    EXPECT_LT(glm::length(game->knife->position() - (before + DragOnBoard({100, 0}))), 1e-4f);
    DragBy({0, 60});
    EXPECT_LT(glm::length(game->knife->position() - (before + DragOnBoard({100, 60}))), 1e-4f);
    EXPECT_NEAR(KnifeLocal().y, LoweredY(), 1e-4f) << "a drag keeps the knife's height";

    // Far past the corner: the knife stops at the board's edge, then at the opposite one.
    const Vector3 area = game->areaSize;
    DragBy({3000, -3000});
    Vector3 at = OnBoard(game->knife->position());
    EXPECT_NEAR(at.x, area.x, 1e-4f);
    EXPECT_NEAR(at.z, area.z, 1e-4f);
    DragBy({-6000, 6000});
    at = OnBoard(game->knife->position());
    EXPECT_NEAR(at.x, -area.x, 1e-4f);
    EXPECT_NEAR(at.z, -area.z, 1e-4f);
    // The edge lies on the board as it is seen.
    const Vector3 boardSize = game->workingArea->localScale();
    EXPECT_LT(std::abs(at.x), boardSize.x / 2);
    EXPECT_LT(std::abs(at.z), boardSize.z / 2);
    Release();
}

TEST_F(IngredientCutGame, KnifeStaysWhenTheJoystickHasNoDirection) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.1);
    PressAndLower();
    DragBy({80, 0});
    const Vector3 moved = game->knife->position();
    game->joystick->set_enabled(false);  // a disabled joystick reports no direction
    DragBy({80, 0});
    DragBy({80, 0});
    EXPECT_LT(glm::length(game->knife->position() - moved), 1e-5f);
    game->joystick->set_enabled(true);
    Release();
}

TEST_F(IngredientCutGame, TapWithoutMovementLowersAndRaisesTheKnifeInPlace) {
    UseIngredients(1);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    engine.RunSeconds(1.1);
    const Vector3 start = KnifeLocal();
    ASSERT_NEAR(start.y, RaisedY(), 1e-5f);
    Transform& blade = *game->knifeChild;
    const float bladeRoll = blade.localEulerAngles().z;

    Press({300, 700});
    EXPECT_TRUE(game->inProcess);
    engine.RunSeconds(0.6);
    EXPECT_NEAR(KnifeLocal().y, LoweredY(), 1e-5f);
    EXPECT_NEAR(KnifeLocal().x, start.x, 1e-5f);
    EXPECT_NEAR(KnifeLocal().z, start.z, 1e-5f);
    EXPECT_GT(blade.localEulerAngles().z, bladeRoll + 0.05f) << "the blade rocks while down";

    Release();
    EXPECT_FALSE(game->inProcess);
    engine.RunSeconds(0.2);
    EXPECT_NEAR(KnifeLocal().y, RaisedY(), 1e-5f);
    EXPECT_NEAR(KnifeLocal().x, start.x, 1e-5f);
    EXPECT_NEAR(KnifeLocal().z, start.z, 1e-5f);
    EXPECT_EQ(game->cuts[0], 0);
}

// ---- starting -------------------------------------------------------------------------------

TEST_F(IngredientCutGame, StartIsRefusedWhileTheGameRuns) {
    UseIngredients(3);
    ASSERT_TRUE(game->Try_StartMiniGame(*player));
    ASSERT_TRUE(Cut(1));
    const auto copies = scene().FindObjectsOfType<Slicer>().size();
    EXPECT_FALSE(game->Try_StartMiniGame(*player));
    EXPECT_EQ(scene().FindObjectsOfType<Slicer>().size(), copies);
    EXPECT_EQ(game->cuts[1], 1) << "the running game keeps its count";
    EXPECT_EQ(game->slicerObjectsUsed.size(), 3u);
}

TEST_F(IngredientCutGame, HiddenZoneStillAnswersYesButStartsNothing) {
    UseIngredients(1);
    GameObject& zone = scene().Create("Zone", &game->transform());
    zone.SetActive(false);
    game->interactionZone = &zone;
    EXPECT_TRUE(game->Try_StartMiniGame(*player));
    EXPECT_FALSE(game->gameInProgress);
    EXPECT_TRUE(game->slicerObjectsUsed.empty());
    EXPECT_FALSE(game->knife->gameObject().activeSelf());
}

// A board with nothing to cut, or no knife to cut with, is a game no one could finish: it is
// not started, so the player is never kept in the close-up, and the reason is said once.
struct UnplayableCase {
    const char* name;
    std::function<void(IngredientCut&)> spoil;
    const char* said;
};

void PrintTo(const UnplayableCase& c, std::ostream* os) { *os << c.name; }

class UnplayableGames : public IngredientCutGame,
                        public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableGames, AreNotStartedAndKeepThePlayerFree) {
    const UnplayableCase& c = GetParam();
    c.spoil(*game);
    engine.Frame();
    Log::ClearRecent();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(game->Try_StartMiniGame(*player)) << attempt;
        engine.RunSeconds(0.5);
        EXPECT_FALSE(game->gameInProgress);
        EXPECT_TRUE(game->slicerObjectsUsed.empty());
        EXPECT_TRUE(movement->enabled());
        EXPECT_TRUE(follow->enabled());
        EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
        EXPECT_FALSE(game->miniGameCanvas->activeSelf());
    }
    int said = 0;
    for (const std::string& line : Log::Recent())
        if (line.find(game->name()) != std::string::npos && line.find(c.said) != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1) << "the reason, once";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, UnplayableGames,
    ::testing::Values(
        UnplayableCase{"NoIngredients", [](IngredientCut& g) { g.slicerObjects.clear(); },
                       "no ingredient"},
        UnplayableCase{"OnlyMissingIngredients",
                       [](IngredientCut& g) {
                           g.slicerObjects = {Ref<Slicer>(), Ref<Slicer>()};
                       },
                       "no ingredient"},
        UnplayableCase{"NoKnife", [](IngredientCut& g) { g.knife = nullptr; }, "no knife"},
        UnplayableCase{"KnifeWithoutBlade",
                       [](IngredientCut& g) {
                           Destroy(*g.knife->gameObject().GetComponentInChildren<Blade>(true));
                       },
                       "no knife"}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) { return info.param.name; });

// The close-up shows the board; the player parked for the game stands out of the picture
// rather than as a body cut open by the near clip plane in a corner of it.
TEST_F(IngredientCutGame, CloseUpShowsTheBoardAndNotThePlayerParkedForIt) {
    GameObject& inZone = *table->gameObject().Find("Main/InZone");
    movement->GoTo(inZone.transform().position());
    ASSERT_GT(RunUntil([&] { return game->gameInProgress; }, 5), 0);
    engine.RunSeconds(3);  // the camera has landed, the player has walked to its place
    ASSERT_FALSE(game->camIsMoving);
    ASSERT_LT(glm::length(player->GetComponent<NavAgent>()->velocity()), 1e-3f);
    const Camera& cam = *Camera::main();
    const auto seen = [&](Vector3 world) {
        const Vector3 v = cam.WorldToViewportPoint(world);
        return v.z > cam.nearClipPlane && v.z < cam.farClipPlane && v.x >= 0 && v.x <= 1 &&
               v.y >= 0 && v.y <= 1;
    };
    EXPECT_TRUE(seen(game->workingArea->position())) << "the board";
    int parts = 0;
    for (MeshRenderer* r : player->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->enabled()) continue;
        ++parts;
        const Bounds b = r->bounds();
        constexpr int kSteps = 4;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j)
                for (int k = 0; k <= kSteps; ++k) {
                    const Vector3 f = Vector3{i, j, k} / static_cast<float>(kSteps);
                    const Vector3 p = b.min() + f * b.size();
                    EXPECT_FALSE(seen(p)) << r->gameObject().name << " shows at " << p.x << ", "
                                          << p.y << ", " << p.z;
                    if (seen(p)) return;
                }
    }
    EXPECT_GT(parts, 0) << "the player's model is drawn";
}

TEST_F(IngredientCutGame, PlayerAtTheTableInputSwipesAWholeGameAndGetsABlank) {
    UseIngredients(1);
    GameObject& carried = Instantiate(files.Template(scene(), "Ingredient_Tomato"));
    stack->PickUpNoCopy(carried);
    ASSERT_EQ(stack->count(), 1);
    const auto stackShown = [&] {
        for (MeshRenderer* r : stack->GetComponentsInChildren<MeshRenderer>(true))
            if (!r->enabled()) return false;
        return true;
    };
    GameObject& inZone = *table->gameObject().Find("Main/InZone");
    movement->GoTo(inZone.transform().position());
    ASSERT_GT(RunUntil([&] { return game->gameInProgress; }, 5), 0) << "the table offers it";
    EXPECT_FALSE(stackShown());
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(follow->enabled());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 0);
    const Transform& target = *game->playerTarget;
    EXPECT_LT(glm::length(player->GetComponent<NavAgent>()->destination() -
                          (target.position() + target.right())),
              0.01f);
    engine.RunSeconds(1.1);

    // Back and forth across the whole board, finger down all along.
    Press({547, 900});
    engine.RunSeconds(0.2);
    int strokes = 0;
    for (; strokes < 24 && !game->done; ++strokes)
        DragSmoothly({strokes % 2 ? 500.0f : -500.0f, strokes % 3 ? 10.0f : -10.0f});
    Release();
    ASSERT_TRUE(game->done) << "five counted cuts within " << strokes << " strokes";
    EXPECT_EQ(game->cuts[0], game->neededCutsCount);

    ASSERT_GT(RunUntil([&] { return Blanks() == 1; }, 3), 0);
    EXPECT_EQ(SavedBlanks(), 1);
    ASSERT_GT(RunUntil([&] { return follow->enabled(); }, 3), 0);
    EXPECT_TRUE(movement->enabled());
    EXPECT_FLOAT_EQ(mainGroup->alpha, 1);
    EXPECT_TRUE(stackShown());
    EXPECT_EQ(stack->count(), 1) << "the game takes nothing from the stack";

    // Still at the input: once this game is over the table offers the next one.
    ASSERT_GT(RunUntil([&] { return !game->gameInProgress; }, 4), 0);
    ASSERT_GT(RunUntil([&] { return game->gameInProgress; }, 2), 0);
    EXPECT_FALSE(game->done);
    EXPECT_EQ(game->cuts[0], 0);
    ASSERT_EQ(game->slicerObjectsUsed.size(), 1u);
    EXPECT_TRUE(game->slicerObjectsUsed[0]->gameObject().activeInHierarchy());
    EXPECT_EQ(Blanks(), 1);
}

}  // namespace
