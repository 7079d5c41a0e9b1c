// The oven's slicing game: which swipes slice (quick and long enough, in any direction), a
// slice along the swipe through the pizza's centre, three slices ending the game with
// `pizzaCutAction` and the bar at thirds, swipes beyond the third dropped, and the mesh
// slicer's pieces of the pizza adding up to the whole pizza.
#include "game/minigames/pizza_cut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/fx/sliceable.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvasgroup.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/core/tweens.hpp"

using namespace engine;
using namespace cafe;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The slicing game from its template beside a small cafe: the player, the main camera, a main
// canvas, the motion effects; the game's offer is lit and the player has asked to play.
class PizzaSlicing : public ::testing::Test {
  protected:
    PizzaSlicing() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(kFrame);
        Joystick::SetHeld({0, 0});
        engine.NewScene();
        Scene& s = engine.scene();
        NavFloor& floor = s.Create("Floor").AddComponent<NavFloor>();
        floor.center = {0, -0.05f, 0};
        floor.size = {30, 0.1f, 30};
        s.Create("Tweens").AddComponent<Tweens>();
        player = &Instantiate(files.Template(s, "Player"), Vector3{0, 0, -4}, Identity());
        Instantiate(files.Template(s, "MainCamera"));
        GameObject& ui = s.Create("MainCanvas");
        ui.AddComponent<Canvas>();
        ui.AddComponent<CanvasGroup>();
        game = Instantiate(files.Template(s, "PizzaCut"), Vector3{2, 0, 3}, Identity())
                   .GetComponent<PizzaCut>();
        listening = PizzaCut::pizzaCutAction.Subscribe([this] { raisedAt.push_back(Now()); });
        engine.Frame();
        game->interactionZone->SetActive(true);
        EXPECT_TRUE(game->Try_StartMiniGame(*player));
        Run(1.2);  // the camera's flight
    }
    ~PizzaSlicing() override {
        PizzaCut::pizzaCutAction.Unsubscribe(listening);
        Prefs::Use(nullptr);
    }

    double Now() const { return Time::time(); }
    void Run(double seconds) { engine.RunSeconds(seconds); }
    bool RunUntil(const std::function<bool()>& done, double limit) {
        const double until = Now() + limit;
        while (Now() < until) {
            if (done()) return true;
            engine.Frame();
        }
        return done();
    }

    // A finger going down in the middle of the screen, moving `by` evenly over `seconds`,
    // and lifting.
    void Swipe(Vector2 by, double seconds) {
        const Vector2 from{500, 900};
        Input::BeginTouch(from);
        engine.Frame();
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
        for (int i = 1; i <= frames; ++i) {
            Input::MoveTouch(from + by * (static_cast<float>(i) / static_cast<float>(frames)));
            engine.Frame();
        }
        Input::EndTouch();
        engine.Frame();
        engine.Frame();
    }

    // The pizza in play and its pieces: the holder's children after the template.
    std::vector<GameObject*> Pieces() const {
        std::vector<GameObject*> out;
        const auto& children = game->pizzaCenter->children();
        for (std::size_t i = 1; i < children.size(); ++i)
            if (children[i]->gameObject().activeSelf() &&
                !children[i]->gameObject().destroyPending())
                out.push_back(&children[i]->gameObject());
        return out;
    }
    void FreshPizza() {
        for (GameObject* piece : Pieces()) Destroy(*piece);
        GameObject& pizza = Instantiate(*game->originalPizza, game->pizzaCenter.get());
        pizza.SetActive(true);
        game->usingPizza = &pizza;
        engine.Frame();
    }
    // The volume of the pizza's base (the renderer on the pizza object itself) in a piece.
    static float BaseVolume(const GameObject& piece) {
        const MeshRenderer* base = piece.GetComponent<MeshRenderer>();
        return base && base->enabled() ? base->hull().Volume() : 0.0f;
    }

    Engine engine;
    SceneFiles files;
    MemoryStore store;
    GameObject* player = nullptr;
    PizzaCut* game = nullptr;
    Notification::Id listening = 0;
    std::vector<double> raisedAt;
};

struct SwipeCase {
    const char* name;
    Vector2 by;      // pixels: screen right, screen up
    double seconds;  // finger down to finger up
    bool slices;
};

TEST_F(PizzaSlicing, OnlyQuickSwipesLongerThanTheThresholdSliceInAnyDirection) {
    // The threshold is the length of (40, 40): 56.6 pixels.
    const SwipeCase cases[] = {
        {"too short", {50, 0}, 0.3, false}, {"just long enough", {60, 0}, 0.3, true},
        {"too slow", {300, 0}, 1.2, false}, {"just within the time", {300, 0}, 0.95, true},
        {"diagonal", {45, 45}, 0.3, true},  {"diagonal at the threshold", {40, 40}, 0.3, false},
        {"right", {200, 0}, 0.2, true},     {"left", {-200, 0}, 0.2, true},
        {"up", {0, 200}, 0.2, true},        {"down", {0, -200}, 0.2, true},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(game->inProcess);
        const int before = game->swipeCount;
        Swipe(c.by, c.seconds);
        EXPECT_EQ(game->inProcess, c.slices);
        ASSERT_TRUE(RunUntil([&] { return !game->inProcess; }, 3));
        EXPECT_EQ(game->swipeCount, before + (c.slices ? 1 : 0));
        // A fresh pizza for the next case, and the game kept off its third slice.
        FreshPizza();
        game->swipeCount = 0;
    }
}

TEST_F(PizzaSlicing, EachSliceRunsAlongTheSwipeThroughTheCentre) {
    // The pizza holder is unrotated: screen right is world x, screen up world z.
    const struct {
        Vector2 by;
        Vector3 along;
    } swipes[] = {{{200, 0}, {1, 0, 0}}, {{0, -200}, {0, 0, 1}}};
    std::size_t pieces = 1;
    for (const auto& s : swipes) {
        Swipe(s.by, 0.2);
        ASSERT_TRUE(RunUntil([&] { return !game->inProcess; }, 3));
        EXPECT_GT(std::abs(glm::dot(game->slicer->forward(), s.along)), 0.999f);
        pieces *= 2;
        EXPECT_EQ(Pieces().size(), pieces) << "every piece is cut in two";
        float total = 0;
        for (GameObject* p : Pieces()) total += BaseVolume(*p);
        for (GameObject* p : Pieces())
            EXPECT_NEAR(BaseVolume(*p), total / static_cast<float>(pieces), total * 0.02f)
                << "through the centre, the pieces are alike";
    }
}

TEST_F(PizzaSlicing, ThreeSlicesEndTheGameWithTheNotificationAndSixPiecesMakeTheWholePizza) {
    const float whole = BaseVolume(*game->usingPizza);
    ASSERT_GT(whole, 0.0f);
    std::vector<float> bar;
    const Vector2 swipes[] = {{200, 0}, {120, 200}, {-120, 200}};
    double third = 0;
    for (const Vector2& by : swipes) {
        Swipe(by, 0.2);
        ASSERT_TRUE(RunUntil([&] { return !game->inProcess || game->swipeCount == 3; }, 3));
        third = Now();
        Run(0.25);  // the bar's ten frames
        bar.push_back(game->progressBar->fillAmount);
    }
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_NEAR(bar[0], 1.0f / 3, 1e-4f);
    EXPECT_NEAR(bar[1], 2.0f / 3, 1e-4f);
    EXPECT_NEAR(bar[2], 1.0f, 1e-4f);

    const std::vector<GameObject*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 6u);
    float sum = 0;
    for (GameObject* p : pieces) sum += BaseVolume(*p);
    EXPECT_NEAR(sum, whole, whole * 1e-3f) << "the slices add up to the pizza";
    for (GameObject* p : pieces)
        EXPECT_NEAR(BaseVolume(*p), whole / 6, whole * 0.03f) << "six even slices";

    EXPECT_TRUE(raisedAt.empty()) << "not before the slices have spread";
    ASSERT_TRUE(RunUntil([&] { return !raisedAt.empty(); }, 3));
    EXPECT_NEAR(raisedAt[0] - third, PizzaCut::kDemoWait, 0.1);
    EXPECT_TRUE(Pieces().empty()) << "the board is cleared";
    ASSERT_TRUE(RunUntil([&] { return !game->gameInProgress; }, 6));
    EXPECT_EQ(raisedAt.size(), 1u);
    EXPECT_FALSE(game->knife->gameObject().activeSelf());
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->enabled());
}

TEST_F(PizzaSlicing, FourQuickSwipesMakeThreeSlicesAndTheFourthIsDropped) {
    for (const Vector2& by :
         {Vector2{200, 0}, Vector2{0, 200}, Vector2{150, 150}, Vector2{-150, 150}})
        Swipe(by, 0.15);
    ASSERT_TRUE(RunUntil([&] { return !game->gameInProgress; }, 15));
    EXPECT_EQ(game->swipeCount, 3);
    EXPECT_EQ(raisedAt.size(), 1u);
    Run(2);
    EXPECT_EQ(game->swipeCount, 3) << "the queued fourth ended with the game";
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(PizzaSlicing, StartingWhileAGameRunsIsRefused) {
    EXPECT_FALSE(game->Try_StartMiniGame(*player));
    EXPECT_TRUE(game->gameInProgress);
}

}  // namespace
