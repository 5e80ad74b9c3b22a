// Level events for the analytics service: the scene's end-screen controls report the stage
// a player moves on from ("next_level") or plays again ("restart_level").
#pragma once
#include "engine/core/Component.h"

class BoardManager;

class AnalyticsSc : public eng::Component {
public:
    BoardManager* bm = nullptr;  // (scene) whose stage is sent

    // Initialises the service and starts its data collection.
    void Start() override;
    // Scene controls.
    void NextLevel();
    void RestartLevel();
};
