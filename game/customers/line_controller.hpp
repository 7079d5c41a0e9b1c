#pragma once
// LineController: the path line on the floor that leads the player to a target (the tutorial,
// the way pointers, the drive-thru). While it is on it asks the navigation mesh for a path
// from just beside the target to the player every physics step and lays its child segments
// along the corners; when no path is found it keeps showing what it drew last.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace cafe {

class LineController : public engine::Behaviour {
  public:
    // Segments other than the last are stretched by this much (and one unit more) so that
    // neighbours overlap at the corners.
    static constexpr float kSegmentStretch = 1.16f;

    engine::Ref<engine::Transform> startPoint;  // the player's end
    engine::Ref<engine::Transform> endPoint;    // the target's end
    bool set = false;                           // the line is being drawn
    std::vector<engine::Vector3> corners;       // the corners of the path drawn last
    engine::Vector3 rotateTo{0, 0, 0};  // Euler degrees applied to every aimed segment, own space
    float baseScale = 5;                // segment width and length factor

    // Draws from `start` (the player) to `end` (the target) from the next physics step on,
    // until SetWork(false).
    void SetEnds(engine::Transform& start, engine::Transform& end);
    // Switches drawing on or off; off hides every segment.
    void SetWork(bool state);

    // Starts one TryDrawPath per physics step while `set` holds.
    void FixedUpdate() override;

    // Finds a path from the first of the source points around `endPoint` that has one to the
    // player, and draws it; with none it waits for the end of the frame and leaves the line.
    engine::Routine TryDrawPath();
    // Lays segment s between corners s and s+1, hides the children left over.
    void DrawPath(const std::vector<engine::Vector3>& pathCorners);

    // The drawn length of a segment spanning `distance` units: never below `scale`; the last
    // segment is distance x scale x 1.16, the others (distance + 1) x scale x 1.16 in whole
    // units.
    static float SegmentLength(float distance, float scale, bool last);
    // The points beside `end` tried in order as the path's source: 1.5 ahead, 2 behind, 1
    // behind, 1.5 to the right, 1.5 to the left.
    static std::vector<engine::Vector3> SourcePoints(const engine::Transform& end);

    // For content and scripts: the line toward that object from the player (null: the line
    // stops).
    void SetEndsTo(engine::Object* target);

  private:
    // What the path drawn last was found from. While all of it holds, the same search would
    // find the same path and lay the segments where they are: the step draws nothing anew
    // (a player standing at a station asked for the same path fifty times a second).
    struct Drawn {
        bool valid = false;
        const engine::Transform* start = nullptr;
        const engine::Transform* end = nullptr;
        engine::Vector3 startAt{0, 0, 0}, endAt{0, 0, 0};
        engine::Quaternion endTurn{1, 0, 0, 0};
        unsigned meshVersion = 0;
        engine::Vector3 rotateTo{0, 0, 0};
        float baseScale = 0;
        int children = 0;
        bool operator==(const Drawn&) const = default;
    };
    // How a segment was laid last: while these hold and nothing moved it since (its
    // transform's version), laying it again would write what it has (a player on the move
    // changes the segment nearest them, the rest of the line stands).
    struct Laid {
        engine::Vector3 from{0, 0, 0}, to{0, 0, 0};
        bool last = false;
        float baseScale = 0;
        engine::Vector3 rotateTo{0, 0, 0};
        const engine::Transform* segment = nullptr;
        unsigned version = 0;
        bool operator==(const Laid&) const = default;
    };
    // A copy of the line has segments of its own to draw: it starts with nothing drawn.
    struct LastDrawn {
        Drawn from;
        std::vector<Laid> laid;  // by child index
        LastDrawn() = default;
        LastDrawn(const LastDrawn&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
        LastDrawn& operator=(const LastDrawn&) { return *this; }
    };
    Drawn WhatIsDrawnFrom() const;
    bool overflowLogged_ = false;  // a path longer than the line was reported once
    LastDrawn drawn_;
};

}  // namespace cafe
