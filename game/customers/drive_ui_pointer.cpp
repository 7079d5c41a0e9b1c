/*
 * Runs one routine per indicated window, each owning a copy of the arrow template. The list of
 * windows is the shared state: adding to it starts a routine, and a routine that no longer finds
 * its window there destroys its arrow and ends. On each pass a routine projects the window onto
 * the screen, turns the player's way to it into screen axes, and places or hides the arrow
 * accordingly.
 */
#include "game/customers/drive_ui_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/screen.hpp"
#include "game/economy/money_flow.hpp"

namespace cafe {

using namespace engine;

DriveUiPointer* DriveUiPointer::driveUi = nullptr;

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

void DriveUiPointer::Awake() { driveUi = this; }

void DriveUiPointer::Start() {
    // Replaces a player set in content whenever the money flow exists; otherwise the content's
    // value stays.
    if (MoneyFlow::Instance) playerPos = &MoneyFlow::Instance->transform();
    if (!playerPos) Log::Info("DriveUiPointer '{}': no player to point from", gameObject().name);
}

void DriveUiPointer::OnEnable() {
    for (auto& window : driveInicated)
        if (window) StartRoutine(Indicate(window));
}

void DriveUiPointer::OnDisable() {
    // The copies are destroyed here, not left to their routines, because OnEnable starts a fresh
    // routine with a fresh copy for each live window.
    for (auto& copy : arrows_)
        if (copy) Destroy(*copy);
    arrows_.clear();
}

void DriveUiPointer::OnDestroy() {
    // Another instance may have taken the pointer over in its own Awake; that one must stay.
    if (driveUi == this) driveUi = nullptr;
}

bool DriveUiPointer::IsIndicated(const Transform* drivePosition) const {
    return std::any_of(driveInicated.begin(), driveInicated.end(),
                       [&](const Ref<Transform>& t) { return t && t.get() == drivePosition; });
}

void DriveUiPointer::IndicateCar(Transform* drivePosition) {
    // A second routine for the same window would put a second arrow on it.
    if (!drivePosition || IsIndicated(drivePosition)) return;
    driveInicated.emplace_back(drivePosition);
    // Switched off, the window gets its arrow when the pointer is switched on again.
    StartRoutine(Indicate(drivePosition));
}

// Only the list changes here, and dead references leave it too. The window's routine sees the
// change at the top of its loop and removes the arrow itself.
void DriveUiPointer::UnIndicate(Transform* drivePosition) {
    driveInicated.erase(
        std::remove_if(driveInicated.begin(), driveInicated.end(),
                       [&](const Ref<Transform>& t) { return !t || t.get() == drivePosition; }),
        driveInicated.end());
}

void DriveUiPointer::IndicateCarObject(GameObject* drivePosition) {
    if (drivePosition) IndicateCar(&drivePosition->transform());
}

void DriveUiPointer::UnIndicateObject(GameObject* drivePosition) {
    if (drivePosition) UnIndicate(&drivePosition->transform());
}

// On an 800 x 480 screen the margins are 100 and 60. With the centre at (400, 240) and a way of
// (3, 4), the unit way (0.6, 0.8) times half the height, 240, gives (544, 432); y is then clamped
// to 480 - 180 = 300. The angle is about 53 degrees.
DriveUiPointer::Placement DriveUiPointer::ArrowPlacement(Vector3 window, Vector2 toWindow,
                                                         Vector3 centre, int width, int height) {
    const int mx = width / 8;
    const int my = height / 8;
    Placement p;
    p.outside = window.x < mx || window.x > width - mx || window.y < my || window.y > height - my;
    const float length = std::sqrt(toWindow.x * toWindow.x + toWindow.y * toWindow.y);
    // With the player right at the window there is no direction: the arrow stays at the centre,
    // clamped, with angle 0.
    const Vector2 u = length > 0.00001f ? toWindow / length : Vector2{0, 0};
    const float half = static_cast<float>(height) * 0.5f;
    const float x =
        std::clamp(centre.x + u.x * half, static_cast<float>(mx), static_cast<float>(width - mx));
    // The arrow keeps clear of the top of the screen, where the counters are.
    const float y = std::clamp(centre.y + u.y * half, static_cast<float>(my),
                               static_cast<float>(height - 3 * my));
    p.position = {x, y, centre.z};
    p.angle = std::fmod(std::atan2(toWindow.y, toWindow.x) * kRadToDeg, 360.0f);
    return p;
}

// The player's way to the window is taken on the ground and seen through the camera: its
// right is the screen's right and its up and forward, laid on the ground, the screen's up.
// (Read in world axes instead, the arrow stood on the wrong side for a camera looking north.)
Vector2 DriveUiPointer::OnScreen(Quaternion cameraRotation, Vector3 from, Vector3 to) {
    // Drops the height and scales to length 1; a vector that is vertical has no ground direction
    // and takes the fallback.
    auto ground = [](Vector3 v, Vector2 otherwise) {
        const Vector2 g{v.x, v.z};
        const float length = std::sqrt(g.x * g.x + g.y * g.y);
        return length > 0.00001f ? g / length : otherwise;
    };
    const Vector2 right = ground(cameraRotation * Vector3(1, 0, 0), {1, 0});
    // Up and forward are added because either one alone can be vertical: forward when the camera
    // looks straight down, up when it looks level. Their sum still has a ground direction in both
    // cases.
    const Vector2 up =
        ground(cameraRotation * Vector3(0, 1, 0) + cameraRotation * Vector3(0, 0, 1), {0, 1});
    const Vector2 d{to.x - from.x, to.z - from.z};
    // Two dot products. For a camera looking along +x, a window 10 units away along +x gives (0,
    // 10), straight up the screen.
    return {d.x * right.x + d.y * right.y, d.x * up.x + d.y * up.y};
}

Routine DriveUiPointer::Indicate(Ref<Transform> drivePosition) {
    if (!drivePosition) co_return;
    GameObject* original = maxIndicator.get();
    if (!original) {
        Log::Info("DriveUiPointer '{}': no maxIndicator; the window '{}' gets no arrow",
                  gameObject().name, drivePosition->gameObject().name);
        co_return;
    }
    const Vector3 w = drivePosition->position();
    Ref<GameObject> copy(&Instantiate(*original, original->transform().parent()));
    copy->SetActive(true);
    // Listed so that OnDisable can find and destroy it.
    arrows_.push_back(copy);
    const Vector3 m = original->transform().position();
    Ref<Transform> arrow(copy->transform().childCount() > 0 ? copy->transform().child(0) : nullptr);
    Ref<Transform> icon(arrow && arrow->childCount() > 1 ? arrow->child(1) : nullptr);

    // The window is checked before each wait, and what may have vanished is checked again after
    // it, since other code runs in between.
    for (;;) {
        // A window destroyed with its car counts as removed.
        if (!drivePosition || !IsIndicated(drivePosition.get())) {
            arrows_.erase(std::remove(arrows_.begin(), arrows_.end(), copy), arrows_.end());
            if (copy) Destroy(*copy);
            co_return;
        }
        co_await Wait::FixedStep();
        // The copy was destroyed from outside, so there is nothing left to steer or clean up.
        if (!copy) co_return;
        // Goes back to the top, where a lost window gets its arrow removed.
        if (!drivePosition) continue;
        Camera* camera = Camera::main();
        Transform* player = playerPos.get();
        // Without a camera or a player the arrow stays as it was until both are there.
        if (!camera || !player) continue;
        const Vector3 v = camera->WorldToScreenPoint(w);
        const Vector2 toWindow =
            OnScreen(camera->transform().rotation(), player->position(), drivePosition->position());
        if (icon) icon->set_rotation(Identity());
        const Placement p = ArrowPlacement(v, toWindow, m, Screen::width(), Screen::height());
        if (p.outside) {
            copy->transform().set_position(p.position);
            copy->SetActive(true);
            if (arrow) arrow->set_localRotation(Identity());
            copy->transform().set_localEulerAngles({0, 0, p.angle});
            continue;
        }
        // The arrow stays two more steps before it hides. With the wait at the top, a window well
        // on screen is therefore looked at every third step.
        co_await Wait::FixedStep();
        co_await Wait::FixedStep();
        // The copy may have been destroyed during the two waits.
        if (copy) copy->SetActive(false);
    }
}

// Content and scripts reach the GameObject variants under the plain names IndicateCar and
// UnIndicate.
CAFE_REGISTER(DriveUiPointer) {
    type.Base<Behaviour>()
        .Field("maxIndicator", &DriveUiPointer::maxIndicator)
        .Field("playerPos", &DriveUiPointer::playerPos)
        .Field("driveInicated", &DriveUiPointer::driveInicated)
        .Method("IndicateCar", &DriveUiPointer::IndicateCarObject)
        .Method("UnIndicate", &DriveUiPointer::UnIndicateObject);
}

}  // namespace cafe
