/*
 * Sends the block puzzle's level events to the analytics service: Start switches collection on,
 * and both level methods pass the current stage to Record, which logs and flushes it.
 */
#include "game/stackrise/AnalyticsSc.h"

#include "engine/core/Engine.h"
#include "engine/services/GameServices.h"
#include "game/stackrise/BoardManager.h"

namespace {

// Written and handed to the system at once, so a kill right after loses nothing.
void Record(eng::Engine& engine, const char* event, const char* parameter, int value) {
    // Without a services object the event is silently dropped.
    if (!engine.services) return;
    eng::Analytics& analytics = engine.services->analytics();
    analytics.LogEvent(event, {{parameter, value}});
    analytics.Flush();
}

}  // namespace

void AnalyticsSc::Start() {
    if (!engine().services) return;
    eng::Analytics& analytics = engine().services->analytics();
    analytics.Initialize();
    analytics.SetCollectionEnabled(true);
}

// An unset bm reports stage 0.
void AnalyticsSc::NextLevel() { Record(engine(), "next_level", "level_index", bm ? bm->stage : 0); }

void AnalyticsSc::RestartLevel() { Record(engine(), "restart_level", "level_restart", bm ? bm->stage : 0); }
