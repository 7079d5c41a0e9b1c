#pragma once
// TutorPointOn: a way pointer on something that has just become affordable (a building's
// purchase spot). Once the wallet holds `moneyTarget`, it takes the camera for a moment: the
// camera glides to this object, holds, glides back, and the player stands still meanwhile. A
// pointer that shows the way also puts an arrow on the object and draws the path line from the
// player to it until the player is within 5 units. Each pointer fires once per device (saved
// as it fires) and only one camera show runs at a time. The show runs in real time, so it goes
// on while the game is frozen by an advert.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace cafe {

class CamController;
class LineController;
class PlayerMovement;

class TutorPointOn : public engine::Behaviour {
  public:
    // True while any pointer runs its camera show.
    static bool isInProgress;

    float waiting = 0;       // seconds after the object is enabled before watching the wallet
    bool showTheWay = true;  // arrow and path line as well as the camera show
    int moneyTarget = 200;   // the wallet amount that fires the pointer
    engine::Ref<engine::GameObject> arrow;  // shown over the object; may be empty
    engine::Ref<LineController> line;       // the path line; may be empty

    static constexpr float kNearEnough = 5.0f;  // the player is there: arrow and line go

    // Every time the object is enabled.
    void OnEnable() override;
    // A show cut short gives the camera and the player back and lets the next pointer run.
    void OnDisable() override;

    // The delays, the wait for its turn, then PointOn or PointOnNoWay unless it fired before.
    engine::Routine GetReady();
    // The show with arrow and path line, then guiding until the player is near.
    engine::Routine PointOn();
    // The camera show alone.
    engine::Routine PointOnNoWay();

    // name + moneyTarget + "_Pointed".
    std::string PointedKey() const;
    // Whether this pointer has fired on this device.
    bool Pointed() const;

  private:
    // Wallet at or above the target, checked every 2 s of real time; then its turn.
    engine::Routine WaitForMoneyAndTurn();
    // The camera part shared by both shows: on the object for `hold` seconds, back, the
    // player released.
    engine::Routine CameraShow(float hold);
    void BeginShow();
    void EndShow();
    engine::Transform* Player() const;
    void ShowLine(bool on);
    void HideArrow();

    engine::Ref<CamController> cam_;
    engine::Ref<PlayerMovement> movement_;
    engine::Ref<engine::Transform> cameraTarget_;  // what the camera followed before the show
    bool holdsShow_ = false;                       // this pointer set isInProgress
    bool frozePlayer_ = false;                     // this pointer disabled the player's movement
    bool guiding_ = false;                         // its path line is on
};

}  // namespace cafe
