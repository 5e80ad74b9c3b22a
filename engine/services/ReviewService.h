// The in-app review stand-in: the game requests a review flow, waits for the request, then
// launches the flow with its result and waits for that. The flow is an in-game rating prompt
// shown by the running scene (ServiceScreenHost). As with a store, a player who has rated is
// not asked again, and the game is never told what was chosen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class GameServices;

// What a request hands to the launch.
struct ReviewInfo {
    std::uint64_t flow = 0;
};

// An operation the caller waits on frame by frame.
class ReviewOperation {
public:
    bool isDone() const { return done_; }
    // Set when it failed; empty otherwise.
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    // The request's result, once done without error.
    const ReviewInfo& result() const { return result_; }

    // Ends the operation (the service and its prompt call these).
    void Complete(ReviewInfo result = {});
    void Fail(std::string error);

private:
    bool done_ = false;
    std::string error_;
    ReviewInfo result_;
};

class ReviewService {
public:
    explicit ReviewService(GameServices& services) : services_(services) {}

    // Done a moment later; fails when the store cannot be reached (the services are offline).
    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    // Shows the prompt unless the player has rated already; done when it is closed.
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);

private:
    GameServices& services_;
    std::uint64_t lastFlow_ = 0;
};

}  // namespace eng
