// Every game registered for a returning player (past the tutorial, with a best score): the
// home screen and scenes the drawing tests draw, as most players see them.
#pragma once
#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "support/TestAssets.h"

struct ReturningPlayer {
    eng::Prefs prefs = eng::Prefs::InMemory();
    eng::Engine engine;

    ReturningPlayer() {
        prefs.SetInt(PrefKeys::Stage, 2);
        prefs.SetInt(PrefKeys::HighScoreSt, 10);
        engine.prefs = &prefs;
        app::RegisterAllGames(engine, TestAssets());
    }
};
