// The walk between scenes, headless, from the loading scene on: a fresh install opens the first
// cafe and would put the player on the map at spot 0; leaving the second cafe remembers it, the
// map puts the player in front of it and the next launch opens it; entering a cafe from the
// map takes the player's three seconds in the entrance and saves nothing.
#include <gtest/gtest.h>

#include <memory>

#include "app/session.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/memory_store.hpp"
#include "game/economy/money_flow.hpp"
#include "game/services/map_cafe.hpp"

namespace {

using engine::Vector3;

class SceneFlow : public ::testing::Test {
  protected:
    // One launch of the game on this test's store (kept across launches).
    void Launch() {
        session.reset();
        engine::ServiceSettings services;
        services.analyticsFile.clear();
        auto store = std::make_unique<KeptStore>(saved);
        session = std::make_unique<cafe::app::Session>(std::move(store), services, 1);
        e().LoadSceneNow(0);
    }
    engine::Engine& e() { return session->engine(); }
    int Here() { return e().scene().buildIndex(); }
    void RunUntilScene(int index, int frames = 120) {
        for (int i = 0; i < frames && Here() != index; ++i) e().Frame();
        ASSERT_EQ(Here(), index);
    }
    void PutPlayerAt(Vector3 at) {
        engine::GameObject& p = cafe::MoneyFlow::Instance->gameObject();
        p.transform().set_position(at);
        if (auto* agent = p.GetComponent<engine::NavAgent>()) agent->Warp(at);
    }
    Vector3 PlayerAt() { return cafe::MoneyFlow::Instance->gameObject().transform().position(); }
    Vector3 Spot(const char* id) { return e().scene().FindByFileId(id)->transform().position(); }

    // The save, which outlives each launch: every session reads and writes this one.
    class KeptStore final : public engine::Store {
      public:
        explicit KeptStore(engine::MemoryStore& kept) : kept_(kept) {}
        bool HasKey(const std::string& key) override { return kept_.HasKey(key); }
        void DeleteAll() override { kept_.DeleteAll(); }
        std::vector<engine::StoreEntry> Entries() override { return kept_.Entries(); }
        std::optional<engine::StoreValue> Read(const std::string& key) override {
            return kept_.Read(key);
        }
        void Write(const std::string& key, engine::StoreValue value) override {
            kept_.Write(key, std::move(value));
        }

      private:
        engine::MemoryStore& kept_;
    };

    ~SceneFlow() override { session.reset(); }
    engine::MemoryStore saved;
    std::unique_ptr<cafe::app::Session> session;
};

TEST_F(SceneFlow, AFreshInstallOpensTheFirstCafeAndTheMapPlacesThePlayerAtSpotZero) {
    Launch();
    EXPECT_EQ(Here(), 0);
    RunUntilScene(1);
    EXPECT_FALSE(saved.HasKey("PlayerHubPlace"));
    e().LoadSceneNow(3);
    e().Frame();
    EXPECT_NEAR(PlayerAt().x, Spot("spot0").x, 1e-3);
    EXPECT_NEAR(PlayerAt().z, Spot("spot0").z, 1e-3);
}

TEST_F(SceneFlow, LeavingTheSecondCafeIsRememberedByTheMapAndTheNextLaunch) {
    Launch();
    RunUntilScene(1);
    e().LoadSceneNow(2);
    e().Frame();
    PutPlayerAt(e().scene().FindByFileId("exitToMap")->transform().position());
    RunUntilScene(3, 10);
    EXPECT_EQ(session->store().GetInt("PlayerHubPlace", -1), 1);
    e().Frame();
    EXPECT_NEAR(PlayerAt().x, Spot("spot1").x, 1e-3);
    EXPECT_NEAR(PlayerAt().z, Spot("spot1").z, 1e-3);

    Launch();
    RunUntilScene(2);
}

TEST_F(SceneFlow, AnEntranceOpensWithItsLeavesApartAndTakesThreeSecondsToEnterSavingNothing) {
    saved.SetInt("PlayerHubPlace", 1);
    Launch();
    RunUntilScene(2);
    e().LoadSceneNow(3);
    e().Frame();
    engine::GameObject& entrance = *e().scene().FindByFileId("cafe1Entrance");
    auto* cafe = entrance.GetComponent<cafe::MapCafe>();
    ASSERT_TRUE(cafe->isAvaliable);
    EXPECT_NEAR(cafe->doors[0]->localEulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(cafe->doors[1]->localEulerAngles().y, 270, 1e-3);  // -90

    PutPlayerAt(entrance.transform().position());
    e().RunSeconds(2.5);
    EXPECT_EQ(Here(), 3) << "in before the player stood three seconds in the entrance";
    RunUntilScene(1, 60);
    EXPECT_EQ(session->store().GetInt("PlayerHubPlace", -1), 1);
}

TEST_F(SceneFlow, ASavedPlaceThatNamesNoCafeOpensTheFirst) {
    for (int place : {2, -1, 2147483647, 40}) {
        saved.SetInt("PlayerHubPlace", place);
        Launch();
        RunUntilScene(1);
    }
}

}  // namespace
