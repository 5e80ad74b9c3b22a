// One board cube of the block-shape puzzle: takes the touches of a trace, shows its kind by its
// sprite and colour, rolls a fresh kind when its slot is refilled, animates its moves when rows
// and columns collapse or rise, and flashes as the top-row alarm. The board controller holds 54.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class SceneObject;
class SpriteRenderer;
}  // namespace eng

class BoardManager;

class CubeMan : public eng::Component {
public:
    // ---- fields, in the order the game declares them ----
    // (scene) [0] plain, [2] row power, [3] column power, [4] double; [1] is not read.
    std::array<std::string, 5> cubeSprites{"cube", "cube_black", "cube_row", "cube_column", "cube_double"};
    std::vector<eng::SceneObject*> Neighbours;  // left, right, below, above, as far as they exist
    bool BlackBlock = false;
    bool DoubleBlock = false;
    bool drawed = false;
    bool rowPow = false;
    bool columnPow = false;
    bool gravityPow = false;  // only a scene value sets it
    BoardManager* BM = nullptr;          // (scene)
    eng::Color highlColor{1, 0.8f, 0.3f, 1};  // (scene)
    eng::SpriteRenderer* mr = nullptr;
    eng::Vec3 targPosition{0.0f};
    bool decreasing = false;
    int decNum = 0;
    bool alertingg = false;

    // (scene) The mark drawn over a black cube's picture, so it reads without its colour; the
    // cube makes the child that shows it when it starts. Empty: no mark.
    std::string blackGlyph = "cube_lock";
    eng::SpriteRenderer* glyph = nullptr;

    // Fixed colours of the cube's kinds.
    static constexpr eng::Color kNightPlain = eng::Color::Rgb255(214, 239, 255);
    static constexpr eng::Color kPowerGreen = eng::Color::Rgb255(108, 236, 55);
    static constexpr eng::Color kBlackRising = eng::Color::Rgb255(226, 226, 226);
    static constexpr eng::Color kBlackStatic = eng::Color::Rgb255(215, 215, 215);
    static constexpr eng::Color kBlackNight = eng::Color::Rgb255(157, 180, 195);

    void Start() override;
    void Update() override;
    bool Resting() const override { return true; }  // it only mirrors BlackBlock
    void OnDisable() override;
    void OnPointerDown() override;
    void OnPointerEnter() override;
    void OnPointerUp() override;

    // Every refill of a slot: rolls a fresh kind.
    void ReSpawn();
    // Clears the cube's marks and switches it off.
    void SetFalse();
    // Plain and untraced (a mismatch, a cut neighbour, BlackCheck).
    void BackToOrj();
    void UndoDouble();
    // The cube was cut: black neighbours turn plain.
    void NeighbourCheck();
    // Blasts: highlight, switch off 0.3 s later.
    void HighLed();
    void HighDown();
    void OrjColor();
    void WillPowerCheck();
    void DecreaseBlockColumn(int dNum);
    void DecreaseBlockRow(int dNum);
    void IncreaseBlockRow(int dNum);
    void Alerting();

    eng::Routine MoveRoutine(int axis, float direction, double delaySeconds);
    eng::Routine Alert();

    // The picture: colour and sprite, looked up again among the children if it went missing.
    void SetColor(const eng::Color& c);
    void SetSprite(int index);
    eng::SpriteRenderer* Picture();
    // The black mark follows BlackBlock, whoever set it.
    void ShowMarks();
};
