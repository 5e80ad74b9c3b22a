/*
 * Waits out the frame in which it was enabled, then reports an end if `ended` gives one.
 */
#include "game/common/GameEndWatch.h"

void GameEndWatch::OnEnable() { StartRoutine("GameEndWatch", ReportAtFrameEnd()); }

eng::Routine GameEndWatch::ReportAtFrameEnd() {
    co_await eng::EndOfFrame();
    if (std::optional<eng::GameEnd> end = ended ? ended() : std::nullopt) engine().GameEnded(*end);
}
