/*
 * Turns trigger events into leaf rotations: entering picks an angle from the side of approach,
 * leaving returns both leaves to 0, and Tweens does the movement.
 */
#include "game/stations/door.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/tweens.hpp"

namespace cafe {

using namespace engine;

// The sign of openAngle cancels out, so only the side counts. With 90 degrees and a door at 5,
// entering from 2 gives 90 and from 8 gives -90; vertical doors swap the two.
float Door::LeftLeafAngle(float otherCoord, float doorCoord) const {
    const float s = openAngle * otherCoord > openAngle * doorCoord ? 1.0f : -1.0f;
    const float a = vertical ? -(openAngle * s) : openAngle * s;
    return -a;
}

void Door::SwingTo(float leftAngle) {
    if (!Tweens::Instance) return;
    if (doorL) Tweens::Instance->RotateLocal(Vector3(0, leftAngle, 0), *doorL, kSwingTime);
    if (doorR) Tweens::Instance->RotateLocal(Vector3(0, -leftAngle, 0), *doorR, kSwingTime);
}

void Door::OnTriggerEnter(Collider& other) {
    const Vector3 them = other.transform().position();
    const Vector3 self = transform().position();
    SwingTo(vertical ? LeftLeafAngle(them.z, self.z) : LeftLeafAngle(them.x, self.x));
}

void Door::OnTriggerExit(Collider&) { SwingTo(0); }

CAFE_REGISTER(Door) {
    type.Base<Behaviour>()
        .Field("vertical", &Door::vertical)
        .Field("doorL", &Door::doorL)
        .Field("doorR", &Door::doorR)
        .Field("openAngle", &Door::openAngle);
}

}  // namespace cafe
