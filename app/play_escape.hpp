#pragma once
// Esc in the window, the desktop's back key: it opens the scene's settings panel, and closes
// it when it is open (the panel's own button and close button do the same through
// Settings::PanelSet, so the game stands still while it is open). A scene without an active
// Settings, or whose Settings has no panel, is left as it is.
namespace engine {
class Scene;
}

namespace cafe::app {

// True when there was a panel to open or close.
bool PressEscape(engine::Scene& scene);

}  // namespace cafe::app
