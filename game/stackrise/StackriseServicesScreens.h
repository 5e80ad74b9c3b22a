// The game services' own screens in the block-shape puzzle scene, shown when the services
// ask for them: the achievements (unlocked, or locked with what earns them), the best scores
// of the three leaderboards, and the in-app rating prompt. Built on a canvas above every
// other screen, together with the scene's analytics reporter. Part of the scene builder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class Button;
class Image;
class Scene;
class SceneObject;
class Text;
}  // namespace eng

class BoardManager;
class ShapeChecker;

class StackriseServicesScreens : public eng::Component {
public:
    struct AchievementRow {
        std::string id;
        eng::Image* icon = nullptr;
        eng::Text* state = nullptr;  // "Unlocked", or what earns it
    };
    struct BoardRow {
        std::string board;
        eng::Text* best = nullptr;
    };
    // One row of a shared board, when the services are online.
    struct SharedLine {
        eng::Image* backing = nullptr;  // lit on the player's own row
        eng::Text* who = nullptr;       // "17. Ada"
        eng::Text* score = nullptr;
    };

    eng::SceneObject* achievementsUI = nullptr;  // (scene)
    eng::Text* achCountTxt = nullptr;            // (scene) "n of 12 unlocked"
    std::vector<AchievementRow> achRows;         // (scene) in GPGSIds order
    eng::SceneObject* leaderboardsUI = nullptr;  // (scene)
    std::vector<BoardRow> boardRows;             // (scene)
    eng::Text* sharedTitle = nullptr;            // (scene, online) which board the rows are of
    std::vector<SharedLine> sharedLines;         // (scene, online)
    std::string sharedBoard;                     // the board shown below the bests; a tap picks another
    eng::SceneObject* reviewUI = nullptr;        // (scene) the rating prompt
    std::vector<eng::Image*> reviewStars;        // (scene) stars 1 to 5
    eng::Button* reviewSubmit = nullptr;         // (scene) usable once a star is chosen
    int reviewStarsChosen = 0;
    eng::Text* infoTxt = nullptr;            // (scene) the screen controller's status line
    eng::SceneObject* infoBacking = nullptr;  // (scene) shown behind it while it says something

    // The back key closes the topmost of these screens; the status backing follows its text.
    void Update() override;
    // It only mirrors the status line and answers the back key.
    bool Resting() const override { return true; }

    // Called by the game services (ServiceScreenHost); the screens read their records afresh.
    void ShowAchievements();
    void ShowLeaderboards();
    // Shows the rows of the shared board the server last sent for sharedBoard.
    void ShowShared();
    void PickBoard(const std::string& board);
    void ShowReviewPrompt(std::function<void(int stars)> done);

    // Controls of the screens.
    void CloseAchievements();
    void CloseLeaderboards();
    void ReviewStar(int stars);
    void ReviewSubmit();
    void ReviewNotNow();

    // What the achievement with this identifier is called and what earns it.
    static const char* Title(const std::string& id);
    static const char* Condition(const std::string& id);

private:
    void CloseReview(int stars);
    std::function<void(int)> reviewDone_;
    std::uint64_t sharedShown_ = 0;
};

// Builds the screens and the analytics reporter, hands the screens to the game services and
// activates them. Runs after the scene's other screens: the end screen's restart control also
// reports the level event.
void BuildStackriseServicesScreens(eng::Scene& scene, BoardManager& bm, ShapeChecker& sc);
