// The first locked (black) cube a player meets gets a one-line caption saying what it is. Once
// shown, the save remembers it ("BlackSeen"), so the caption never comes again for that save.
#pragma once
#include "engine/core/Component.h"

namespace eng {
class SceneObject;
}
class BoardManager;

class BlackHint : public eng::Component {
public:
    BoardManager* bm = nullptr;           // (scene)
    eng::SceneObject* caption = nullptr;  // (scene) shown for `seconds`, then hidden
    // (scene) The caption's holder, kept over a world point (a WorldAnchor): the caption shows
    // across the board just above the locked cube's row, or below it on the top row.
    eng::SceneObject* anchor = nullptr;
    double seconds = 4.0;

    void Start() override;
    void Update() override;
    // Waits for the first black cube, which only a move brings.
    bool Resting() const override;

    bool shown() const { return done_; }

private:
    // The row of the lowest locked cube on the board, or -1.
    int BlackRow() const;
    bool done_ = false;
};
