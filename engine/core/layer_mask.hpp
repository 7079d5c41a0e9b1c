#pragma once
// A set of collision layers, authored as a number (the bits) or a list of layer numbers.
#include <initializer_list>

namespace engine {

struct LayerMask {
    int value = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1; }
    static LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers)
            if (l >= 0 && l < 32) m.value |= static_cast<int>(1u << l);
        return m;
    }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
