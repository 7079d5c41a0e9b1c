#pragma once
// ViewVolume: the six planes bounding what the camera can show, to leave out of a frame
// what lies wholly outside it before the GL driver spends work on it. Boxes are tested
// whole: one that straddles a plane counts as seen.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "render/shadow_blobs.hpp"

namespace render {

class ViewVolume {
  public:
    // `viewProjection` maps the world to GL clip space.
    explicit ViewVolume(const glm::mat4& viewProjection);

    // False only when the box lies wholly on the outer side of one of the planes.
    bool MaySee(const Bounds& box) const;

  private:
    glm::vec4 planes_[6];  // xyz: inward normal, w: offset
};

// Takes out the blobs that lie wholly outside the view: a whole cafe throws shadows in both
// halls, most of them out of the camera's sight.
void LeaveOutUnseenBlobs(const ViewVolume& sight, std::vector<ShadowBlob>& blobs);

}  // namespace render
