#pragma once
// The progress bar of `cafe sim`: one line on standard error, redrawn a few times a second,
// with the game minutes done of all there are to run and the speed (game seconds per real
// second). Drawn only when standard error is a terminal.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace cafe::app {

class ProgressBar {
  public:
    using Clock = std::chrono::steady_clock;
    explicit ProgressBar(bool shown) : shown_(shown) {}
    // `note` follows the figures ("2/8 seeds").
    void Show(double done, double total, double speed, const std::string& note = {}) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const double part = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(part * kWidth);
        fmt::print(stderr, "\r[{}{}] {:3.0f}%  {:.1f}/{:.1f} game min  {:.0f}x {}",
                   std::string(filled, '#'), std::string(kWidth - filled, '.'), part * 100,
                   done / 60, total / 60, speed, note);
        std::fflush(stderr);
    }
    void Clear() {
        if (shown_) fmt::print(stderr, "\r\033[K");
    }

  private:
    bool shown_;
    Clock::time_point last_{};
};

}  // namespace cafe::app
