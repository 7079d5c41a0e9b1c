#include "game/minigames/slicer.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "game/minigames/ingredient_cut.hpp"

namespace cafe {

using namespace engine;

IngredientCut* Slicer::Game() const {
    if (IngredientCut* g = miniGame.get()) return g;
    return GetComponentInParent<IngredientCut>(true);
}

bool Slicer::Slice(Plane plane, int sliceId, const SliceCallback& callBack) {
    const float now = static_cast<float>(Time::time());
    if (sliceId == 0 && static_cast<double>(now) - static_cast<double>(_lastSliceTime) <
                            static_cast<double>(delayBetweenSlices))
        return false;
    if (sliceId != 0 && sliceId == _sliceId) return false;
    if (slicing()) return false;

    // The pieces are copies of this object: they must already carry the time and the pass of
    // this cut, or the next unidentified cut on a piece would pass at once.
    const float lastTime = _lastSliceTime;
    const int lastId = _sliceId;
    _lastSliceTime = now;
    _sliceId = sliceId;
    // A flat-sided ingredient (the cheese block) cut in two would look whole: its pieces
    // would lie face to face. They part a little along the cut, as a knife leaves them.
    auto partPieces = [&plane, &callBack](GameObject& a, GameObject& b) {
        a.transform().set_position(a.transform().position() + plane.normal * kCutGap);
        b.transform().set_position(b.transform().position() - plane.normal * kCutGap);
        if (callBack) callBack(a, b);
    };
    if (!Sliceable::Slice(plane, sliceId, partPieces)) {
        // Nothing was cut (the plane missed it, or it is already gone): no cut to count.
        _lastSliceTime = lastTime;
        _sliceId = lastId;
        return false;
    }
    if (IngredientCut* game = Game()) game->IngredientSliced(*this);
    return true;
}

CAFE_REGISTER(Slicer) {
    type.Base<Sliceable>()
        .Field("miniGame", &Slicer::miniGame)
        .Field("id", &Slicer::id)
        .Field("partColor", &Slicer::partColor)
        .Field("_sliceId", &Slicer::_sliceId)
        .Field("_lastSliceTime", &Slicer::_lastSliceTime)
        .Field("delayBetweenSlices", &Slicer::delayBetweenSlices);
}

}  // namespace cafe
