/*
 * Keeps blend shape weights by index beside the authored names. The weights list may be shorter
 * than the names: reads take the gap as 0, and the first valid write fills it.
 */
#include "engine/anim/skinned_shape.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace engine {

int SkinnedShape::GetBlendShapeIndex(const std::string& name) const {
    // Of two shapes with the same name, the lower index wins.
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i] == name) return static_cast<int>(i);
    return -1;
}

void SkinnedShape::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Log::Line("SkinnedShape on '" + gameObject().name + "': no blend shape " +
                  std::to_string(index) + " (it has " + std::to_string(blendShapeCount()) + ")");
        return;
    }
    // With three shapes and one authored weight, setting index 2 first grows the list to {w, 0,
    // 0}.
    if (weights.size() < blendShapes.size()) weights.resize(blendShapes.size(), 0.0f);
    weights[static_cast<std::size_t>(index)] = weight;
}

float SkinnedShape::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= blendShapeCount() ||
        static_cast<std::size_t>(index) >= weights.size())
        return 0.0f;
    return weights[static_cast<std::size_t>(index)];
}

CAFE_REGISTER(SkinnedShape) {
    type.Base<Component>()
        .Field("blendShapes", &SkinnedShape::blendShapes)
        .Field("weights", &SkinnedShape::weights);
}

}  // namespace engine
