#pragma once
// CrowdControl: fills the streets with passers-by that walk a fixed circuit of points (the
// control object's children) and take no part in the cafe's business.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace cafe {

class CrowdControl : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> clientTemplate;      // carries a ClientCrowd
    std::vector<engine::Ref<engine::Transform>> points;  // the children, built at start
    int toSpawn = 0;

    void Start() override;

    // One passer-by near a random point.
    void SpawnClient();
    // Whole seconds after start at which passer-by `i` is created: (3i + 1) / 10, truncated.
    static int SpawnDelay(int i);
};

}  // namespace cafe
