// The screen parts both puzzles share: the back key's table answers top-down, the rating
// counter follows each game's own rule and leaves a rated player alone, the sound switch flips
// between its two stored levels.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/common/BackKeys.h"
#include "game/common/PrefKeys.h"
#include "game/common/RatePrompt.h"
#include "game/common/SoundSwitch.h"

TEST(CommonBackKeys, FirstRowThatHoldsActsAlone) {
    struct Case {
        bool guard, top, under;
        std::string acted;
    };
    const Case cases[] = {
        {true, true, true, ""},         // a guard row takes the key and does nothing
        {false, true, true, "top"},     // the panel on top closes before the one under it
        {false, false, true, "under"},
        {false, false, false, "-"},     // nothing up: the key is not taken
    };
    for (const Case& c : cases) {
        std::string acted;
        BackKeyTable t;
        t.Add([&] { return c.guard; }, {})
            .Add([&] { return c.top; }, [&] { acted += "top"; })
            .Add([&] { return c.under; }, [&] { acted += "under"; });
        const bool taken = t.Press();
        EXPECT_EQ(taken ? acted : "-", c.acted);
    }
}

namespace {
rateprompt::RateVerdict EveryThird(int counter) {
    if (counter >= rateprompt::kRated) return {false, counter};
    if (counter >= 2) return {true, 0};
    return {false, counter + 1};
}
}  // namespace

TEST(CommonRatePrompt, CountsByTheGamesRuleAndNeverAsksARatedPlayer) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    int shown = 0;
    for (int chance = 0; chance < 9; ++chance) {
        eng::SceneObject* none = nullptr;  // a stripped-down scene: the prompt is not built
        const int before = prefs.GetInt(PrefKeys::RateCheck);
        EXPECT_EQ(rateprompt::Count(prefs, none, EveryThird), before);
        if (EveryThird(before).show) ++shown;
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(prefs.GetInt(PrefKeys::RateCheck), 0);
    rateprompt::MarkRated(prefs);
    for (int chance = 0; chance < 5; ++chance) rateprompt::Count(prefs, nullptr, EveryThird);
    EXPECT_EQ(prefs.GetInt(PrefKeys::RateCheck), rateprompt::kRated);
}

TEST(CommonSoundSwitch, FlipsBetweenOnAndOffAndStoresIt) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    EXPECT_EQ(soundswitch::Load(prefs, nullptr), soundswitch::kOn);  // never written: on
    int level = soundswitch::Toggle(prefs, nullptr, soundswitch::kOn);
    EXPECT_EQ(level, soundswitch::kOff);
    EXPECT_EQ(soundswitch::Load(prefs, nullptr), soundswitch::kOff);
    level = soundswitch::Toggle(prefs, nullptr, level);
    EXPECT_EQ(prefs.GetInt(PrefKeys::sfx), soundswitch::kOn);
    EXPECT_STREQ(soundswitch::Sprite(true), "sound_off");
}
