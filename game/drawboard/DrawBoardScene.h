// The scenes of the drawing board: "DrawBoard", where shapes are drawn, dragged and placed,
// and "DrawBoardBlockCut", the same board in its drawing-only mode. The builder lays out the
// tilted camera, the 6 x 8 floor of tiles named "(c, r)" inside its walls, the scattered
// cubes, the cube and holder templates, the sounds and the screen, and wires them together.
#pragma once

namespace eng {
class Scene;
}

inline constexpr const char* kDrawBoardSceneName = "DrawBoard";
inline constexpr const char* kDrawOnlySceneName = "DrawBoardBlockCut";

namespace drawboard {
inline constexpr int kColumns = 6;
inline constexpr int kRows = 8;
inline constexpr int kStartCubes = 6;
}  // namespace drawboard

// Builds the board into an empty scene; blockCut builds the drawing-only mode.
void BuildDrawBoardScene(eng::Scene& scene, bool blockCut);
