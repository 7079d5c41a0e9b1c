// The frame-time figures of `cafe play --bench`, and the specks of particle effects.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "render/frame_times.hpp"
#include "render/particle_specks.hpp"

namespace render {
namespace {

// An empty run must read as zeros rather than divide by its count. The percentile is an actual
// sample, never a blend: of three samples, rank 0.95 x 3 = 2.85 goes up to the third smallest, 30.
TEST(FrameTimes, MeanNearestRankPercentileAndWorst) {
    struct Case {
        std::vector<double> samples;
        double mean, p95, max;
    };
    std::vector<double> hundred;
    // Falling order shows that the percentile sorts: the 95th sample added is 6, while the 95th
    // smallest is 95.
    for (int i = 1; i <= 100; ++i) hundred.push_back(double(101 - i));  // 100 down to 1
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{16.0}, 16, 16, 16},
        {{10, 30, 20}, 20, 30, 30},
        {hundred, 50.5, 95, 100},
    };
    for (const Case& c : cases) {
        FrameTimes t;
        for (double s : c.samples) t.Add(s);
        EXPECT_EQ(t.count(), c.samples.size());
        EXPECT_DOUBLE_EQ(t.Mean(), c.mean);
        EXPECT_DOUBLE_EQ(t.Percentile(0.95), c.p95);
        EXPECT_DOUBLE_EQ(t.Max(), c.max);
    }
}

// Each test sets `time` itself, and the fixed seed makes separate calls comparable speck by speck.
SpeckSource Burst() {
    SpeckSource s;
    s.origin = {0, 1, 0};
    s.playing = true;
    s.burstCount = 20;
    s.startSpeed = 2;
    s.startLifetime = 1;
    s.seed = 7;
    return s;
}

TEST(Specks, ABurstFliesOutTogetherAndFadesAway) {
    SpeckSource s = Burst();
    std::vector<Particle> specks;
    s.time = 0.5f;
    MakeSpecks(s, specks);
    ASSERT_EQ(specks.size(), 20u);
    for (const Particle& p : specks) {
        // Speed 2 for 0.5 s puts each speck 1 unit from the origin, whatever its direction.
        EXPECT_NEAR(glm::length(p.position - s.origin), 1.0f, 1e-4);  // speed x age
        EXPECT_GE(p.position.y, s.origin.y);                          // outward and up
        EXPECT_LT(p.size, s.startSize);
    }
    std::vector<Particle> late;
    s.time = 0.9f;
    MakeSpecks(s, late);
    ASSERT_EQ(late.size(), 20u);
    EXPECT_LT(late[0].color.a, specks[0].color.a);
    std::vector<Particle> gone;
    // The lifetime's end is exclusive: at an age of exactly 1 s the specks are already gone.
    s.time = 1.0f;
    MakeSpecks(s, gone);
    EXPECT_TRUE(gone.empty());
}

TEST(Specks, TheSamePlayLooksTheSameAndAnotherPlayDiffers) {
    SpeckSource s = Burst();
    s.time = 0.3f;
    std::vector<Particle> a, b, c;
    MakeSpecks(s, a);
    MakeSpecks(s, b);
    s.seed = 8;
    MakeSpecks(s, c);
    ASSERT_EQ(a.size(), c.size());
    EXPECT_EQ(a[3].position, b[3].position);
    // One speck stands for the play: the positions follow from the seed, with nothing carried over
    // between calls.
    EXPECT_NE(a[3].position, c[3].position);
}

TEST(Specks, GravityPullsSpecksDown) {
    SpeckSource s = Burst();
    s.time = 0.8f;
    std::vector<Particle> light, heavy;
    MakeSpecks(s, light);
    s.gravityModifier = 1;
    MakeSpecks(s, heavy);
    ASSERT_EQ(light.size(), heavy.size());
    // The shared seed cancels the launch velocity, leaving only the fall: half of 9.81 times 0.8
    // squared, about 3.14 units.
    EXPECT_NEAR(light[0].position.y - heavy[0].position.y, 0.5f * 9.81f * 0.64f, 1e-3);
}

TEST(Specks, AStreamKeepsOneLifetimeOfSpecksOutWhilePlaying) {
    SpeckSource s = Burst();
    s.burstCount = 0;
    s.loop = true;
    s.rateOverTime = 10;
    s.time = 5;
    std::vector<Particle> playing;
    MakeSpecks(s, playing);
    // Five lifetimes in, the stream is steady: 10 a second living 1 s leaves about 10 out, give or
    // take one at the ends of the span.
    EXPECT_NEAR(double(playing.size()), 10.0, 1.0);
    s.playing = false;  // stopped: no more come
    std::vector<Particle> stopped;
    MakeSpecks(s, stopped);
    EXPECT_TRUE(stopped.empty());
    s.playing = true;
    // Uncapped, this rate would keep a million specks out at once.
    s.rateOverTime = 1e6f;  // never more than the cap
    std::vector<Particle> capped;
    MakeSpecks(s, capped);
    EXPECT_EQ(capped.size(), std::size_t(kMaxSpecks));
}

}  // namespace
}  // namespace render
