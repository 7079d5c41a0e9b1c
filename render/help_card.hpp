#pragma once
// HelpCard: the short card of controls that the window shows over the cafe on the first
// start and whenever the player presses H or F1: how to walk (a drag anywhere, or WASD and
// the arrows), that standing in a zone does the work, and how to put the card away and get it
// back. It is the window's own, not the game's: it sits over everything the scene draws and
// holds no game state. While it shows, Esc, a click or a walk puts it away; the Esc that
// does so is kept from the game, the click and the walk reach it as usual.
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "render/input_frame.hpp"

namespace render {

struct DrawList;

class HelpCard {
  public:
    explicit HelpCard(bool shown = false) : shown_(shown) {}

    // The lines the card shows, the title first.
    static const std::vector<std::string>& Lines();

    bool shown() const { return shown_; }
    void Show() { shown_ = true; }

    // Reads one frame of the player's input and returns what the game gets of it.
    InputFrame Filter(const InputFrame& in);

    // Adds the card over what `list` already holds, laid out for a screen of `screen` pixels
    // at the size the interface has there (nothing when the card is put away).
    void Draw(DrawList& list, glm::ivec2 screen) const;

  private:
    bool shown_;
};

}  // namespace render
