/*
 * Keeps one width and height for the whole process rather than per scene; Reset goes through
 * SetSize, so both writes pass the same lower limit of 1.
 */
#include "engine/ui/screen.hpp"

#include <algorithm>

namespace engine {

namespace {
constexpr int kDefaultWidth = 1080;
constexpr int kDefaultHeight = 1920;
int screenWidth = kDefaultWidth;
int screenHeight = kDefaultHeight;
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }

void Screen::SetSize(int width, int height) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
}

void Screen::Reset() { SetSize(kDefaultWidth, kDefaultHeight); }

}  // namespace engine
