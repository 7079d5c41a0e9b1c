#include "render/view_volume.hpp"

#include <algorithm>

namespace render {

ViewVolume::ViewVolume(const glm::mat4& m) {
    // A clip-space point is inside when -w <= x, y, z <= w; each bound is a plane in the
    // world, made of the matrix's last row plus or minus one of the others.
    const glm::vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                              {m[0][1], m[1][1], m[2][1], m[3][1]},
                              {m[0][2], m[1][2], m[2][2], m[3][2]},
                              {m[0][3], m[1][3], m[2][3], m[3][3]}};
    for (int axis = 0; axis < 3; ++axis) {
        planes_[axis * 2] = row[3] + row[axis];
        planes_[axis * 2 + 1] = row[3] - row[axis];
    }
}

bool ViewVolume::MaySee(const Bounds& box) const {
    for (const glm::vec4& p : planes_) {
        // The corner of the box farthest along the plane's inward normal.
        const glm::vec3 corner(p.x >= 0 ? box.hi.x : box.lo.x, p.y >= 0 ? box.hi.y : box.lo.y,
                               p.z >= 0 ? box.hi.z : box.lo.z);
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
    }
    return true;
}

void LeaveOutUnseenBlobs(const ViewVolume& sight, std::vector<ShadowBlob>& blobs) {
    blobs.erase(std::remove_if(blobs.begin(), blobs.end(),
                               [&](const ShadowBlob& b) {
                                   // A hair thick and a little wider: the blob is lifted off
                                   // its surface when drawn.
                                   const glm::vec3 reach(b.radius.x * 1.01f + 0.01f, 0.01f,
                                                         b.radius.y * 1.01f + 0.01f);
                                   return !sight.MaySee({b.centre - reach, b.centre + reach});
                               }),
                blobs.end());
}

}  // namespace render
