/*
 * Answers review requests at once, so each returned request is already done and a waiting routine
 * goes straight on. A successful info request issues a numbered ticket and remembers it as the
 * only valid one; LaunchReviewFlow spends it.
 */
#include "engine/services/review.hpp"

#include "engine/core/log.hpp"

namespace engine {

const char* ReviewErrorName(ReviewError error) {
    switch (error) {
        case ReviewError::None:
            return "None";
        case ReviewError::NotAvailable:
            return "NotAvailable";
        case ReviewError::RequestFailed:
            return "RequestFailed";
        case ReviewError::InvalidInfo:
            return "InvalidInfo";
    }
    return "?";
}

std::shared_ptr<const ReviewRequest> LocalReview::RequestReviewInfo() {
    ++infoRequests_;
    auto request = std::make_shared<ReviewRequest>();
    request->done = true;
    if (available_) {
        // Numbers start at 1, leaving 0 for no ticket. A new ticket replaces the last: after two
        // requests, 1 is refused and 2 opens the flow.
        validTicket_ = ++issued_;
        request->info = ReviewInfo{validTicket_};
        Log::Info("review: review info {} handed out", validTicket_);
    } else {
        // A ticket handed out earlier stays valid.
        request->error = ReviewError::NotAvailable;
        Log::Line("review: review info refused, the review service is not available");
    }
    return request;
}

std::shared_ptr<const ReviewRequest> LocalReview::LaunchReviewFlow(const ReviewInfo& info) {
    auto request = std::make_shared<ReviewRequest>();
    request->done = true;
    // Only the ticket handed out last opens the flow, as a platform's ticket is good once.
    if (info.ticket == 0 || info.ticket != validTicket_) {
        request->error = ReviewError::InvalidInfo;
        Log::Info("review: review flow refused, info {} is not the one handed out", info.ticket);
        return request;
    }
    // Spends the ticket. With none outstanding, a default ReviewInfo would match as 0 == 0, which
    // is why the test above rules out 0 separately.
    validTicket_ = 0;
    ++flowsLaunched_;
    Log::Info("review: review flow launched with info {}", info.ticket);
    return request;
}

}  // namespace engine
