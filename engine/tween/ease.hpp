#pragma once
// Eases: how a tween's progress is shaped between its start and its end. Every tween of the
// cafe's motion effects uses the default, out-quad: quick at first, settling gently.
namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    InOutSine,
    OutBack,  // overshoots a little past the end before settling on it
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for a raw progress t in [0, 1]. Every ease maps 0 to 0 and 1 to 1
// exactly; OutBack passes above 1 on the way.
float Evaluate(Ease ease, float t);

}  // namespace engine
