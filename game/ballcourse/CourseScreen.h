// The course scene's own screen work beside the flow controller: the back key and the home
// control lead to the block puzzle, and the sounds follow what happens on the course (a shot,
// a hit, a gem, the crash, the finish) without the course's components knowing of them.
#pragma once
#include <string>

#include "engine/core/Component.h"

namespace eng {
class SoundSource;
}

namespace ballcourse {

class BallLauncher;
class GameManager;

class CourseScreen : public eng::Component {
public:
    std::string homeScene;
    BallLauncher* launcher = nullptr;
    GameManager* gm = nullptr;
    eng::SceneObject* GOPanel = nullptr;
    eng::SceneObject* LvlEndPart = nullptr;
    eng::SoundSource* shotSound = nullptr;
    eng::SoundSource* hitSound = nullptr;
    eng::SoundSource* gemSound = nullptr;
    eng::SoundSource* crashSound = nullptr;
    eng::SoundSource* finishSound = nullptr;

    void Update() override;
    void Home();

private:
    void Cue(bool now, bool& before, eng::SoundSource* sound);

    bool leaving_ = false;
    double lastShot_ = -1;
    int diamonds_ = -1;
    int bursts_ = 0;
    bool crashed_ = false;
    bool finished_ = false;
};

}  // namespace ballcourse
