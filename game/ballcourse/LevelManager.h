// Builds the level the stored keys ask for when the scene starts: a hand-made level below
// 17, else a generated course (new, or the stored one again for a retry or the menu), and
// shows the stage number. The rules of the course live in CourseRules and CourseStart; this
// places the templates they name.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "game/ballcourse/CourseRules.h"
#include "game/ballcourse/CourseStart.h"

namespace eng {
class Text;
}

namespace ballcourse {

class GameManager;

class LevelManager : public eng::Component {
public:
    // Set by the scene.
    std::vector<eng::ObjectTemplate> levels;  // the hand-made levels 0 to 16, each with a child tagged "Finish"
    eng::ObjectTemplate finishLine;
    GameManager* gm = nullptr;
    eng::Text* CLvlTxt = nullptr;
    eng::Text* NlvlTxt = nullptr;
    eng::Text* StageTxt = nullptr;
    std::vector<eng::ObjectTemplate> Blacks;  // entry 0 is never placed
    std::vector<eng::ObjectTemplate> CTier1, CTier2, CTier3;
    eng::ObjectTemplate diaP;

    // The course built, as the generator left it.
    eng::SceneObject* level = nullptr;  // the hand-made level's copy
    std::vector<int> UsdTier1, UsdTier2, UsdTier3;
    int LevelDifficulty = 0;
    int lastLevel = 0;
    int levelNum = 0;
    float lastChunkZ = 0;
    int chunkNum = 0;
    eng::Vec3 Pos{0.0f};
    bool doored = false;
    bool lastT3 = false;
    bool ez = false;
    int tierNum = 0, rowNum = 0;
    int diaPlaced = 0;

    void Start() override;

    // Builds level lvl (hand-made below 17, a new course from 17 on), then stores "Restart" = 3.
    void Level(int lvl);
    // Builds the stored course again (a new one if it does not fit the lists), then stores
    // "Restart" = 3.
    void ReloadLast();
    void GenerateStart();
    // A control may bind this: the retry.
    void NextLevel();

    TierSizes Sizes() const;

private:
    void Build(LevelBuild build);
    eng::SceneObject* Place(const eng::ObjectTemplate& tmpl, eng::Vec3 at, eng::Quat rotation = eng::Quat(1, 0, 0, 0));
};

}  // namespace ballcourse
