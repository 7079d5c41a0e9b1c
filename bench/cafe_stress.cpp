// The cost of one frame of the cafe crowded with customers: the cafe scene itself
// (content/scenes/cafe.json), opened southward in code so that its lines have room to grow,
// with every building bought and a full meal shelf, and the order line and the paying line
// allowed up to half the argument each. Nobody attends the till, so customers come every
// 0.1 s, order, take their meal at the head of the order line and queue to pay until both
// lines are full: the frames measured are those of the crowded cafe, the order line still
// moving up as its heads take their meals. The counter `customers` is how many were in the
// scene on average.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/fx/mesh_renderer.hpp"
#include "engine/nav/navfloor.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/services/services.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/prefs.hpp"
#include "game/customers/client.hpp"
#include "game/customers/client_line.hpp"

using namespace engine;

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// Game seconds for the lines to fill before measuring.
constexpr double kFillSeconds = 300;

// A store in which the cafe's whole chain is bought and the counter is full of meals.
void Prefill(Store& store) {
    for (int id = 0; id <= 4; ++id) {
        store.Write(std::to_string(id), 1);
        store.Write(std::to_string(id) + "_cost", 0);
    }
    store.Write("MealShelfPizza_MargarittaIngBoxCount", 140);
    store.Write("firstMoneyPick", 1);
    store.Write("ClientPointed", 1);
}

// How far south the stress run's floor reaches, in metres from the cafe's origin.
constexpr float kFloorSouthEdge = -160;
// Customers every 0.1 s: the line spawns one every twice its respawnTime.
constexpr float kRespawnTime = 0.05f;

GameObject& Need(Scene& scene, const char* id) {
    GameObject* o = scene.FindByFileId(id);
    if (!o)
        throw std::runtime_error(std::string("content/scenes/cafe.json has no object '") + id +
                                 "', which the stress run opens up");
    return *o;
}

// The cafe as the stress run needs it: the south wall is gone and the floor keeps its north
// edge and reaches far to the south, so that lines of a hundred grow out of the front door.
void OpenSouthward(Scene& scene, int lineLength) {
    for (const char* wall : {"wallSouthW", "wallSouthE"}) Need(scene, wall).SetActive(false);
    GameObject& ground = Need(scene, "ground");
    auto* floor = ground.GetComponent<NavFloor>();
    if (!floor) throw std::runtime_error("the cafe's ground has no NavFloor");
    Transform& t = ground.transform();
    const float north = t.localPosition().z + floor->center.z + floor->size.z / 2;
    floor->size.z = north - kFloorSouthEdge;
    floor->center.z = 0;
    if (auto* look = ground.GetComponent<MeshRenderer>()) {
        look->size.z = floor->size.z;
        look->center.z = 0;
    }
    Vector3 at = t.localPosition();
    at.z = (north + kFloorSouthEdge) / 2;
    t.set_localPosition(at);
    auto* line = scene.FindObjectOfType<cafe::ClientLine>(true);
    if (!line) throw std::runtime_error("the cafe scene has no ClientLine");
    line->respawnTime = kRespawnTime;
    line->maxQueryLenght = lineLength;
    line->maxToCashQueryLenght = lineLength;
}

class CrowdedCafe {
  public:
    explicit CrowdedCafe(int lineLength) {
        Log::SetEcho(false);
        Prefill(store_);
        Prefs::Use(&store_);
        ServiceSettings settings;
        settings.analyticsFile.clear();
        Services::Configure(settings);
        engine_ = std::make_unique<Engine>();
        Services::AttachTo(*engine_);
        engine_->SetFixedFrameTime(kFrameTime);
        engine_->random().Seed(1);
        files_ = std::make_unique<SceneFiles>(SceneFiles::DefaultContentDir());
        files_->Install(*engine_);
        Scene& scene = engine_->NewScene("cafe_stress");
        files_->LoadFile(scene, files_->contentDir() / "scenes" / "cafe.json");
        OpenSouthward(scene, lineLength);
        scene.RunPendingStarts();
        engine_->RunSeconds(kFillSeconds);
    }
    ~CrowdedCafe() {
        engine_.reset();
        Services::Reset();
        Prefs::Use(nullptr);
    }

    Engine& engine() { return *engine_; }
    int Customers() const {
        return static_cast<int>(engine_->scene().FindObjectsOfType<cafe::Client>().size());
    }

  private:
    MemoryStore store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SceneFiles> files_;
};

void BM_CrowdedCafeFrame(benchmark::State& state) {
    std::unique_ptr<CrowdedCafe> crowded;
    try {
        crowded = std::make_unique<CrowdedCafe>(static_cast<int>(state.range(0) / 2));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        for (auto _ : state) {
        }
        return;
    }
    CrowdedCafe& cafe = *crowded;
    long long seen = 0, samples = 0;
    long long frames = 0;
    for (auto _ : state) {
        cafe.engine().Frame();
        if ((++frames & 63) == 0) {
            state.PauseTiming();
            seen += cafe.Customers();
            ++samples;
            state.ResumeTiming();
        }
    }
    state.counters["customers"] = samples ? static_cast<double>(seen) / samples : cafe.Customers();
    // Game seconds run per real second, as `cafe sim` reports its speed.
    state.counters["speed"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameTime, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CrowdedCafeFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
