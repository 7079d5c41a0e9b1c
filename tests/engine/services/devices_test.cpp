// Haptics and in-app review as the settings and rating components use them.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/services/haptics.hpp"
#include "engine/services/review.hpp"

using namespace engine;

namespace {

// One action in a case's script. The impact is read only for Pulse, so On and Off can leave it at
// its default.
struct HapticsStep {
    enum Op { Enable, Disable, Pulse } op;
    HapticImpact impact = HapticImpact::Light;
};
constexpr HapticsStep On{HapticsStep::Enable};
constexpr HapticsStep Off{HapticsStep::Disable};
constexpr HapticsStep Light{HapticsStep::Pulse, HapticImpact::Light};
constexpr HapticsStep Medium{HapticsStep::Pulse, HapticImpact::Medium};
constexpr HapticsStep Heavy{HapticsStep::Pulse, HapticImpact::Heavy};

// The pulses are those expected to get through, in order, while ignored counts the ones asked for
// when haptics were off.
struct HapticsCase {
    const char* what;
    std::vector<HapticsStep> steps;
    std::vector<HapticImpact> pulses;
    int ignored;
};

TEST(LocalHaptics, PulsesOnlyWhileEnabled) {
    using H = HapticImpact;
    // The first row never calls Enable, so a new object must start enabled. In the third row, the
    // Heavy after Off is ignored and the Heavy after On gets through: one pulse and one ignored.
    const HapticsCase cases[] = {
        {"enabled from the start", {Light, Medium, Heavy}, {H::Light, H::Medium, H::Heavy}, 0},
        {"disabled ignores every strength", {Off, Light, Medium, Heavy}, {}, 3},
        {"enabled again pulses again", {Off, Heavy, On, Heavy}, {H::Heavy}, 1},
        {"enabling twice is harmless", {On, On, Medium}, {H::Medium}, 0},
    };
    for (const HapticsCase& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHaptics haptics;
        for (const HapticsStep& s : c.steps) {
            if (s.op == HapticsStep::Enable)
                haptics.Enable();
            else if (s.op == HapticsStep::Disable)
                haptics.Disable();
            else
                haptics.Impact(s.impact);
        }
        EXPECT_EQ(haptics.pulses(), c.pulses);
        EXPECT_EQ(haptics.ignored(), c.ignored);
    }
}

TEST(LocalHaptics, EachPulseIsALogLine) {
    // The recent log lines are shared by the whole process, so lines left by earlier tests would
    // spoil the count.
    Log::ClearRecent();
    LocalHaptics haptics;
    haptics.Heavy();
    haptics.Disable();
    haptics.Light();
    int pulseLines = 0;
    for (const std::string& line : Log::Recent())
        pulseLines += line.find("pulse") != std::string::npos;
    // Heavy gives the one line; Light comes after Disable and must not log a pulse.
    EXPECT_EQ(pulseLines, 1);
}

TEST(LocalReview, InfoThenFlowLaunchesOnceWithTheTicketHandedOut) {
    LocalReview review;
    auto info = review.RequestReviewInfo();
    // The local service answers within the call itself, so the test needs no waiting or frame
    // updates.
    ASSERT_TRUE(info->done);
    EXPECT_EQ(info->error, ReviewError::None);
    ASSERT_TRUE(info->info);
    auto flow = review.LaunchReviewFlow(*info->info);
    EXPECT_TRUE(flow->done);
    EXPECT_EQ(flow->error, ReviewError::None);
    EXPECT_EQ(review.flowsLaunched(), 1);

    EXPECT_EQ(review.LaunchReviewFlow(*info->info)->error, ReviewError::InvalidInfo)
        << "a ticket is good once";
    // A ticket the service never handed out is refused like a used one, and neither refusal adds
    // to the launched flows.
    EXPECT_EQ(review.LaunchReviewFlow(ReviewInfo{})->error, ReviewError::InvalidInfo);
    EXPECT_EQ(review.flowsLaunched(), 1);

    auto again = review.RequestReviewInfo();
    ASSERT_TRUE(again->info);
    EXPECT_EQ(review.LaunchReviewFlow(*again->info)->error, ReviewError::None);
    // Only the two requests count here, not the launches.
    EXPECT_EQ(review.infoRequests(), 2);
}

TEST(LocalReview, UnavailableServiceAnswersWithANamedError) {
    LocalReview review(false);
    auto info = review.RequestReviewInfo();
    EXPECT_TRUE(info->done);
    // A failed request is still done, so callers must look at the info or the error before using
    // the ticket.
    EXPECT_FALSE(info->info);
    EXPECT_STREQ(ReviewErrorName(info->error), "NotAvailable");
    // Availability can change on a live object, and the next request follows it.
    review.SetAvailable(true);
    EXPECT_TRUE(review.RequestReviewInfo()->info);
}

}  // namespace
