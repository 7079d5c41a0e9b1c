// WorkerPlace: a worker post is a plain building; buying it (or starting with it bought)
// shows its worker panels, and one for sale keeps them hidden.
#include "game/stations/worker_place.hpp"

#include <gtest/gtest.h>

#include "worker_scene.hpp"

using namespace engine;
using namespace cafe;
using cafe::workertest::WorkerScene;

namespace {

class WorkerPlaces : public WorkerScene {};

TEST_F(WorkerPlaces, ABoughtPostShowsItsWorkerPanelsAndOneForSaleHidesThem) {
    struct Case {
        bool bought;
        bool panelShown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.bought);
        if (c.bought) Bought(41);
        Load("worker_place");
        EXPECT_EQ(Get<WorkerPlace>("post").GetBuildingLevel(), c.bought ? 1 : 0);
        EXPECT_EQ(Find("panel")->activeSelf(), c.panelShown);
        EXPECT_EQ(Find("main")->activeSelf(), c.bought);
    }
}

}  // namespace
