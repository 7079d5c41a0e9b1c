/*
 * Works out overlaps, nearest points and sphere sweeps for boxes, spheres and capsules placed in
 * the world. A sphere is handled as a capsule whose segment has no length, so pair tests come down
 * to round-round, box-round and box-box, and Penetration picks among them. Box work is mostly done
 * in the box's own frame, reached through ToLocal and DirToLocal. SphereSweep grows the target by
 * the moving radius and casts a ray at it, then rebuilds the contact point on the shape at its
 * real size. No state is kept between calls.
 */
#include "engine/physics/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Lengths at or below this are not used as divisors when a direction is normalized; a fallback
// direction is taken instead.
constexpr float kTiny = 1e-6f;
// Start value for nearest-hit searches, so that any finite hit replaces it.
constexpr float kInf = std::numeric_limits<float>::infinity();

float Clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

// Projects p onto the line and clamps to the ends. A segment shorter than about 1e-6 counts as the
// point a, which avoids dividing by zero and is the normal case for a sphere.
Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 < 1e-12f) return a;
    return a + ab * Clamp01(glm::dot(p - a, ab) / len2);
}

// A direction to part two shapes whose centres coincide: up, unless that runs along `axis`.
Vector3 FallbackNormal(Vector3 axis) {
    // 0.9 means within about 26 degrees of vertical. A sphere passes a zero axis, fails the length
    // test and gets up.
    const float len = glm::length(axis);
    if (len > kTiny && std::fabs(axis.y) > 0.9f * len) return {1, 0, 0};
    return {0, 1, 0};
}

// Puts the smallest way first. Face ways are preferred over edge ways of nearly the same
// depth: they rest steadier.
void SmallestFirst(Contact& c, const bool* edge) {
    // The 5% handicap affects only the choice, not the stored depth. An edge way of 0.97 counts as
    // 1.02 and loses to a face way of 1.0, while one of 0.9 counts as 0.945 and wins.
    auto key = [&](int i) {
        const float d = c.ways[static_cast<std::size_t>(i)].depth;
        return edge && edge[i] ? d * 1.05f : d;
    };
    int best = 0;
    for (int i = 1; i < c.count; ++i)
        if (key(i) < key(best)) best = i;
    // The swap leaves the remaining ways unsorted, and the `edge` flags no longer match the
    // entries by index afterwards.
    std::swap(c.ways[0], c.ways[static_cast<std::size_t>(best)]);
}

bool IsRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }

// Dot products with the axes undo the box's rotation; this needs the axes to be unit and
// perpendicular, as WorldShape::Box makes them. Distances are therefore the same in both frames.
Vector3 ToLocal(const WorldShape& box, Vector3 p) {
    const Vector3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}
Vector3 DirToLocal(const WorldShape& box, Vector3 d) {
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}
Vector3 ToWorldDir(const WorldShape& box, Vector3 l) {
    return box.axes[0] * l.x + box.axes[1] * l.y + box.axes[2] * l.z;
}

// Negative inside the box: the distance to its nearest face.
float SignedDistanceToBox(const WorldShape& box, Vector3 p) {
    const Vector3 l = ToLocal(box, p);
    // Each component says how far p lies beyond the faces on that axis, negative when between
    // them. With half sizes of 1, (4, 5, 0) gives (3, 4, -1) and a distance of 5; (0.5, 0, 0.2)
    // gives -0.5, from the x face.
    const Vector3 q = glm::abs(l) - box.half;
    const float outside = glm::length(glm::max(q, Vector3(0)));
    const float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    return outside + inside;
}

// Round shape (sphere or capsule) against round shape.
bool RoundRound(const WorldShape& s1, const WorldShape& s2, Contact& out) {
    float s = 0, t = 0;
    ClosestOnSegments(s1.a, s1.b, s2.a, s2.b, s, t);
    const Vector3 c1 = s1.a + (s1.b - s1.a) * s;
    const Vector3 c2 = s2.a + (s2.b - s2.a) * t;
    const Vector3 v = c2 - c1;
    const float d = glm::length(v);
    // Radii 1 and 0.5 with the nearest segment points 1.2 apart give a depth of 0.3. Mere touching
    // gives 0 and does not count as overlap.
    const float depth = s1.radius + s2.radius - d;
    if (depth <= 0) return false;
    out.count = 1;
    out.ways[0].normal = d > kTiny ? v / d : FallbackNormal(s1.b - s1.a);
    out.ways[0].depth = depth;
    return true;
}

// Box (first) against a round shape (second).
bool BoxRound(const WorldShape& box, const WorldShape& round, Contact& out) {
    // The point of the round shape's segment deepest toward the box: signed distance is
    // convex along the segment, so a golden-section search finds its minimum.
    Vector3 p = round.a;
    // A sphere has a single point to test, so the search is skipped.
    if (glm::dot(round.b - round.a, round.b - round.a) > 1e-12f) {
        const float g = 0.61803398875f;
        float lo = 0, hi = 1;
        float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        auto f = [&](float t) {
            return SignedDistanceToBox(box, round.a + (round.b - round.a) * t);
        };
        float f1 = f(x1), f2 = f(x2);
        // Each round keeps 0.618 of the interval and reuses one of the two probes, so it costs one
        // new distance. After 28 rounds about a millionth of the segment is left.
        for (int i = 0; i < 28; ++i) {
            // For a convex function, f1 <= f2 means a minimum lies in [lo, x2], so the part beyond
            // x2 can go.
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - g * (hi - lo);
                f1 = f(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + g * (hi - lo);
                f2 = f(x2);
            }
        }
        const float t = (lo + hi) * 0.5f;
        // The ends may be nearer still when the search landed on a plateau.
        float best = f(t);
        p = round.a + (round.b - round.a) * t;
        for (Vector3 end : {round.a, round.b})
            if (float fe = SignedDistanceToBox(box, end); fe < best) {
                best = fe;
                p = end;
            }
    }
    const Vector3 l = ToLocal(box, p);
    // Clamping gives the box point nearest to p. When p is inside the box nothing changes, diff is
    // zero, and only the face ways below apply.
    const Vector3 q = glm::clamp(l, -box.half, box.half);
    const Vector3 diff = l - q;
    const float dist = glm::length(diff);
    out.count = 0;
    if (dist > kTiny) {
        // With the deepest point outside the box, its distance alone decides whether the shapes
        // meet, so this is the one place that reports no overlap.
        if (round.radius - dist <= 0) return false;
        out.ways[0] = {ToWorldDir(box, diff / dist), round.radius - dist};
        out.count = 1;
    }
    // The six faces: how far the whole round shape must go along each to clear the box.
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.0f, -1.0f}) {
            const Vector3 n = box.axes[static_cast<std::size_t>(i)] * sign;
            const float lowest =
                std::min(glm::dot(round.a - box.center, n), glm::dot(round.b - box.center, n));
            // The end lying furthest back along n sets the depth. For half size 1 and a sphere of
            // radius 0.5 centred 1.2 along the axis, the near face gives 1 - 1.2 + 0.5 = 0.3 and
            // the opposite one 1 + 1.2 + 0.5 = 2.7.
            const float depth = box.half[i] - lowest + round.radius;
            out.ways[static_cast<std::size_t>(out.count++)] = {n, depth};
        }
    SmallestFirst(out, nullptr);
    return true;
}

// Separating axis test: two boxes are apart exactly when their projections leave a gap on one of 3
// + 3 face axes or 9 edge cross products. Those 15 axes are also the capacity of Contact::ways.
// When it returns false, `out` may already hold ways from earlier axes, so it must not be read.
bool BoxBox(const WorldShape& A, const WorldShape& B, Contact& out) {
    const Vector3 T = B.center - A.center;
    bool edge[15] = {};
    out.count = 0;
    auto test = [&](Vector3 L, bool isEdge) {
        const float ra = A.half.x * std::fabs(glm::dot(A.axes[0], L)) +
                         A.half.y * std::fabs(glm::dot(A.axes[1], L)) +
                         A.half.z * std::fabs(glm::dot(A.axes[2], L));
        const float rb = B.half.x * std::fabs(glm::dot(B.axes[0], L)) +
                         B.half.y * std::fabs(glm::dot(B.axes[1], L)) +
                         B.half.z * std::fabs(glm::dot(B.axes[2], L));
        const float dist = glm::dot(T, L);
        // ra and rb are the boxes' half widths along L, which must be unit for this to be a
        // distance. Two boxes of half size 1, aligned and 1.5 apart along x, overlap by 1 + 1 -
        // 1.5 = 0.5 there.
        const float overlap = ra + rb - std::fabs(dist);
        if (overlap <= 0) return false;
        edge[out.count] = isEdge;
        // Flipping L by the sign of dist makes the normal point from A toward B, as Separation
        // promises.
        out.ways[static_cast<std::size_t>(out.count++)] = {dist >= 0 ? L : -L, overlap};
        return true;
    };
    for (const Vector3& axis : A.axes)
        if (!test(axis, false)) return false;
    for (const Vector3& axis : B.axes)
        if (!test(axis, false)) return false;
    for (const Vector3& u : A.axes)
        for (const Vector3& v : B.axes) {
            const Vector3 c = glm::cross(u, v);
            const float len = glm::length(c);
            if (len < 1e-4f) continue;  // parallel edges: the face axes decide
            if (!test(c / len, true)) return false;
        }
    SmallestFirst(out, edge);
    return true;
}

// Solves |m + t d| = R for the first t; d must be unit, since the quadratic leaves out its squared
// length. From 5 away, heading straight at a sphere of radius 1: b = -5, cc = 24, disc = 1, t = 4.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float R, float maxT, float& t) {
    const Vector3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - R * R;
    // Starting inside or on the sphere is a hit at 0. Past this test the origin is outside, so b >
    // 0 means the ray is moving away.
    if (cc <= 0) {
        t = 0;
        return true;
    }
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    return t <= maxT;
}

bool RayCapsule(Vector3 o, Vector3 d, Vector3 p, Vector3 q, float R, float maxT, float& t) {
    const Vector3 n = q - p;
    const float nn = glm::dot(n, n);
    if (nn < 1e-12f) return RaySphere(o, d, p, R, maxT, t);
    if (glm::length(o - ClosestOnSegment(o, p, q)) <= R) {
        t = 0;
        return true;
    }
    float best = kInf;
    const Vector3 m = o - p;
    const float md = glm::dot(m, n), nd = glm::dot(d, n);
    // This is nn times the squared sine of the angle between ray and axis. Near zero the ray runs
    // along the capsule and can enter only through an end, so the side test is skipped.
    const float a = nn - nd * nd;
    if (a > 1e-9f * nn) {
        const float k = glm::dot(m, m) - R * R;
        const float c = nn * k - md * md;
        const float b = nn * glm::dot(m, d) - nd * md;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float tc = (-b - std::sqrt(disc)) / a;
            // The hit's place along the axis, scaled by nn: 0 is at p and nn at q. Hits on the
            // endless cylinder beyond those ends are dropped, and the end spheres below cover
            // them.
            const float s = md + tc * nd;
            if (tc >= 0 && s >= 0 && s <= nn) best = tc;
        }
    }
    float ts = 0;
    if (RaySphere(o, d, p, R, maxT, ts)) best = std::min(best, ts);
    if (RaySphere(o, d, q, R, maxT, ts)) best = std::min(best, ts);
    if (best > maxT) return false;
    t = best;
    return true;
}

// A ray in a box's own frame against the box centred at the origin with half sizes `h`.
bool RaySlab(Vector3 o, Vector3 d, Vector3 h, float maxT, float& t) {
    // The ray is cut down to the stretch that lies between the faces of all three axes. Starting
    // tmin at 0 makes a start inside the box a hit at 0 and rules out boxes behind the origin.
    float tmin = 0, tmax = maxT;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them: it misses if it starts outside them,
        // otherwise this axis sets no limit. Skipping also avoids dividing by almost zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

// The rounded box (a box grown by r) is the union of the box grown along each axis alone and
// of the twelve edges grown into capsules.
bool SweepBox(const WorldShape& box, Vector3 o, float r, Vector3 d, float maxT, float& t) {
    const Vector3 lo = ToLocal(box, o), ld = DirToLocal(box, d);
    float best = kInf, ti = 0;
    // Growing every axis at once gives a box that encloses the rounded one, so a miss here settles
    // it cheaply. A hit proves nothing yet, as the corners are too large.
    if (!RaySlab(lo, ld, box.half + Vector3(r), maxT, ti)) return false;
    for (int i = 0; i < 3; ++i) {
        Vector3 h = box.half;
        h[i] += r;
        if (RaySlab(lo, ld, h, maxT, ti)) best = std::min(best, ti);
    }
    if (r > 0) {
        for (int i = 0; i < 3; ++i) {
            // j and k are the other two axes; their four sign pairs pick the four edges parallel
            // to axis i, which makes twelve over the loop.
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            for (float sj : {-1.0f, 1.0f})
                for (float sk : {-1.0f, 1.0f}) {
                    Vector3 p(0), q(0);
                    p[i] = -box.half[i];
                    q[i] = box.half[i];
                    p[j] = q[j] = sj * box.half[j];
                    p[k] = q[k] = sk * box.half[k];
                    // The best hit so far serves as the limit, so only an edge reached no later
                    // can count.
                    if (RayCapsule(lo, ld, p, q, r, std::min(best, maxT), ti))
                        best = std::min(best, ti);
                }
        }
    }
    if (best > maxT) return false;
    t = best;
    return true;
}

}  // namespace

Aabb Aabb::Swept(Vector3 delta) const {
    // Taking both ends covers the way between, since the motion is straight. The box 0..1 moved by
    // (2, -1, 0) spans (0, -1, 0) to (3, 1, 1).
    return {glm::min(min, min + delta), glm::max(max, max + delta)};
}

WorldShape WorldShape::Box(Vector3 center, Quaternion rotation, Vector3 half) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = s.a = s.b = center;
    // The axes must come out unit length, because ToLocal and the overlap depths treat dot
    // products with them as distances.
    const Quaternion q = glm::normalize(rotation);
    s.axes = {q * Vector3(1, 0, 0), q * Vector3(0, 1, 0), q * Vector3(0, 0, 1)};
    s.half = glm::abs(half);
    return s;
}

WorldShape WorldShape::Sphere(Vector3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = s.a = s.b = center;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape WorldShape::Capsule(Vector3 a, Vector3 b, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::fabs(radius);
    return s;
}

Aabb WorldShape::Bounds() const {
    if (kind == ShapeKind::Box) {
        Vector3 e(0);
        // Each axis adds its reach along x, y and z. A cube of half size 1 turned 45 degrees about
        // y reaches 0.707 + 0.707 = 1.414 along x and still 1 along y.
        for (int i = 0; i < 3; ++i) e += glm::abs(axes[static_cast<std::size_t>(i)]) * half[i];
        return {center - e, center + e};
    }
    return {glm::min(a, b) - Vector3(radius), glm::max(a, b) + Vector3(radius)};
}

void WorldShape::Translate(Vector3 delta) {
    // All three points must move together: box code reads `center`, round code reads `a` and `b`.
    center += delta;
    a += delta;
    b += delta;
}

Vector3 WorldShape::ClosestPoint(Vector3 p) const {
    if (kind == ShapeKind::Box) {
        const Vector3 l = glm::clamp(ToLocal(*this, p), -half, half);
        return center + ToWorldDir(*this, l);
    }
    const Vector3 s = ClosestOnSegment(p, a, b);
    const Vector3 v = p - s;
    const float d = glm::length(v);
    // The division is reached only when d exceeds radius, so with the non-negative radius the
    // factories store, d is not zero here.
    return d <= radius ? p : s + v * (radius / d);
}

bool WorldShape::Contains(Vector3 p) const {
    if (kind == ShapeKind::Box) {
        const Vector3 l = glm::abs(ToLocal(*this, p));
        return l.x <= half.x && l.y <= half.y && l.z <= half.z;
    }
    return glm::length(p - ClosestOnSegment(p, a, b)) <= radius;
}

// Minimizes the distance between the two lines over s and t, then brings the result back into both
// segments. Segments of almost no length are handled first because a and e are divisors further
// down.
void ClosestOnSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        s = t = 0;
        return;
    }
    if (a <= eps) {
        s = 0;
        t = Clamp01(f / e);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= eps) {
        t = 0;
        s = Clamp01(-c / a);
        return;
    }
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;
    // Parallel segments make denom vanish and have no single closest pair, so s starts at 0 and
    // the clamping of t corrects it. For (0,0,0)-(2,0,0) against (3,1,0)-(5,1,0), t comes out as
    // -1.5, becomes 0, and s is then 1.
    s = denom > eps * a * e ? Clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    // Once t is moved to an end, the old s no longer fits, so it is computed again for that fixed
    // end.
    if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
    } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
    }
}

bool Penetration(const WorldShape& first, const WorldShape& second, Contact& out) {
    out.count = 0;
    if (IsRound(first) && IsRound(second)) return RoundRound(first, second, out);
    if (!IsRound(first) && !IsRound(second)) return BoxBox(first, second, out);
    if (!IsRound(first)) return BoxRound(first, second, out);
    // BoxRound wants the box first, so its normals point from second to first here and are turned
    // around below.
    if (!BoxRound(second, first, out)) return false;
    for (int i = 0; i < out.count; ++i) out.ways[static_cast<std::size_t>(i)].normal *= -1.0f;
    return true;
}

bool Overlap(const WorldShape& first, const WorldShape& second) {
    // A round shape with an end inside (or near) a box overlaps it: no search needed.
    if (IsRound(first) != IsRound(second)) {
        const WorldShape& box = IsRound(first) ? second : first;
        const WorldShape& round = IsRound(first) ? first : second;
        // Testing the ends can only confirm an overlap. A long capsule may cross the box with its
        // middle alone, so a failed test still goes on to Penetration.
        if (SignedDistanceToBox(box, round.a) < round.radius ||
            SignedDistanceToBox(box, round.b) < round.radius)
            return true;
    }
    Contact c;
    return Penetration(first, second, c);
}

bool SphereSweep(const WorldShape& shape, Vector3 origin, float radius, Vector3 direction,
                 float maxDistance, SweepHit& hit) {
    const float len = glm::length(direction);
    // Written as !(maxDistance >= 0) so that NaN is refused along with negative distances.
    if (len < kTiny || !(maxDistance >= 0) || !std::isfinite(len)) return false;
    // Normalizing here keeps hit.distance in world units even if the caller's direction is not
    // unit, and the ray tests depend on it.
    const Vector3 d = direction / len;
    radius = std::max(radius, 0.0f);
    // Already touching: a hit at the start.
    const Vector3 nearest = shape.ClosestPoint(origin);
    if (glm::length(origin - nearest) <= radius) {
        hit.distance = 0;
        hit.point = nearest;
        hit.normal = -d;
        return true;
    }
    float t = 0;
    // For a round shape, adding the moving radius to its own turns the sweep into a plain ray
    // against a thicker capsule.
    bool met = false;
    if (shape.kind == ShapeKind::Box)
        met = SweepBox(shape, origin, radius, d, maxDistance, t);
    else
        met = RayCapsule(origin, d, shape.a, shape.b, shape.radius + radius, maxDistance, t);
    if (!met) return false;
    // Where the sphere's centre is at contact; it lies off the real surface by the moving radius.
    const Vector3 c = origin + d * t;
    Vector3 surface;
    Vector3 n;
    if (shape.kind == ShapeKind::Box) {
        surface = shape.ClosestPoint(c);
        n = c - surface;
    } else {
        const Vector3 s = ClosestOnSegment(c, shape.a, shape.b);
        n = c - s;
        const float nl = glm::length(n);
        // Uses the shape's own radius, not the grown one, so the point lies on the real surface.
        surface = nl > kTiny ? s + n * (shape.radius / nl) : s;
    }
    const float nl = glm::length(n);
    hit.distance = t;
    hit.point = surface;
    hit.normal = nl > kTiny ? n / nl : -d;
    return true;
}

}  // namespace engine
