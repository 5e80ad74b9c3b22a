// The game-services identifiers of the block-shape puzzle: one per achievement and one per
// leaderboard. They are the configuration's resource names; the local stand-in keeps its
// records under them, so they must stay as they are once players have progress.
#pragma once
#include <array>

struct GPGSIds {
    static constexpr const char* achievement_500_points = "achievement_500_points";
    static constexpr const char* achievement_1000_points = "achievement_1000_points";
    static constexpr const char* achievement_2000_points = "achievement_2000_points";
    static constexpr const char* achievement_3000_points = "achievement_3000_points";
    static constexpr const char* achievement_4000_points = "achievement_4000_points";
    static constexpr const char* achievement_5000_points = "achievement_5000_points";
    static constexpr const char* achievement_clear_three_lines = "achievement_clear_three_lines";
    static constexpr const char* achievement_clear_four_lines = "achievement_clear_four_lines";
    static constexpr const char* achievement_clear_five_lines = "achievement_clear_five_lines";
    static constexpr const char* achievement_clear_six_lines = "achievement_clear_six_lines";
    static constexpr const char* achievement_clear_seven_lines = "achievement_clear_seven_lines";
    static constexpr const char* achievement_zorvu = "achievement_zorvu";
    static constexpr const char* leaderboard_zorvu_classic_leaderboard = "leaderboard_zorvu_classic_leaderboard";
    static constexpr const char* leaderboard_zorvu_static_mode_leaderboard = "leaderboard_zorvu_static_mode_leaderboard";
    static constexpr const char* leaderboard_zorvu_math_mode_leaderboard = "leaderboard_zorvu_math_mode_leaderboard";

    // Every one of them, in the order the screens list them.
    static constexpr std::array<const char*, 12> achievements = {
        achievement_500_points,        achievement_1000_points,      achievement_2000_points,
        achievement_3000_points,       achievement_4000_points,      achievement_5000_points,
        achievement_clear_three_lines, achievement_clear_four_lines, achievement_clear_five_lines,
        achievement_clear_six_lines,   achievement_clear_seven_lines, achievement_zorvu};
    static constexpr std::array<const char*, 3> leaderboards = {leaderboard_zorvu_classic_leaderboard,
                                                                leaderboard_zorvu_static_mode_leaderboard,
                                                                leaderboard_zorvu_math_mode_leaderboard};
};
