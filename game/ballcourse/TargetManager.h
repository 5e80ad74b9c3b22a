// A target that counts the balls fired into it toward a goal of 5, 10 or 15 drawn when it
// starts, filling its bar; at the goal the bar turns green and, a second later, counting
// stops. Balls past the goal turn it red.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class Image;
}

namespace ballcourse {

struct TargetGoal {
    int score;
    float fillAdd;
    float scale;       // 1: left as it is
    float y;           // height it sits at when scaled; unused when the scale is 1
    int barSprite;     // fillSprs entries for bars 0 and 1, then bar 2; -1: left as they are
    int frameSprite;
};
// The goal for a draw in [0, 1].
TargetGoal GoalFor(float v);

class TargetManager : public eng::Component {
public:
    std::vector<eng::Image*> FillBars;     // 0 is the fill bar
    std::vector<std::string> fillSprs;     // sprite names, 0 to 3
    int CurrentScore = 0;
    int TargetScore = 0;
    float fillAdd = 0;
    bool TargetCh = false;
    bool changin = false;

    void Start() override;
    void OnTriggerEnter(eng::SceneObject& other) override;
    void TargetChange();
};

}  // namespace ballcourse
