#pragma once
// SkinnedShape: a mesh whose blend shapes (named deformations, weighted 0..100) the game
// sets: the storage-room and second-hall locks open through their first blend shape.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class SkinnedShape : public Component {
  public:
    // Authored: the blend shapes by index, and their starting weights (missing ones are 0).
    std::vector<std::string> blendShapes;
    std::vector<float> weights;

    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // -1 when there is none of that name.
    int GetBlendShapeIndex(const std::string& name) const;
    // Any weight is kept as given; an index the mesh does not have is skipped with a console line.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
};

}  // namespace engine
