#include "engine/services/GameServices.h"

#include <cmath>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/services/ServiceScreenHost.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

std::unique_ptr<GameServices> GameServices::Open(const fs::path& dataDir, bool offline) {
    std::unique_ptr<ServiceRecords> records;
    try {
        records = ServiceRecords::OpenFile(dataDir / SqlitePrefsBackend::kFileName);
    } catch (const ServiceRecordsError& e) {
        Log::Error(std::string(e.what()) + "; achievements and scores of this run are not kept");
        records = ServiceRecords::InMemory();
    }
    return std::make_unique<GameServices>(std::move(records), dataDir / kAnalyticsFile, offline);
}

std::unique_ptr<GameServices> GameServices::InMemory(bool offline, fs::path analyticsFile) {
    return std::make_unique<GameServices>(ServiceRecords::InMemory(), std::move(analyticsFile), offline);
}

GameServices::GameServices(std::unique_ptr<ServiceRecords> records, fs::path analyticsFile, bool offline)
    : clock(SystemSeconds), records_(std::move(records)), analytics_(std::move(analyticsFile)), offline_(offline) {}

GameServices::~GameServices() = default;

void GameServices::Attach(Engine& engine) {
    engine_ = &engine;
    engine.services = this;
}

void GameServices::DefineAchievements(const std::vector<std::string>& ids) { achievementIds_.insert(ids.begin(), ids.end()); }

void GameServices::DefineLeaderboards(const std::vector<std::string>& ids) { leaderboardIds_.insert(ids.begin(), ids.end()); }

void GameServices::Later(double delaySeconds, std::function<void()> fn) {
    Scene* scene = engine_ ? engine_->activeScene() : nullptr;
    if (!scene) {
        fn();
        return;
    }
    // No owner: the answer belongs to the scene, and goes with it.
    const Time& t = engine_->time();
    scene->scheduler().Invoke(nullptr, "GameServices", delaySeconds, std::move(fn), t.time, t.frameCount);
}

ServiceScreenHost* GameServices::ScreenHost() const {
    Scene* scene = engine_ ? engine_->activeScene() : nullptr;
    return scene ? scene->FindSystem<ServiceScreenHost>() : nullptr;
}

void GameServices::Activate() { activated_ = true; }

void GameServices::Authenticate(Callback done) {
    Later(kSignInSeconds, [this, done = std::move(done)] {
        if (!offline_) authenticated_ = true;
        Log::Info(offline_ ? "game services: sign-in failed, no connection" : "game services: signed in");
        if (done) done(authenticated_);
    });
}

void GameServices::ReportProgress(const std::string& achievementId, double progress, Callback done) {
    bool ok = authenticated_ && !achievementId.empty() &&
              (achievementIds_.empty() || achievementIds_.count(achievementId) > 0) && std::isfinite(progress);
    if (!ok)
        Log::Warning("game services: achievement \"" + achievementId +
                     (authenticated_ ? "\" is not one of this game's" : "\" reported while not signed in"));
    else
        ok = records_->ReportProgress(achievementId, static_cast<int>(std::lround(progress)));
    Later(0, [done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void GameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Callback done) {
    bool ok = authenticated_ && !leaderboardId.empty() &&
              (leaderboardIds_.empty() || leaderboardIds_.count(leaderboardId) > 0);
    if (!ok)
        Log::Warning("game services: leaderboard \"" + leaderboardId +
                     (authenticated_ ? "\" is not one of this game's" : "\" reported while not signed in"));
    else
        ok = records_->ReportScore(leaderboardId, score, clock ? clock() : SystemSeconds());
    Later(0, [done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void GameServices::ShowAchievementsUI() {
    ServiceScreenHost* host = ScreenHost();
    if (host && host->showAchievements) host->showAchievements();
    else Log::Info("game services: achievements screen requested; this scene has none");
}

void GameServices::ShowLeaderboardUI() {
    ServiceScreenHost* host = ScreenHost();
    if (host && host->showLeaderboards) host->showLeaderboards();
    else Log::Info("game services: leaderboards screen requested; this scene has none");
}

ReviewService& GameServices::CreateReviewManager() {
    review_ = std::make_unique<ReviewService>(*this);
    return *review_;
}

}  // namespace eng
