// The cafe as a player first sees it, on the screens it is played on (9:16 and 9:20 phones, a
// 3:4 tablet, a landscape window): the shelves' count panels on the screen beside the money
// counter and the level star; the working area in the camera's view with floor out to every
// edge of the screen; and the price tags facing the camera, laid out as authored (the coin
// before its number), at a size that reads, and drawn over the characters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/uirect.hpp"
#include "game/core/billboard.hpp"
#include "game/stations/building.hpp"
#include "game/stations/ingredient_count_indicator.hpp"
#include "render/scene_view.hpp"

namespace {

using namespace engine;

struct ScreenShape {
    const char* name;
    int width, height;
};

const ScreenShape kShapes[] = {
    {"9:16 phone", 1080, 1920},
    {"9:20 phone", 1080, 2400},
    {"3:4 tablet", 1440, 1920},
    {"landscape window", 1920, 1080},
};

struct ScreenBox {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    void Take(Vector2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    bool Overlaps(const ScreenBox& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

std::string Describe(const ScreenBox& b) {
    return "(" + std::to_string(int(b.lo.x)) + ", " + std::to_string(int(b.lo.y)) + ") to (" +
           std::to_string(int(b.hi.x)) + ", " + std::to_string(int(b.hi.y)) + ")";
}

class CafeOnScreen : public ::testing::Test {
  protected:
    CafeOnScreen() : files(SceneFiles::DefaultContentDir()) {
        Log::SetEcho(false);
        Prefs::Use(&store);
        Services::Reset();
        engine.SetFixedFrameTime(1.0f / 60.0f);
    }
    ~CafeOnScreen() override {
        Prefs::Use(nullptr);
        Screen::Reset();
    }

    void Load(const ScreenShape& shape) {
        Screen::SetSize(shape.width, shape.height);
        files.LoadFile(engine.NewScene("cafe"), CAFE_SOURCE_DIR "/content/scenes/cafe.json");
        engine.RunFrames(3);
    }
    Scene& scene() { return engine.scene(); }
    GameObject& Find(const std::string& id) {
        GameObject* o = scene().FindByFileId(id);
        if (!o) ADD_FAILURE() << "no object " << id;
        return o ? *o : scene().Create("missing " + id);
    }
    static Vector2 Size() { return {float(Screen::width()), float(Screen::height())}; }

    // The rectangle on screen of a screen-space element and of everything below it.
    static ScreenBox OnScreen(const GameObject& element) {
        ScreenBox box;
        for (const UIRect* r : element.GetComponentsInChildren<UIRect>())
            for (const Vector3& c : r->WorldCorners()) box.Take({c.x, c.y});
        return box;
    }
    // The rectangle on screen of the images and labels of a canvas in the world.
    static ScreenBox Projected(const GameObject& canvas) {
        ScreenBox box;
        const Camera* eye = Camera::main();
        for (const Graphic* g : canvas.GetComponentsInChildren<Graphic>())
            for (const Vector3& c : g->rect()->WorldCorners()) {
                const Vector3 s = eye->WorldToScreenPoint(c);
                box.Take({s.x, s.y});
            }
        return box;
    }
    static bool Inside(const ScreenBox& b, float margin) {
        const Vector2 size = Size();
        return b.lo.x >= margin && b.lo.y >= margin && b.hi.x <= size.x - margin &&
               b.hi.y <= size.y - margin;
    }
    static bool Inside(Vector3 world, float margin) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(world);
        ScreenBox b;
        b.Take({s.x, s.y});
        return s.z > 0 && Inside(b, margin);
    }
    // Whether the ray through a pixel comes down on a floor slab (rather than on nothing: sky).
    bool SeesFloor(Vector2 pixel) {
        const Ray ray = Camera::main()->ScreenPointToRay(pixel);
        if (ray.direction.y >= 0) return false;
        const Vector3 hit = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
        for (const MeshRenderer* r : scene().FindObjectsOfType<MeshRenderer>()) {
            const Bounds b = r->bounds();
            if (b.max().y > 0.1f || b.size().y > 0.5f) continue;  // not lying on the ground
            if (hit.x >= b.min().x && hit.x <= b.max().x && hit.z >= b.min().z &&
                hit.z <= b.max().z)
                return true;
        }
        return false;
    }
    // The price tag of a building for sale: the canvas in the world among its children.
    GameObject& PriceTag(const std::string& building) {
        for (Canvas* c : Find(building).GetComponentsInChildren<Canvas>())
            if (!c->isScreenSpace()) return c->gameObject();
        ADD_FAILURE() << building << " shows no price tag";
        return Find(building);
    }

    Engine engine;
    MemoryStore store;
    SceneFiles files;
};

TEST_F(CafeOnScreen, ShelfCountPanelsShowOnScreenBesideTheMoneyCounterAndTheStar) {
    for (const ScreenShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Load(shape);
        cafe::IngredientCountIndicator* counts = cafe::IngredientCountIndicator::Instance;
        ASSERT_NE(counts, nullptr);
        const int panels = counts->transform().childCount();
        ASSERT_GE(panels, 4);
        for (int i = 0; i < panels; ++i) counts->Activate(i, "3/14", 3);
        engine.Frame();
        const ScreenBox money = OnScreen(Find("money/panel"));
        const ScreenBox star = OnScreen(Find("star"));
        for (int i = 0; i < panels; ++i) {
            const ScreenBox panel = OnScreen(counts->transform().child(i)->gameObject());
            EXPECT_TRUE(Inside(panel, 0)) << "panel " << i << " at " << Describe(panel);
            EXPECT_FALSE(panel.Overlaps(money)) << "panel " << i << " at " << Describe(panel);
            EXPECT_FALSE(panel.Overlaps(star)) << "panel " << i << " at " << Describe(panel);
        }
    }
}

TEST_F(CafeOnScreen, TheWorkingAreaIsInViewWithFloorOutToEveryEdge) {
    for (const ScreenShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Load(shape);
        const float margin = 0.01f * std::min(Size().x, Size().y);
        // The first thing for sale, the player, and the counter where the customers come.
        const ScreenBox tag = Projected(PriceTag("storage"));
        EXPECT_TRUE(Inside(tag, margin)) << "first price tag at " << Describe(tag);
        const Vector3 player = Find("player").transform().position();
        EXPECT_TRUE(Inside(player, margin));
        EXPECT_TRUE(Inside(player + Vector3(0, 2, 0), margin));
        EXPECT_TRUE(Inside(Find("mealShelf").transform().position(), margin));
        // No sky: the corners and the middle of the top and bottom edges look down on floor.
        const Vector2 s = Size();
        for (Vector2 pixel : {Vector2(0, 0), Vector2(s.x, 0), Vector2(0, s.y), Vector2(s.x, s.y),
                              Vector2(s.x / 2, s.y), Vector2(s.x / 2, 0)})
            EXPECT_TRUE(SeesFloor(pixel)) << "pixel " << pixel.x << ", " << pixel.y;
    }
}

// The kitchen shelves are turned to face south; their tag used to turn with them, away from
// the camera: flattened, the coin on the wrong side of its number.
TEST_F(CafeOnScreen, PriceTagsFaceTheCameraReadablyOverTheCharacters) {
    store.SetInt("0", 1);  // the storage room is bought: the kitchen shelves are for sale
    const ScreenShape& phone = kShapes[0];
    Load(phone);
    const Vector3 forward = Camera::main()->transform().forward();
    int tags = 0;
    for (cafe::Billboard* b : scene().FindObjectsOfType<cafe::Billboard>()) {
        if (!b->GetComponent<Canvas>() || b->GetComponent<Canvas>()->sortingOrder <= 0) continue;
        ++tags;
        EXPECT_LT(Magnitude(b->transform().forward() - forward), 1e-3f) << b->gameObject().name;
    }
    EXPECT_GE(tags, 1);

    render::SceneView view;
    render::DrawList list;
    view.Fill(scene(), {phone.width, phone.height}, list);
    const render::TextItem* price = nullptr;
    std::vector<const render::RectItem*> coins;
    for (const render::ScreenItem& item : list.screen) {
        if (const auto* t = std::get_if<render::TextItem>(&item); t && t->text == "60") price = t;
        if (const auto* r = std::get_if<render::RectItem>(&item); r && r->sprite == "coin")
            coins.push_back(r);
    }
    ASSERT_NE(price, nullptr) << "the kitchen shelves' price is not drawn";
    // Its coin: the one nearest the price.
    const glm::vec2 at = price->position + price->size * 0.5f;
    const render::RectItem* coin = nullptr;
    for (const render::RectItem* c : coins)
        if (!coin || glm::distance(c->position, at) < glm::distance(coin->position, at)) coin = c;
    ASSERT_NE(coin, nullptr);

    EXPECT_GE(price->fontSize, 40.0f) << "too small to read on a 1080x1920 phone";
    EXPECT_NEAR(coin->size.x / coin->size.y, 1.0f, 0.1f) << "a flattened coin";
    EXPECT_LT(std::abs(std::remainder(coin->rotation, 360.0f)), 2.0f) << "a turned coin";
    // The coin just before the number, at its height.
    const float coinRight = coin->position.x + coin->size.x;
    EXPECT_GT(price->position.x - coinRight, -0.5f * coin->size.x);
    EXPECT_LT(price->position.x - coinRight, 1.0f * coin->size.x);
    const float coinMiddle = coin->position.y + coin->size.y * 0.5f;
    EXPECT_GT(coinMiddle, price->position.y);
    EXPECT_LT(coinMiddle, price->position.y + price->size.y);
    // Over the characters: no depth test hides it behind the player paying in the zone.
    EXPECT_FALSE(price->depth.tested);
    EXPECT_FALSE(coin->depth.tested);
}

}  // namespace
