// The ways the cafe drives its agents: the player steered a short way ahead every frame,
// workers waiting for a velocity of exactly zero, customers settling in a queue.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/nav/navobstacle.hpp"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Re-aims its agent one metre ahead every frame while `push` is set; clears the path once
// when released.
struct Stick : Behaviour {
    Ref<NavAgent> agent;
    Vector3 push{0, 0, 0};
    bool stay = true;
    void Update() override {
        if (push == Vector3(0, 0, 0)) {
            if (!stay) agent->ResetPath();
            stay = true;
            return;
        }
        agent->SetDestination(transform().position() + push);
        stay = false;
    }
};

// Walks to a point, then polls every 0.1 s until the agent's velocity is exactly zero.
struct Worker : Behaviour {
    Ref<NavAgent> agent;
    std::vector<Vector3> stops;
    std::vector<Vector3> reached;
    Routine Round() {
        for (Vector3 stop : stops) {
            agent->SetDestination(stop);
            co_await Wait::Seconds(0.2f);
            while (Magnitude(agent->velocity()) > 0) co_await Wait::Seconds(0.1f);
            reached.push_back(transform().position());
        }
    }
    void Start() override { StartRoutine(Round()); }
};

class NavGameplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetFixedFrameTime(kFrame);
        GameObject& floor = engine.scene().Create("Floor");
        NavFloor& f = floor.AddComponent<NavFloor>();
        f.center = {0, -0.05f, 0};
        f.size = {30, 0.1f, 30};
    }
    NavAgent& Character(Vector3 at, const char* name) {
        GameObject& o = engine.scene().Create(name);
        o.transform().set_position(at);
        return o.AddComponent<NavAgent>();
    }
    Engine engine;
};

}  // namespace

TEST_F(NavGameplayTest, SteeredAheadEveryFrameThePlayerRunsWithoutAHitch) {
    NavAgent& agent = Character({-10, 0, 0}, "Player");
    agent.speed = 5.5f;
    agent.acceleration = 40;
    Stick& stick = agent.gameObject().AddComponent<Stick>();
    stick.agent = &agent;
    stick.push = {1, 0, 0};
    engine.RunSeconds(0.5);
    const float x = agent.transform().position().x;
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        ASSERT_NEAR(Magnitude(agent.velocity()), 5.5f, 1e-3f) << "frame " << i;
    }
    EXPECT_NEAR(agent.transform().position().x - x, 5.5f, 0.01f);

    // Released: the path is cleared and the character stands at once.
    stick.push = {0, 0, 0};
    engine.Frame();
    EXPECT_EQ(agent.velocity(), Vector3(0, 0, 0));
    const Vector3 held = agent.transform().position();
    engine.RunSeconds(0.5);
    EXPECT_EQ(agent.transform().position(), held);
}

TEST_F(NavGameplayTest, SteeredIntoAWallThePlayerSlidesAlongIt) {
    GameObject& wall = engine.scene().Create("Wall");
    wall.transform().set_position({0, 1, 2});
    wall.AddComponent<NavObstacle>().size = {30, 2, 0.5f};
    NavAgent& agent = Character({0, 0, 0}, "Player");
    Stick& stick = agent.gameObject().AddComponent<Stick>();
    stick.agent = &agent;
    stick.push = Normalized(Vector3(1, 0, 1));  // half into the wall, half along it
    engine.RunSeconds(2);
    const Vector3 p = agent.transform().position();
    EXPECT_LT(p.z, 2 - 0.25f - 0.35f);  // kept an agent radius off the wall's face
    EXPECT_GT(p.x, 2.0f);               // and still got somewhere along it
}

TEST_F(NavGameplayTest, WorkerWaitingForZeroVelocityGoesOnOnlyOnceArrived) {
    NavAgent& agent = Character({-6, 0, -6}, "Cook");
    agent.speed = 2.5f;
    Worker& w = agent.gameObject().AddComponent<Worker>();
    w.agent = &agent;
    w.stops = {{6, 0, -6}, {6, 0, 6}, {-6, 0, 6}};
    engine.RunSeconds(30);
    ASSERT_EQ(w.reached.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(Magnitude(w.reached[i] - w.stops[i]), 1e-3f) << i;
}

TEST_F(NavGameplayTest, QueuedCustomersSettleAtTheirPlaces) {
    // A line of three walking to places 1.5 m apart; each settles (speed at most 0.02) where
    // it was sent, the head with a stopping distance of 0.01.
    std::vector<NavAgent*> line;
    for (int i = 0; i < 3; ++i) {
        NavAgent& c = Character({-10, 0, -4.0f + 4.0f * static_cast<float>(i)}, "Client");
        c.speed = 2;
        line.push_back(&c);
    }
    line[0]->stoppingDistance = 0.01f;
    for (int i = 0; i < 3; ++i)
        line[i]->SetDestination({5.0f - 1.5f * static_cast<float>(i), 0, 0});
    engine.RunSeconds(12);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(Magnitude(line[i]->velocity()), 0.02f);
        const float off = i == 0 ? 0.01f : 0.0f;
        EXPECT_NEAR(Magnitude(line[i]->transform().position() -
                              Vector3(5.0f - 1.5f * static_cast<float>(i), 0, 0)),
                    off, 2e-3f);
    }
}
