#include "engine/services/ReviewService.h"

#include "engine/core/Log.h"
#include "engine/services/GameServices.h"
#include "engine/services/ServiceScreenHost.h"

namespace eng {

void ReviewOperation::Complete(ReviewInfo result) {
    if (done_) return;
    result_ = result;
    done_ = true;
}

void ReviewOperation::Fail(std::string error) {
    if (done_) return;
    error_ = error.empty() ? "failed" : std::move(error);
    done_ = true;
}

std::shared_ptr<ReviewOperation> ReviewService::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    const ReviewInfo info{++lastFlow_};
    // The answer may come after this client was replaced: it holds on to nothing but the
    // operation and the services, which outlive every scene.
    GameServices* services = &services_;
    services_.Later(GameServices::kReviewRequestSeconds, [op, info, services] {
        if (services->offline()) op->Fail("the store cannot be reached");
        else op->Complete(info);
    });
    return op;
}

std::shared_ptr<ReviewOperation> ReviewService::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation>();
    if (info.flow == 0 || info.flow > lastFlow_) {
        op->Fail("not a review flow this client requested");
        return op;
    }
    // A store shows its rating card to a player only until they have rated.
    if (services_.records().ReviewCount() > 0) {
        Log::Info("review flow: the player has rated already");
        op->Complete();
        return op;
    }
    ServiceScreenHost* host = services_.ScreenHost();
    if (!host || !host->showReviewPrompt) {
        Log::Info("review flow: this scene has no rating prompt");
        op->Complete();
        return op;
    }
    GameServices* services = &services_;
    host->showReviewPrompt([op, services](int stars) {
        if (op->isDone()) return;
        if (stars > 0) services->records().AddReview(stars, services->clock ? services->clock() : 0);
        Log::Info(stars > 0 ? "review flow: rated " + std::to_string(stars) + " of 5" : "review flow: not now");
        op->Complete();
    });
    return op;
}

}  // namespace eng
