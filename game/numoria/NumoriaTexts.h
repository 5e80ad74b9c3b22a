// Every translatable text of the number puzzle's scene, English and Turkish side by side, in
// the order of the screen controller's txts list (entry 8 is the score caption the game writes
// again on a restart). The screens builder makes one label per entry and fills txts, strgsEng
// and strgsTr from this table.
#pragma once
#include <array>

namespace NumoriaTexts {

struct Entry {
    const char* name;  // the label's object name
    const char* english;
    const char* turkish;
};

enum Index {
    kClassic, kEndless, kTime, kLevels, kClassicBest, kTimeBest, kNextLevel, kOptionsTitle,
    kScoreCaption, kSound, kLanguage, kRateUs, kMoreGames, kCredits, kBack, kCreditsBody,
    kRatePrompt, kRateYes, kRateLater, kTutoNext, kRevive, kPlayAgain, kBlockPuzzle, kTarget,
    kNewGameAsk, kNewGameYes, kNewGameNo, kReplay,
    kCount
};

inline constexpr std::array<Entry, kCount> kTable{{
    {"ClassicCaption", "CLASSIC", "KLASİK"},
    {"EndlessCaption", "ENDLESS", "SONSUZ"},
    {"TimeCaption", "TIME", "ZAMAN"},
    {"LevelsCaption", "LEVELS", "BÖLÜMLER"},
    {"ClassicBestCaption", "Best", "En İyi"},
    {"TimeBestCaption", "Time best", "Zaman rekoru"},
    {"NextLevelCaption", "Next level", "Sıradaki bölüm"},
    {"OptionsTitle", "OPTIONS", "AYARLAR"},
    {"ScoreCaption", "score", "skor"},
    {"SoundCaption", "Sound", "Ses"},
    {"LanguageCaption", "English", "Türkçe"},
    {"RateUsCaption", "Rate us", "Bizi değerlendir"},
    {"MoreCaption", "More games", "Diğer oyunlar"},
    {"CreditsCaption", "Credits", "Yapımcılar"},
    {"BackCaption", "Back", "Geri"},
    {"CreditsBody", "Design and code\nthe stackrise team\n\nFonts: DejaVu", "Tasarım ve kod\nstackrise ekibi\n\nYazı tipi: DejaVu"},
    {"RatePromptCaption", "Enjoying the game?\nRate it!", "Oyunu sevdin mi?\nBizi değerlendir!"},
    {"RateYesCaption", "Rate", "Değerlendir"},
    {"RateLaterCaption", "Later", "Sonra"},
    {"TutoCaption", "Next", "İleri"},
    {"ReviveCaption", "REVIVE", "DEVAM ET"},
    {"PlayAgainCaption", "PLAY AGAIN", "TEKRAR OYNA"},
    {"BlockPuzzleCaption", "Block puzzle", "Blok bulmaca"},
    {"TargetCaption", "target", "hedef"},
    {"NewGameAskCaption", "Start a new game?\nThe game in progress\nwill be lost.", "Yeni oyun başlasın mı?\nSüren oyun silinecek."},
    {"NewGameYesCaption", "NEW GAME", "YENİ OYUN"},
    {"NewGameNoCaption", "Back", "Geri"},
    {"ReplayCaption", "REPLAY", "TEKRAR İZLE"},
}};

}  // namespace NumoriaTexts
