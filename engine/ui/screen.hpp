#pragma once
// Screen: the size in pixels of what the player sees. The window front end sets it when the
// window changes; headless runs and tests keep the portrait phone default of 1080x1920.
namespace engine {

class Screen {
  public:
    static int width();
    static int height();
    // Sizes below one pixel are raised to one: the camera and the canvases divide by them.
    static void SetSize(int width, int height);
    // Back to 1080x1920.
    static void Reset();
};

}  // namespace engine
