// The guides and the quest window of the cafe as the window draws them: on a first play the
// path line's segments reach the draw list as floor sprites leading to the starting cash; a
// click on the quest button opens the quest window with its panels, and its close control
// puts it away; the button keeps clear of the money counter, the level star and the count
// panels.
#include <GLFW/glfw3.h>

#include <string>

#include "engine/core/scenefile.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/uirect.hpp"
#include "game/customers/line_controller.hpp"
#include "game/progression/quest_system.hpp"
#include "game/progression/tutor_point_on.hpp"
#include "render/input_bridge.hpp"
#include "render/input_translator.hpp"
#include "scene_kit.hpp"

namespace render_test {
namespace {

class CafeGuides : public SceneKit {
  protected:
    CafeGuides() {
        Prefs::Use(&store);
        Services::Reset();
        cafe::TutorPointOn::isInProgress = false;
        SceneFiles files(SceneFiles::DefaultContentDir());
        files.LoadFile(engine.NewScene("cafe"), files.contentDir() / "scenes" / "cafe.json");
        engine.Frame();
    }
    ~CafeGuides() override {
        cafe::TutorPointOn::isInProgress = false;
        Prefs::Use(nullptr);
    }

    GameObject& Find(const std::string& id) { return *scene().FindByFileId(id); }
    // One frame of the play loop: the window's input fed to the engine.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            bridge.Feed(window.NextFrame());
            engine.Frame();
        }
    }
    // A click in the middle of an element, as the window reports it (origin top-left).
    void ClickOn(const GameObject& element) {
        glm::vec2 lo{1e9f}, hi{-1e9f};
        for (const Vector3& c : element.GetComponent<UIRect>()->WorldCorners()) {
            lo = glm::min(lo, glm::vec2(c.x, c.y));
            hi = glm::max(hi, glm::vec2(c.x, c.y));
        }
        const glm::vec2 middle = (lo + hi) * 0.5f;
        window.CursorMoved(middle.x, kScreen.y - middle.y);
        window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
        window.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
        Frames(3);
    }
    static bool Overlap(const GameObject& a, const GameObject& b) {
        auto box = [](const GameObject& o, glm::vec2& lo, glm::vec2& hi) {
            lo = glm::vec2(1e9f);
            hi = glm::vec2(-1e9f);
            for (const UIRect* r : o.GetComponentsInChildren<UIRect>())
                for (const Vector3& c : r->WorldCorners()) {
                    lo = glm::min(lo, glm::vec2(c.x, c.y));
                    hi = glm::max(hi, glm::vec2(c.x, c.y));
                }
        };
        glm::vec2 alo, ahi, blo, bhi;
        box(a, alo, ahi);
        box(b, blo, bhi);
        return alo.x < bhi.x && blo.x < ahi.x && alo.y < bhi.y && blo.y < ahi.y;
    }
    int TextsDrawn(const std::string& text) {
        int n = 0;
        for (const render::ScreenItem& item : Draw().screen)
            if (const auto* t = std::get_if<render::TextItem>(&item); t && t->text == text) ++n;
        return n;
    }

    MemoryStore store;
    render::InputTranslator window{kScreen, kScreen};
    render::InputBridge bridge;
};

TEST_F(CafeGuides, ThePathLinesSegmentsAreDrawnOnTheFloorOnAFirstPlay) {
    engine.RunSeconds(1.0);
    const cafe::LineController& line = *Find("pathLine").GetComponent<cafe::LineController>();
    ASSERT_TRUE(line.set) << "the tutorial leads to the starting cash";
    int shown = 0;
    for (const Transform* s : line.transform().children())
        if (s->gameObject().activeInHierarchy()) ++shown;
    ASSERT_GT(shown, 0);
    int drawn = 0;
    for (const render::SpriteItem& s : Draw().sprites) {
        if (s.sprite != "arrow" || s.position.y > 0.5f) continue;
        ++drawn;
        // Over every floor slab under it (the hall's and the kitchen's lie over the ground
        // the path is found on), or the depth test hides it.
        for (const MeshRenderer* r : scene().FindObjectsOfType<MeshRenderer>()) {
            const Bounds b = r->bounds();
            if (b.max().y > 0.1f || s.position.x < b.min().x || s.position.x > b.max().x ||
                s.position.z < b.min().z || s.position.z > b.max().z)
                continue;
            EXPECT_GT(s.position.y, b.max().y + 0.01f) << r->gameObject().name;
        }
    }
    EXPECT_EQ(drawn, shown) << "every segment shown is a sprite lying on the floor";
}

TEST_F(CafeGuides, AClickOnTheQuestButtonOpensTheWindowWithItsPanelsAndCloseShutsIt) {
    engine.RunSeconds(0.5);
    GameObject& button = Find("questUi/open");
    EXPECT_FALSE(Overlap(button, Find("money/panel")));
    EXPECT_FALSE(Overlap(button, Find("star")));
    EXPECT_FALSE(Overlap(button, Find("counts")));
    cafe::QuestSystem& quests = *Find("questUi/window").GetComponent<cafe::QuestSystem>();
    ASSERT_FALSE(quests.gameObject().activeSelf());
    EXPECT_EQ(TextsDrawn("Serve 5 customers"), 0);

    ClickOn(button);
    ASSERT_TRUE(quests.gameObject().activeSelf());
    EXPECT_EQ(TextsDrawn("Quests"), 1);
    EXPECT_EQ(TextsDrawn("Serve 5 customers"), 1);
    EXPECT_EQ(TextsDrawn("Stock 10 ingredients"), 1);
    EXPECT_EQ(TextsDrawn("0/5"), 1);

    ClickOn(Find("questUi/close"));
    EXPECT_FALSE(quests.gameObject().activeSelf());
    EXPECT_EQ(TextsDrawn("Serve 5 customers"), 0);
}

}  // namespace
}  // namespace render_test
