#include "render/help_card.hpp"

#include <algorithm>

#include "render/draw_list.hpp"

namespace render {
namespace {

// The card is laid out in the units of the cafe's interface (a portrait screen of 1080x1920),
// shrunk on a screen too narrow for its width.
constexpr float kReferenceHeight = 1920.0f;
constexpr float kCardWidth = 960.0f;
constexpr float kPadding = 36.0f;
constexpr float kTitleSize = 52.0f;
constexpr float kLineSize = 38.0f;
constexpr float kLineStep = 56.0f;
// The card's centre, as a share of the screen's height from the bottom: below the player
// (who stands in the middle) and over the joystick's resting place.
constexpr float kCentreHeight = 0.24f;

const glm::vec4 kPanel{0.08f, 0.06f, 0.05f, 0.78f};
const glm::vec4 kTitle{1.0f, 0.69f, 0.15f, 1.0f};  // the coin's orange
const glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};

bool Walks(const InputFrame& in) { return in.pointerDown || in.MoveKeys() != glm::vec2(0.0f); }

}  // namespace

const std::vector<std::string>& HelpCard::Lines() {
    static const std::vector<std::string> lines = {
        "How to play",
        "Drag anywhere, or WASD / arrows: walk",
        "Stand in a zone to buy, take or serve",
        "Walk over cash to pick it up",
        "H or F1: this help    Esc: close it",
    };
    return lines;
}

InputFrame HelpCard::Filter(const InputFrame& in) {
    InputFrame out = in;
    if (in.KeyPressed(Key::H) || in.KeyPressed(Key::F1)) {
        shown_ = !shown_;
        return out;
    }
    if (!shown_) return out;
    const int esc = static_cast<int>(Key::Escape);
    if (in.KeyPressed(Key::Escape)) {
        shown_ = false;
        // The press that closed the card is the card's: the game sees no Escape this time.
        out.keysPressed[esc] = false;
        out.keysHeld[esc] = false;
        return out;
    }
    if (Walks(in)) shown_ = false;
    return out;
}

void HelpCard::Draw(DrawList& list, glm::ivec2 screen) const {
    if (!shown_ || screen.x <= 0 || screen.y <= 0) return;
    const glm::vec2 size(screen);
    const float unit = std::min(size.y / kReferenceHeight, size.x / (kCardWidth + 2.0f * kPadding));
    const std::vector<std::string>& lines = Lines();
    const float width = kCardWidth * unit;
    const float height =
        (2.0f * kPadding + kTitleSize + kLineStep * float(lines.size() - 1) + 12.0f) * unit;
    const glm::vec2 centre{size.x * 0.5f, std::max(size.y * kCentreHeight, height * 0.5f)};
    const glm::vec2 corner = centre - glm::vec2(width, height) * 0.5f;
    list.AddRect(corner, {width, height}, kPanel, "rounded").cornerRadius = 28.0f * unit;

    float top = corner.y + height - kPadding * unit;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool title = i == 0;
        const float step = (title ? kTitleSize + 12.0f : kLineStep) * unit;
        TextItem& t = list.AddText(lines[i], {corner.x, top - step},
                                   (title ? kTitleSize : kLineSize) * unit, title ? kTitle : kText);
        t.size = {width, step};
        t.align = HAlign::Center;
        t.verticalAlign = VAlign::Middle;
        t.bold = title;
        top -= step;
    }
}

}  // namespace render
