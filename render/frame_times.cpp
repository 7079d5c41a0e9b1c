/*
 * Computes the summary figures from the stored samples on each call, leaving their order untouched
 * and giving 0 when there are none.
 */
#include "render/frame_times.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace render {

double FrameTimes::Mean() const {
    if (samples_.empty()) return 0;
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / double(samples_.size());
}

double FrameTimes::Percentile(double share) const {
    if (samples_.empty()) return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // Ranks count from 1: 10 samples at share 0.95 give ceil(9.5) = 10, so index 9. Share 0 is
    // raised to rank 1.
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * double(sorted.size()));
    const auto index = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameTimes::Max() const {
    return samples_.empty() ? 0 : *std::max_element(samples_.begin(), samples_.end());
}

}  // namespace render
