// Built with a window (the desktop front end or the browser page).
#if defined(CAFE_HAVE_RENDER) || defined(__EMSCRIPTEN__)

#include "app/play_video.hpp"

#include "engine/services/local_ads.hpp"
#include "engine/services/services.hpp"
#include "render/video_overlay.hpp"

namespace cafe::app {

namespace {

// Null when the ads service in use is of another kind; both functions below then act as if no
// video were playing.
engine::LocalAds* LocalVideo() { return dynamic_cast<engine::LocalAds*>(&engine::Services::Ads()); }

}  // namespace

void FollowLocalVideo(render::VideoOverlay& video) {
    const engine::LocalAds* ads = LocalVideo();
    if (ads)
        video.Follow(ads->playing(), ads->videoSeconds(), ads->playedSeconds());
    else
        video.Follow(false, 0, 0);
}

// Finish is reached only while a local video is playing, so a close request at another time ends
// nothing.
void CloseLocalVideoIfAsked(render::VideoOverlay& video) {
    if (!video.TakeCloseRequest()) return;
    if (engine::LocalAds* ads = LocalVideo(); ads && ads->playing())
        ads->Finish(engine::AdOutcome::Close);
}

}  // namespace cafe::app

#endif
