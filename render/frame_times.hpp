#pragma once
// FrameTimes: the durations of one kind of work over a run of frames (a whole frame, the
// game's logic, the drawing), summed up the way a frame-rate report needs them: mean, the
// 95th percentile (nearest rank) and the worst.
#include <cstddef>
#include <vector>

namespace render {

class FrameTimes {
  public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    std::size_t count() const { return samples_.size(); }
    double Mean() const;
    // The smallest sample that at least `share` (0..1] of all samples do not exceed.
    double Percentile(double share) const;
    double Max() const;

  private:
    std::vector<double> samples_;
};

}  // namespace render
