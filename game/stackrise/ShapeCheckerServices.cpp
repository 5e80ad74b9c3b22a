// The screen controller's reports to the game services: the sign-in 0.85 s after the scene
// starts, the point achievements (static-mode best), the line achievements (best combo) and
// the cross-promotion one, the three leaderboards and the services' own screens. Nothing here
// waits on an answer but the sign-in; every other answer is only logged.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/services/ServiceScreenHost.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/GPGSIds.h"
#include "game/stackrise/ShapeChecker.h"

namespace {

constexpr double kStatusSeconds = 2.0;

// Reached in this order; the first threshold above the best ends the check.
struct PointRow {
    int atLeast;
    const char* id;
};
constexpr PointRow kPointRows[] = {
    {500, GPGSIds::achievement_500_points},   {1000, GPGSIds::achievement_1000_points},
    {2000, GPGSIds::achievement_2000_points}, {3000, GPGSIds::achievement_3000_points},
    {4000, GPGSIds::achievement_4000_points}, {5000, GPGSIds::achievement_5000_points},
};

// Reported when the best combo ("upAch") is above the number.
struct LineRow {
    int above;
    const char* id;
};
constexpr LineRow kLineRows[] = {
    {2, GPGSIds::achievement_clear_three_lines}, {3, GPGSIds::achievement_clear_four_lines},
    {4, GPGSIds::achievement_clear_five_lines},  {5, GPGSIds::achievement_clear_six_lines},
    {6, GPGSIds::achievement_clear_seven_lines},
};

void Unlock(eng::GameServices* services, const char* id) {
    if (!services) return;
    services->ReportProgress(id, 100.0, [](bool ok) {
        eng::Log::Info(ok ? "Reported achievement" : "Failed to report achievement");
    });
}

void Post(eng::GameServices* services, int score, const std::string& board) {
    if (!services) return;
    services->ReportScore(score, board, [](bool ok) {
        if (ok) eng::Log::Info("Successfully uploaded");
    });
}

}  // namespace

void ShapeChecker::GPlaygames() {
    eng::GameServices* services = engine().services;
    auto signedIn = [this] {
        loginSuccessful = true;
        Invoke("CompPCheck", 1.0, [this] { CompPCheck(); });
        Invoke("UpAchCheck", 1.2, [this] { UpAchCheck(); });
    };
    if (!services) {
        eng::Log::Info("game services: no client in this run");
        return;
    }
    if (services->IsAuthenticated()) {
        signedIn();
        return;
    }
    services->Authenticate([this, signedIn](bool success) {
        if (success) {
            if (prefs().GetInt(PrefKeys::logged) == 0) prefs().SetInt(PrefKeys::logged, 1);
            if (infoTxt) infoTxt->text = "Login Successful";
            Invoke("ClearInfoTxt", kStatusSeconds, [this] { ClearInfoTxt(); });
            signedIn();
        } else {
            if (infoTxt) infoTxt->text = "connection error";
            Invoke("ClearInfoTxt", kStatusSeconds, [this] { ClearInfoTxt(); });
        }
    });
}

void ShapeChecker::CompPCheck() {
    if (!loginSuccessful) return;
    for (const PointRow& row : kPointRows) {
        if (achStScore < row.atLeast) break;
        Unlock(engine().services, row.id);
    }
}

void ShapeChecker::UpAchCheck() {
    if (!loginSuccessful) return;
    // Read afresh for every row: the combo may store a new best between two reports.
    for (const LineRow& row : kLineRows)
        if (prefs().GetInt(PrefKeys::upAch) > row.above) Unlock(engine().services, row.id);
    if (prefs().GetInt(PrefKeys::Zorvu) == 1) Unlock(engine().services, GPGSIds::achievement_zorvu);
}

void ShapeChecker::ZorvuAch() {
    prefs().SetInt(PrefKeys::Zorvu, 1);
    if (ZorvuAchB) ZorvuAchB->SetActive(false);
    UpAchCheck();
}

void ShapeChecker::AchUI() {
    if (loginSuccessful) {
        CompPCheck();
        UpAchCheck();
        if (engine().services) engine().services->ShowAchievementsUI();
        return;
    }
    if (infoTxt) infoTxt->text = "Google Play Games not connected";
    Invoke("ClearInfoTxt", kStatusSeconds, [this] { ClearInfoTxt(); });
    Invoke("GPlaygames", 0.5, [this] { GPlaygames(); });
}

void ShapeChecker::PostScoreOnLeaderBoard() {
    achScore = prefs().GetInt(PrefKeys::HighScore);
    achStScore = prefs().GetInt(PrefKeys::HighScoreSt);
    achMathScore = prefs().GetInt(PrefKeys::HighScoreB);
    if (loginSuccessful) {
        eng::GameServices* services = engine().services;
        Post(services, achScore, leaderboardID);
        Post(services, achStScore, leaderboardStID);
        Post(services, achMathScore, leaderboardMathID);
        if (services) services->ShowLeaderboardUI();
        return;
    }
    if (infoTxt) infoTxt->text = "Google Play Games not connected";
    Invoke("ClearInfoTxt", kStatusSeconds, [this] { ClearInfoTxt(); });
    Invoke("GPlaygames", 0.5, [this] { GPlaygames(); });
}

bool ShapeChecker::ServiceScreenUp() const {
    const eng::ServiceScreenHost* host = scene().FindSystem<eng::ServiceScreenHost>();
    return host && host->showing && host->showing();
}
