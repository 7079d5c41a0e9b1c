#pragma once
// The local mediation's rewarded video is the window's to show (another client shows its own):
// the card follows it each frame, and the player's close ends it early, unpaid. Shared by the
// desktop window and the browser page.
namespace render {
class VideoOverlay;
}

namespace cafe::app {

void FollowLocalVideo(render::VideoOverlay& video);
void CloseLocalVideoIfAsked(render::VideoOverlay& video);

}  // namespace cafe::app
