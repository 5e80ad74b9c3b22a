#include "game/common/GameEndWatch.h"

void GameEndWatch::Start() { StartRoutine("GameEndWatch", Watch()); }

eng::Routine GameEndWatch::Watch() {
    for (;;) {
        co_await eng::EndOfFrame();
        std::optional<eng::GameEnd> end = ended ? ended() : std::nullopt;
        // Once an end: a revived game that ends again is reported again.
        if (end && !reported_) engine().GameEnded(*end);
        reported_ = end.has_value();
    }
}
