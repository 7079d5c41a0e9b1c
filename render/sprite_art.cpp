/*
 * Paints small square pictures by name from discs, rings, boxes, strokes and polygons. Positions
 * and sizes are shares of the picture, from 0 to 1 with y growing upwards, so one recipe serves
 * any resolution. Later calls cover earlier ones, which is why dark outlines come before their
 * fills and details come last. PaintSprite picks the recipe and returns the finished image, while
 * SpriteNames lists what can be asked for, in an order that IsIcon and SpriteLibrary's layers
 * depend on.
 */
#include "render/sprite_art.hpp"

#include <algorithm>
#include <cmath>

#include "render/sprite_painter.hpp"

namespace render {
namespace {

using glm::vec2;
using glm::vec4;

const vec4 kWhite{1, 1, 1, 1};
const vec4 kInk{0.16f, 0.13f, 0.12f, 1};  // the dark outline most icons carry

// The darker disc shows as a rim 0.06 wide around the face, from 0.40 to 0.46. The pale spot goes
// on last, over the ring and the face.
void Coin(SpritePainter& p) {
    p.Disc({0.5f, 0.5f}, 0.46f, {0.80f, 0.52f, 0.07f, 1});
    p.Disc({0.5f, 0.5f}, 0.40f, {0.99f, 0.78f, 0.18f, 1});
    p.Ring({0.5f, 0.5f}, 0.31f, 0.035f, {0.86f, 0.60f, 0.10f, 1});
    p.Box({0.5f, 0.5f}, {0.055f, 0.17f}, 0.05f, {0.86f, 0.60f, 0.10f, 1});
    p.Disc({0.36f, 0.66f}, 0.07f, {1, 1, 1, 0.55f});
}

// The same points are painted twice, first widened by 0.045 in a darker colour, so the border
// follows the star's outline.
void Star(SpritePainter& p) {
    std::vector<vec2> star = StarPoints({0.5f, 0.47f}, 0.44f, 0.21f, 5);
    p.Polygon(star, {0.78f, 0.47f, 0.05f, 1}, 0.045f);
    p.Polygon(star, {1.0f, 0.80f, 0.16f, 1});
    p.Polygon(StarPoints({0.5f, 0.5f}, 0.24f, 0.11f, 5), {1.0f, 0.90f, 0.45f, 1});
}

void Pizza(SpritePainter& p) {
    p.Disc({0.5f, 0.5f}, 0.46f, {0.78f, 0.48f, 0.20f, 1});
    p.Disc({0.5f, 0.5f}, 0.38f, {1.0f, 0.80f, 0.32f, 1});
    // The farthest spot lies about 0.26 from the centre, so with its radius of 0.065 it ends near
    // 0.33, inside the cheese at 0.38.
    const vec2 spots[] = {{0.36f, 0.62f}, {0.63f, 0.66f}, {0.55f, 0.44f},
                          {0.33f, 0.38f}, {0.68f, 0.33f}, {0.47f, 0.24f}};
    for (vec2 s : spots) p.Disc(s, 0.065f, {0.78f, 0.16f, 0.10f, 1});
    // Three full diameters, 60 degrees apart, make six slices. They come after the toppings so
    // that the cuts run across them.
    for (int i = 0; i < 3; ++i) {
        float a = 3.14159265f * float(i) / 3.0f;
        vec2 d(std::sin(a), std::cos(a));
        p.Segment(vec2(0.5f) - d * 0.38f, vec2(0.5f) + d * 0.38f, 0.014f, {0.70f, 0.45f, 0.18f, 1});
    }
}

void Pasta(SpritePainter& p) {
    p.Disc({0.5f, 0.5f}, 0.47f, {0.72f, 0.74f, 0.78f, 1});
    p.Disc({0.5f, 0.5f}, 0.43f, kWhite);
    p.Ring({0.5f, 0.5f}, 0.34f, 0.02f, {0.85f, 0.87f, 0.90f, 1});
    p.Disc({0.5f, 0.5f}, 0.27f, {0.98f, 0.82f, 0.38f, 1});
    // The largest ring stays inside the 0.27 disc, so no strand spills onto the plate.
    for (float r : {0.08f, 0.15f, 0.22f}) p.Ring({0.5f, 0.5f}, r, 0.022f, {0.88f, 0.66f, 0.22f, 1});
    p.Disc({0.5f, 0.52f}, 0.11f, {0.84f, 0.20f, 0.10f, 1});
    p.Polygon({{0.52f, 0.60f}, {0.60f, 0.68f}, {0.66f, 0.62f}, {0.58f, 0.56f}},
              {0.25f, 0.62f, 0.22f, 1});
}

// Both outlines are painted before either glass part; otherwise the neck's outline would cross the
// body. The body ends at y = 0.67 and the neck begins at 0.62, so the two fills overlap and leave
// no seam.
void Bottle(SpritePainter& p) {
    const vec4 glass{0.18f, 0.58f, 0.30f, 1};
    p.Box({0.5f, 0.36f}, {0.18f, 0.31f}, 0.09f, kInk, 0.03f);
    p.Box({0.5f, 0.76f}, {0.075f, 0.14f}, 0.03f, kInk, 0.03f);
    p.Box({0.5f, 0.36f}, {0.18f, 0.31f}, 0.09f, glass);
    p.Box({0.5f, 0.76f}, {0.075f, 0.14f}, 0.03f, glass);
    p.Box({0.5f, 0.91f}, {0.09f, 0.045f}, 0.02f, {0.85f, 0.18f, 0.15f, 1});
    // As wide as the glass, so the label runs from edge to edge without covering the outline. The
    // highlight follows it and therefore shines over the label too.
    p.Box({0.5f, 0.34f}, {0.18f, 0.1f}, 0.0f, {0.97f, 0.93f, 0.82f, 1});
    p.Box({0.40f, 0.45f}, {0.025f, 0.18f}, 0.025f, {1, 1, 1, 0.35f});
}

void Arrow(SpritePainter& p) {
    // Starts at the tip and is mirrored about x = 0.5 (0.9 with 0.1, 0.66 with 0.34); change
    // points in pairs to keep it straight.
    std::vector<vec2> arrow = {{0.5f, 0.95f},  {0.9f, 0.52f},  {0.66f, 0.52f}, {0.66f, 0.06f},
                               {0.34f, 0.06f}, {0.34f, 0.52f}, {0.1f, 0.52f}};
    p.Polygon(arrow, kInk, 0.035f);
    p.Polygon(arrow, kWhite);
}

void Lock(SpritePainter& p) {
    const vec4 steel{0.62f, 0.64f, 0.70f, 1};
    // A whole ring is enough for the shackle, because the body, whose top is at 0.58, is painted
    // over its lower half.
    p.Ring({0.5f, 0.60f}, 0.19f, 0.13f, kInk);
    p.Ring({0.5f, 0.60f}, 0.19f, 0.07f, steel);
    p.Box({0.5f, 0.32f}, {0.33f, 0.26f}, 0.07f, kInk, 0.035f);
    p.Box({0.5f, 0.32f}, {0.33f, 0.26f}, 0.07f, {0.98f, 0.74f, 0.20f, 1});
    // The disc and the bar below it overlap between y = 0.305 and 0.34, so they read as one
    // keyhole.
    p.Disc({0.5f, 0.37f}, 0.065f, kInk);
    p.Box({0.5f, 0.26f}, {0.03f, 0.08f}, 0.02f, kInk);
}

void Crate(SpritePainter& p) {
    // A cardboard box of stock, seen from the front, with its taped flaps.
    const vec4 card{0.82f, 0.60f, 0.36f, 1}, shade{0.66f, 0.45f, 0.25f, 1};
    p.Box({0.5f, 0.45f}, {0.38f, 0.33f}, 0.04f, kInk, 0.035f);
    p.Box({0.5f, 0.45f}, {0.38f, 0.33f}, 0.04f, card);
    // The flaps share the body's top edge, 0.78, and end at 0.62, where the last stroke draws the
    // line beneath them.
    p.Box({0.5f, 0.70f}, {0.38f, 0.08f}, 0.03f, shade);
    p.Box({0.5f, 0.55f}, {0.07f, 0.23f}, 0.0f, {0.95f, 0.88f, 0.70f, 1});
    p.Segment({0.18f, 0.62f}, {0.82f, 0.62f}, 0.012f, kInk);
}

void Till(SpritePainter& p) {
    // A cash register: a body with a screen, keys and a drawer.
    const vec4 body{0.30f, 0.34f, 0.42f, 1};
    p.Box({0.5f, 0.36f}, {0.40f, 0.24f}, 0.05f, kInk, 0.035f);
    p.Box({0.5f, 0.36f}, {0.40f, 0.24f}, 0.05f, body);
    // The screen's lower edge meets the body's top at y = 0.60. Its outline comes after the body,
    // so it stays visible along that joint.
    p.Box({0.62f, 0.72f}, {0.20f, 0.12f}, 0.03f, kInk, 0.03f);
    p.Box({0.62f, 0.72f}, {0.20f, 0.12f}, 0.03f, {0.55f, 0.90f, 0.60f, 1});
    // The keys are centred at x = 0.26, 0.38 and 0.50 and y = 0.46 and 0.35; the lowest edge,
    // 0.315, stays clear of the drawer's top at 0.22.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.Box({0.26f + 0.12f * float(col), 0.46f - 0.11f * float(row)}, {0.04f, 0.035f}, 0.01f,
                  {0.90f, 0.90f, 0.92f, 1});
    p.Box({0.5f, 0.17f}, {0.34f, 0.05f}, 0.02f, {0.98f, 0.78f, 0.18f, 1});
}

void Worker(SpritePainter& p) {
    // A person in an apron: head, shoulders and body, the apron in front.
    p.Disc({0.5f, 0.74f}, 0.15f, {0.96f, 0.80f, 0.64f, 1});
    p.Box({0.5f, 0.33f}, {0.27f, 0.24f}, 0.12f, {0.29f, 0.55f, 0.80f, 1});
    p.Box({0.5f, 0.30f}, {0.13f, 0.20f}, 0.04f, {0.97f, 0.97f, 0.95f, 1});
    // Painted after the head and reaching down to 0.83, so it covers the top of the head, which
    // ends at 0.89.
    p.Box({0.5f, 0.88f}, {0.17f, 0.05f}, 0.02f, {0.97f, 0.97f, 0.95f, 1});
}

void Bolt(SpritePainter& p) {
    // A lightning bolt: faster.
    const vec4 yellow{1.0f, 0.85f, 0.20f, 1};
    // Each stroke starts where the previous one ends. The corners map onto each other under a half
    // turn about the centre, which keeps the bolt balanced.
    p.Segment({0.62f, 0.90f}, {0.36f, 0.50f}, 0.12f, yellow);
    p.Segment({0.36f, 0.50f}, {0.64f, 0.50f}, 0.12f, yellow);
    p.Segment({0.64f, 0.50f}, {0.38f, 0.10f}, 0.12f, yellow);
}

// The sounds switch: a loudspeaker with two waves before it (white, tinted by its image).
void Speaker(SpritePainter& p) {
    p.Polygon({{0.14f, 0.38f},
               {0.30f, 0.38f},
               {0.52f, 0.18f},
               {0.52f, 0.82f},
               {0.30f, 0.62f},
               {0.14f, 0.62f}},
              kWhite);
    for (float r : {0.16f, 0.30f}) {
        const int parts = 6;
        // Six chords stand in for an arc from -0.8 to 0.8 radians, opening to the right. Each
        // chord ends at the angle where the next begins, so the wave has no gaps.
        for (int i = 0; i < parts; ++i) {
            const float a0 = -0.8f + 1.6f * float(i) / parts,
                        a1 = -0.8f + 1.6f * float(i + 1) / parts;
            p.Segment({0.54f + r * std::cos(a0), 0.5f + r * std::sin(a0)},
                      {0.54f + r * std::cos(a1), 0.5f + r * std::sin(a1)}, 0.055f, kWhite);
        }
    }
}

// The music switch: two quavers joined by their beam.
void Note(SpritePainter& p) {
    // The second note is the first moved by (0.40, 0.06), head and stem alike, and the beam climbs
    // by the same amount; move them together.
    p.Disc({0.30f, 0.26f}, 0.11f, kWhite);
    p.Disc({0.70f, 0.32f}, 0.11f, kWhite);
    p.Segment({0.39f, 0.27f}, {0.39f, 0.80f}, 0.06f, kWhite);
    p.Segment({0.79f, 0.33f}, {0.79f, 0.86f}, 0.06f, kWhite);
    p.Segment({0.39f, 0.78f}, {0.79f, 0.84f}, 0.12f, kWhite);
}

void Chevron(SpritePainter& p) {
    // Pointing along +y, with space above and below so that repeats stand apart.
    p.Segment({0.18f, 0.34f}, {0.5f, 0.66f}, 0.16f, kWhite);
    p.Segment({0.82f, 0.34f}, {0.5f, 0.66f}, 0.16f, kWhite);
}

}  // namespace

// The order carries meaning: a name's index becomes its texture layer in SpriteLibrary::Build, and
// IsIcon takes "coin" as the first icon. SpriteLibrary::Layer answers "white" and "blob" with
// constants instead of looking them up, so their places must keep matching those.
const std::vector<std::string>& SpriteNames() {
    static const std::vector<std::string> names = {
        "white", "circle", "blob", "ring",   "rounded", "chevron", "speaker",
        "note",  "coin",   "star", "pizza",  "pasta",   "bottle",  "arrow",
        "lock",  "box",    "till", "worker", "bolt"};
    return names;
}

// True from "coin" to the end of the list, so "star" is an icon and "note" is not. Only whole
// names match: "pasta_2" gives false, although SpriteLibrary::Layer would show it as pasta.
bool IsIcon(const std::string& name) {
    const auto& n = SpriteNames();
    auto it = std::find(n.begin(), n.end(), name);
    return it != n.end() && it >= std::find(n.begin(), n.end(), "coin");
}

// A new picture needs both a branch here and an entry in SpriteNames. With the entry alone, the
// empty image returned at the end is filled up with zeros by SpriteLibrary::Paint and becomes a
// transparent layer.
Image PaintSprite(const std::string& name, int size) {
    SpritePainter p(size);
    if (name == "white")
        p.Box({0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f, kWhite, 0.01f);
    else if (name == "circle")
        p.Disc({0.5f, 0.5f}, 0.49f, kWhite);
    else if (name == "blob")
        p.SoftSpot({0.5f, 0.5f}, 0.5f, kWhite);
    else if (name == "ring")
        p.Ring({0.5f, 0.5f}, 0.42f, 0.12f, kWhite);
    else if (name == "rounded")
        p.Box({0.5f, 0.5f}, {0.5f, 0.5f}, kRoundedCornerShare, kWhite);
    else if (name == "chevron")
        Chevron(p);
    else if (name == "coin")
        Coin(p);
    else if (name == "star")
        Star(p);
    else if (name == "pizza")
        Pizza(p);
    else if (name == "pasta")
        Pasta(p);
    else if (name == "bottle")
        Bottle(p);
    else if (name == "arrow")
        Arrow(p);
    else if (name == "lock")
        Lock(p);
    else if (name == "box")
        Crate(p);
    else if (name == "till")
        Till(p);
    else if (name == "worker")
        Worker(p);
    else if (name == "bolt")
        Bolt(p);
    else if (name == "speaker")
        Speaker(p);
    else if (name == "note")
        Note(p);
    else
        return Image();
    return p.Finish();
}

}  // namespace render
