#pragma once
// Slicer: an ingredient on the cutting board that the knife's blade cuts in two. Every cut it
// lets through is reported to its cutting game, which counts it toward the progress bar; the
// pieces are Slicers with the same values (ingredient index, game, colour), so cuts on them
// count for the same ingredient. A blade pass cuts it once; unidentified cuts (id 0) come at
// most once per `delayBetweenSlices`. The two pieces of a cut part slightly along it.
#include <limits>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/fx/sliceable.hpp"

namespace cafe {

class IngredientCut;

class Slicer : public engine::Sliceable {
  public:
    engine::Ref<IngredientCut> miniGame;  // the game to report to (else the one above it)
    int id = 0;                           // the ingredient's index in the game
    engine::Color partColor;              // colour of the particles of its cuts
    int _sliceId = 0;                     // the last blade pass that cut it
    // Game time of its last cut; the lowest float until it is first cut.
    float _lastSliceTime = std::numeric_limits<float>::lowest();
    float delayBetweenSlices = 1;  // seconds between two unidentified cuts

    // How far each piece of a cut moves off the cut (world units), so a cut shows.
    static constexpr float kCutGap = 0.006f;

    // Cuts it along the world-space `plane` when the rules above allow, reports the cut to
    // the game and hands the two pieces to `callBack`. `sliceId` names the blade pass, 0 an
    // unidentified cut. False when nothing was cut (nothing is then reported).
    bool Slice(engine::Plane plane, int sliceId, const SliceCallback& callBack = {}) override;

    // The game this ingredient reports to: `miniGame`, or the cutting game above it.
    IngredientCut* Game() const;
};

}  // namespace cafe
