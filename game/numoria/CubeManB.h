// One number cube of the number puzzle: draws its number each time it is switched on, joins or
// leaves the selection when the board's touch tracking finds it under the finger, moves between
// rows when the board settles or rises, and flashes when it enters the top row. The board
// controller BoardManagerB holds width x 9 of them.
#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class SpriteRenderer;
}

class BoardManagerB;

class CubeManB : public eng::Component {
public:
    int number = 0;   // 1 to 5
    int maxNum = 0;   // the bound of the last draw
    std::array<std::string, 5> cubeSprites{"num1", "num2", "num3", "num4", "num5"};  // (scene)
    eng::SpriteRenderer* mr = nullptr;  // looked up among the children when unset
    bool drawed = false;                // in the current selection
    eng::Color highlColor{1, 0.85f, 0.3f, 1};  // (scene)
    BoardManagerB* BM = nullptr;        // (scene)
    bool BlackBlock = false;            // (scene) touching it selects nothing
    int decNum = 0;
    eng::Vec3 targPosition{0.0f};
    bool decreasing = false;

    static constexpr eng::Color kWhite = eng::Color(1, 1, 1, 1);

    // Every switch-on draws a fresh number.
    void OnEnable() override;

    // The touch tracking found this cube under the finger this frame.
    void OnEnter();
    void OnUp();
    void BackToOrj();

    // Moves; a new move of the cube replaces the one running.
    void DecreaseBlockRow(int dNum);
    void IncreaseBlockRow(int dNum);
    void DecreaseBlockColumn(int dNum);
    eng::Routine DecreaseRow();
    eng::Routine IncreaseRow();
    eng::Routine DecreaseColumn();
    // Puts the cube at once where an off cube waits, ending any move it had.
    void PlaceAt(eng::Vec3 localPosition);

    void Alert();
    eng::Routine Alerting();
    void HighLed();
    void SetFalse();
    void ReSpawn();

    void SetColor(const eng::Color& c);
    eng::SpriteRenderer* Picture();

private:
    void DrawNumber(int bound);
    void StartMove(const char* name, eng::Routine move);
    eng::Routine Move(int axis, float direction, float speed, float arrive);
    // White, or the highlight while the cube is selected.
    eng::Color RestingTint() const;
};
