#pragma once
// The in-app review client: first ask for review information (a ticket), then launch the
// review flow with it. Both answer later through a request that a routine waits on:
//   auto request = Services::Review().RequestReviewInfo();
//   co_await Wait::Until([request] { return request->done; });
// LocalReview answers at once and writes what it would do to the log.
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct ReviewInfo {
    int ticket = 0;
};

enum class ReviewError { None, NotAvailable, RequestFailed, InvalidInfo };
const char* ReviewErrorName(ReviewError error);

struct ReviewRequest {
    bool done = false;
    ReviewError error = ReviewError::None;
    std::optional<ReviewInfo> info;  // for a review info request that succeeded
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    virtual std::shared_ptr<const ReviewRequest> RequestReviewInfo() = 0;
    virtual std::shared_ptr<const ReviewRequest> LaunchReviewFlow(const ReviewInfo& info) = 0;
    // Completes requests that wait on the platform, on the game's thread.
    virtual void Update(double /*realSeconds*/) {}
};

class LocalReview : public ReviewService {
  public:
    explicit LocalReview(bool available = true) : available_(available) {}

    std::shared_ptr<const ReviewRequest> RequestReviewInfo() override;
    std::shared_ptr<const ReviewRequest> LaunchReviewFlow(const ReviewInfo& info) override;

    // An unavailable service answers every info request with NotAvailable.
    void SetAvailable(bool available) { available_ = available; }
    int infoRequests() const { return infoRequests_; }
    int flowsLaunched() const { return flowsLaunched_; }

  private:
    bool available_;
    int infoRequests_ = 0;
    int flowsLaunched_ = 0;
    int issued_ = 0;
    int validTicket_ = 0;  // 0: none
};

}  // namespace engine
