/*
 * Covers the game with a countdown card and holds back the player's input while a video plays.
 * Filter and Draw both go by the state Follow last set. A press on the close control is first
 * armed, and its release there becomes a request that waits until TakeCloseRequest collects it or
 * Follow hears that the video is over. Positions are framebuffer pixels with y up, scaled from a
 * portrait layout.
 */
#include "render/video_overlay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "render/draw_list.hpp"

namespace render {
namespace {

// Laid out in the units of the cafe's interface (a portrait screen of 1080x1920), as the help
// card is.
constexpr float kReferenceHeight = 1920.0f;
constexpr float kReferenceWidth = 1080.0f;
constexpr float kCloseSize = 120.0f;   // the close control, a square
constexpr float kCloseMargin = 40.0f;  // from the top and right edges
constexpr float kTitleSize = 64.0f;
constexpr float kCountSize = 48.0f;
constexpr float kBarWidth = 720.0f;
constexpr float kBarHeight = 28.0f;

const glm::vec4 kShade{0.02f, 0.02f, 0.03f, 0.92f};
const glm::vec4 kTitle{1.0f, 0.69f, 0.15f, 1.0f};  // the coin's orange
const glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kBarBack{1.0f, 1.0f, 1.0f, 0.18f};
const glm::vec4 kControl{1.0f, 1.0f, 1.0f, 0.85f};
const glm::vec4 kCross{0.05f, 0.05f, 0.06f, 1.0f};

// The smaller ratio wins, so the layout fits both ways: 1080x1920 gives 1, and 1920x1080 gives
// 0.5625.
float Unit(glm::vec2 size) { return std::min(size.y / kReferenceHeight, size.x / kReferenceWidth); }

}  // namespace

bool VideoOverlay::Box::Contains(glm::vec2 p) const {
    return p.x >= corner.x && p.y >= corner.y && p.x <= corner.x + size.x &&
           p.y <= corner.y + size.y;
}

// On a 1080x1920 screen the unit is 1 and the box runs from (920, 1760) to (1040, 1880).
VideoOverlay::Box VideoOverlay::CloseControl(glm::ivec2 screen) {
    const glm::vec2 size(screen);
    const float unit = Unit(size);
    const float side = kCloseSize * unit;
    const float margin = kCloseMargin * unit;
    return {{size.x - margin - side, size.y - margin - side}, {side, side}};
}

void VideoOverlay::Follow(bool playing, double videoSeconds, double playedSeconds) {
    if (!playing) {
        // The video ended (rewarded, closed or failed): a press still held on the control
        // belongs to nothing now.
        shown_ = false;
        pointerArmed_ = false;
        armedFinger_ = -1;
        // A request nobody took ends with its video, so it cannot close the next one.
        closeAsked_ = false;
        return;
    }
    shown_ = true;
    // Must come before the next line, which uses it as the upper bound; a negative one would break
    // the clamp.
    videoSeconds_ = std::max(0.0, videoSeconds);
    playedSeconds_ = std::clamp(playedSeconds, 0.0, videoSeconds_);
}

int VideoOverlay::secondsLeft() const {
    // Rounding up shows 13 for 12.3 s left. The tiny subtraction keeps a rounding error just above
    // a whole second from adding one more.
    return static_cast<int>(std::ceil(videoSeconds_ - playedSeconds_ - 1e-9));
}

std::string VideoOverlay::CountdownText() const {
    const int left = std::max(0, secondsLeft());
    return left > 0 ? fmt::format("Reward in {} s", left) : std::string("Reward earned");
}

// While hidden, passes input through unchanged and notes which fingers are down. While shown,
// looks only for a wish to close and returns a frame without the player's presses.
InputFrame VideoOverlay::Filter(const InputFrame& in) {
    if (!shown_) {
        for (const Touch& t : in.touches) {
            const auto known = std::find(gameFingers_.begin(), gameFingers_.end(), t.fingerId);
            const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            if (lifted && known != gameFingers_.end()) gameFingers_.erase(known);
            // Any phase but a lift counts, not just Began, so a finger still held when the card
            // goes is noted once it is reported again.
            if (!lifted && known == gameFingers_.end()) gameFingers_.push_back(t.fingerId);
        }
        return in;
    }
    // An empty framebuffer keeps the last known size, so the close control stays where it was.
    if (in.framebufferSize.x > 0 && in.framebufferSize.y > 0) screen_ = in.framebufferSize;
    if (in.KeyPressed(Key::Escape)) closeAsked_ = true;
    // Down is handled before up, so a click that starts and ends within one frame still counts.
    if (in.pointerDown && OnClose(in.pointerPosition)) pointerArmed_ = true;
    if (in.pointerUp) {
        if (pointerArmed_ && OnClose(in.pointerPosition)) closeAsked_ = true;
        // Any release disarms, so a press that slid off the control asks for nothing.
        pointerArmed_ = false;
    }
    for (const Touch& t : in.touches) {
        // A second finger landing on the control takes over; the first one's release is then
        // ignored.
        if (t.phase == TouchPhase::Began && OnClose(t.position)) armedFinger_ = t.fingerId;
        if (t.fingerId != armedFinger_) continue;
        if (t.phase == TouchPhase::Ended && OnClose(t.position)) closeAsked_ = true;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) armedFinger_ = -1;
    }
    // The game gets the window's own happenings, none of the player's input.
    InputFrame out;
    out.closeRequested = in.closeRequested;
    out.resized = in.resized;
    out.focused = in.focused;
    out.framebufferSize = in.framebufferSize;
    out.windowSize = in.windowSize;
    out.pointerInside = in.pointerInside;
    out.pointerPosition = in.pointerPosition;
    // Only finger ids are kept, so the pointer's position fills in for theirs.
    for (int finger : gameFingers_)
        out.touches.push_back({finger, TouchPhase::Canceled, in.pointerPosition, {0.0f, 0.0f}});
    // Each finger is cancelled once; later frames under the card send no touches.
    gameFingers_.clear();
    return out;
}

bool VideoOverlay::TakeCloseRequest() {
    const bool asked = closeAsked_;
    closeAsked_ = false;
    return asked;
}

void VideoOverlay::Draw(DrawList& list, glm::ivec2 screen) {
    // Stored even when nothing is drawn, so OnClose has a size to work with from the first frame
    // of a video.
    screen_ = screen;
    if (!shown_ || screen.x <= 0 || screen.y <= 0) return;
    const glm::vec2 size(screen);
    const float unit = Unit(size);
    list.AddRect({0.0f, 0.0f}, size, kShade);

    const glm::vec2 centre = size * 0.5f;
    TextItem& title = list.AddText("Rewarded video", centre + glm::vec2(0.0f, 120.0f * unit),
                                   kTitleSize * unit, kTitle);
    title.bold = true;
    list.AddText(CountdownText(), centre + glm::vec2(0.0f, 20.0f * unit), kCountSize * unit, kText);

    const glm::vec2 bar(kBarWidth * unit, kBarHeight * unit);
    // At 1080x1920 the bar starts at (180, 870) and ends at x = 900, centred across the screen.
    const glm::vec2 barCorner = centre - glm::vec2(bar.x * 0.5f, 90.0f * unit);
    list.AddRect(barCorner, bar, kBarBack, "rounded");
    RectItem& played = list.AddRect(barCorner, bar, kTitle, "rounded");
    played.fill = Fill::Horizontal;
    // 3 s played of 12 fills 0.25 of the bar; a video of length 0 shows it full instead of
    // dividing by zero.
    played.fillAmount =
        videoSeconds_ > 0 ? static_cast<float>(playedSeconds_ / videoSeconds_) : 1.0f;

    // OnClose uses the same function, so the control is pressed where it is drawn. The rounding
    // only changes its look: the whole square takes presses.
    const Box close = CloseControl(screen);
    list.AddRect(close.corner, close.size, kControl, "rounded").cornerRadius = close.size.x * 0.5f;
    TextItem& cross =
        list.AddText("X", close.corner + close.size * 0.5f, close.size.x * 0.55f, kCross);
    cross.bold = true;
}

}  // namespace render
