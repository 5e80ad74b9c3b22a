#include "game/stackrise/StackriseHome.h"

#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/GameList.h"
#include "game/common/LiveView.h"
#include "game/common/PanelFade.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/StackriseScene.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ContinueCard.h"
#include "game/stackrise/ShapeChecker.h"
#include "engine/prefs/Prefs.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;

using namespace palette;
constexpr Color kInkSoft = Color::Rgb255(30, 50, 90, 0.6f);
constexpr Color kDanger = Color::Rgb255(204, 62, 62);
// The options are a screen of their own: nothing of the home screen shows through them.
constexpr Color kPanelShade = Color::Rgb255(10, 26, 58);
// A switch's disc and picture, on and off: the sound switch's colours, so both switches agree.
constexpr Color kSwitchOn = Color::Rgb255(84, 149, 202);
constexpr Color kSwitchOff = Color::Rgb255(186, 186, 186);
constexpr Color kSwitchOffIcon = Color::Rgb255(49, 100, 142);

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};

// Tall enough for a title, the CONTINUE line and a NEW GAME a thumb can hit.
constexpr Vec2 kCardSize{380, 156};
constexpr Vec2 kSmallCardSize{184, 140};
// A thumb's width on a phone (44 CSS pixels there) in canvas units, and a little more.
constexpr float kThumb = 64;
constexpr Vec2 kRowSize{400, 76};

// Another scene comes after a short fade to the veil, never with a jump.
std::function<void()> FadeToScene(BoardManager& bm, std::function<void()> load) {
    // load is passed on but kept in the closure, so a second tap still has a scene to load.
    // Without a mathPanel there is no veil to fade and the load happens at once.
    return [&bm, load = std::move(load)] {
        if (!bm.mathPanel) return load();
        bm.StartRoutine("FadeToScene", panelfade::CoverThen(bm, *bm.mathPanel, 5.0f, load));
    };
}

eng::Text* Align(eng::Text* t, eng::TextAlign a) {
    t->align = a;
    return t;
}

// A full-screen panel that takes every touch while shown, so nothing under it reacts.
SceneObject* Backdrop(SceneUi& ui, const std::string& name, SceneObject* parent, Color color) {
    SceneObject* o = ui.Stretch(name, parent);
    auto* bg = o->AddComponent<eng::Image>();
    // A plain white picture takes its look from the colour alone. raycastTarget is what stops
    // touches here, and the panel stays inactive until something shows it.
    bg->sprite = "white";
    bg->color = color;
    bg->raycastTarget = true;
    o->SetActive(false);
    return o;
}

// A mode card: the mode's name and a hint on the left, the stored progress on the right.
SceneObject* ModeCard(SceneUi& ui, SceneObject* home, const std::string& name, Vec2 pos, const std::string& title,
                      const std::string& hint, std::function<void()> onClick) {
    // Offsets run from the card's middle: the 220-wide texts at x -62 span -172 to 48, the divider
    // stands at 58, and the caller's 120-wide progress label at 122 fills 62 to 182 of a card that
    // ends at 190.
    SceneObject* card = &ui.Control(name, home, kMiddle, pos, kCardSize, "panel", kWhite, std::move(onClick))->gameObject();
    Align(ui.Label(name + " caption", card, kMiddle, {-62, 16}, {220, 44}, title, 32, kInk, true), eng::TextAlign::Left);
    Align(ui.Label(name + " hint", card, kMiddle, {-62, -24}, {220, 28}, hint, 18, kInkSoft), eng::TextAlign::Left);
    ui.Picture(name + " divider", card, kMiddle, {58, 0}, {2, 84}, "white", Color::Rgb255(30, 50, 90, 0.15f));
    return card;
}

// A round control of the home screen's bottom row.
eng::Button* RoundControl(SceneUi& ui, SceneObject* parent, const std::string& name, Vec2 pos,
                          std::function<void()> onClick) {
    return ui.Control(name, parent, kBottom, pos, {84, 84}, "disc", kDeepBlue, std::move(onClick));
}

// A row of the options: a caption on the left, optionally a switch's disc and picture on the right.
eng::Button* OptionRow(SceneUi& ui, SceneObject* options, const std::string& name, float y, const std::string& caption,
                       std::function<void()> onClick, Color captionColor = kInk, bool centred = false) {
    eng::Button* row = ui.Control(name, options, kMiddle, {0, y}, kRowSize, "panel", kWhite, std::move(onClick));
    SceneObject* o = &row->gameObject();
    // Left-aligned captions span x -180 to 100 and leave room for a 58-wide disc at 150, which
    // starts at 121. Rows without a switch centre theirs over the whole row.
    if (centred) ui.Label(name + " caption", o, kMiddle, {0, 0}, kRowSize, caption, 26, captionColor, true);
    else Align(ui.Label(name + " caption", o, kMiddle, {-40, 0}, {280, 40}, caption, 26, captionColor, true), eng::TextAlign::Left);
    return row;
}

// Lays the rows from y 250 downwards, each 94 below the last, so the sixth lands at -220. Rows are
// 76 high, which leaves 18 between them; a further row needs another y -= step before it.
void BuildOptions(SceneUi& ui, SceneObject* home, BoardManager& bm, ShapeChecker& sc) {
    SceneObject* options = Backdrop(ui, "OptionsPanel", home, kPanelShade);
    ui.Label("optionsTitle", options, kTop, {0, -130}, {480, 70}, "OPTIONS", 46, kWhite, true);

    float y = 250;
    const float step = 94;
    // The sound switch: its disc and picture are the two pictures the switch recolours.
    SceneObject* sound = &OptionRow(ui, options, "SfxOnf", y, "SOUND", [&sc] { sc.SfxOnf(); })->gameObject();
    // ShapeChecker gets both pictures to recolour, so they are stored rather than kept local. The
    // icon is a child of the disc and sits at its middle. The colours given here are those of
    // sound on.
    sc.sfxImage2 = ui.Picture("sfxImage2", sound, kMiddle, {150, 0}, {58, 58}, "disc", kSwitchOn);
    sc.sfxImage = ui.Picture("sfxImage", &sc.sfxImage2->gameObject(), kMiddle, {0, 0}, {36, 36}, "sound_on", kWhite);
    y -= step;

    SceneObject* night =
        &OptionRow(ui, options, "nightModeSwitch", y, "NIGHT MODE", [&bm] {
            // The switch runs before the write, so the preference takes the state that results
            // from the tap.
            bm.nightModeSwitch();
            // Kept for the next launch.
            bm.prefs().SetInt(PrefKeys::NightMode, bm.nightMode ? 1 : 0);
        })->gameObject();
    eng::Image* nightDisc = ui.Picture("nightDisc", night, kMiddle, {150, 0}, {58, 58}, "disc", kSwitchOff);
    eng::Image* nightIcon = ui.Picture("nightIcon", &nightDisc->gameObject(), kMiddle, {0, 0}, {36, 36}, "night",
                                       kSwitchOffIcon);
    // The colours follow bm.nightMode instead of being set by the tap, so the switch also agrees
    // with a state changed elsewhere. Both pictures are captured as pointers by value, because the
    // locals are gone by the time refresh runs.
    night->AddComponent<LiveView>()->refresh = [&bm, nightDisc, nightIcon] {
        nightDisc->color = bm.nightMode ? kSwitchOn : kSwitchOff;
        nightIcon->color = bm.nightMode ? kWhite : kSwitchOffIcon;
    };
    y -= step;

    // CreditsPanel is assigned by BuildCredits, which runs after this; the closure reads it at the
    // tap and does nothing if it is null.
    OptionRow(ui, options, "CreditsOpen", y, "CREDITS", [&sc] { if (sc.CreditsPanel) sc.CreditsPanel->SetActive(true); },
              kInk, true);
    y -= step;
    OptionRow(ui, options, "GoDrizzleFox", y, "MORE GAMES", [&sc] { sc.GoDrizzleFox(); }, kInk, true);
    y -= step;
    OptionRow(ui, options, "GoStorePage", y, "RATE THE GAME", [&sc] { sc.GoStorePage(); }, kInk, true);
    y -= step;
    OptionRow(ui, options, "PrefsDeleteAsk", y, "ERASE PROGRESS", [&sc] { sc.PrefsDeleteAsk(); }, kDanger, true);

    ui.Control("OptionsClose", options, kTopRight, {-56, -56}, {72, 72}, "close", kWhite,
               [options] { options->SetActive(false); });
    sc.OptionsPanel = options;
}

void BuildCredits(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* credits = Backdrop(ui, "CreditsPanel", home, kDeepBlue);
    ui.Label("creditsTitle", credits, kTop, {0, -130}, {480, 70}, "CREDITS", 46, kWhite, true);
    ui.Label("creditsTxt", credits, kMiddle, {0, 150}, {480, 250},
             "Trace the shapes on offer,\nclear rows, climb the stages.\n\n"
             "Made with SDL2, Bullet, GLM, SQLite,\ntweeny and stb. Text in DejaVu Sans.",
             22, kWhite);
    float y = -70;
    // y is captured by reference, so each call places its button and moves the next one 90 lower:
    // -70, -160, -250.
    auto link = [&](const std::string& name, const std::string& caption, std::function<void()> fn) {
        ui.Control(name, credits, kMiddle, {0, y}, {340, 70}, "panel", kWhite, std::move(fn), caption, 24);
        y -= 90;
    };
    link("GoDeveloperPage", "OUR GAMES", [&sc] { sc.GoDeveloperPage(); });
    link("GoSocialPage", "FACEBOOK", [&sc] { sc.GoSocialPage(); });
    link("GoSocialPage2", "TWITTER", [&sc] { sc.GoSocialPage2(); });
    ui.Control("CreditsClose", credits, kTopRight, {-56, -56}, {72, 72}, "close", kWhite,
               [credits] { credits->SetActive(false); });
    sc.CreditsPanel = credits;
}

// Erasing cannot be undone, so the options' control only asks; the answer comes from here.
void BuildEraseQuestion(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* ask = Backdrop(ui, "PrefsDeletePanel", home, kShade);
    SceneObject* card = &ui.Picture("PrefsDeleteCard", ask, kMiddle, {0, 0}, {450, 330}, "panel", kWhite)->gameObject();
    ui.Label("PrefsDeleteTitle", card, kMiddle, {0, 110}, {410, 50}, "ERASE PROGRESS?", 32, kDanger, true);
    ui.Label("PrefsDeleteTxt", card, kMiddle, {0, 25}, {410, 110},
             "Stages, best scores and settings\nare deleted for good.", 22, kInk);
    // Unlike the other panels' close buttons, neither answer hides the panel here: both go to
    // ShapeChecker, which holds the pointer to it.
    ui.Control("PrefsDeleteCancel", card, kMiddle, {-105, -100}, {190, 72}, "panel", kDeepBlue,
               [&sc] { sc.PrefsDeleteCancel(); }, "KEEP", 26, kWhite);
    ui.Control("PrefsDelete", card, kMiddle, {105, -100}, {190, 72}, "panel", kDanger, [&sc] { sc.PrefsDelete(); },
               "ERASE", 26, kWhite);
    sc.PrefsDeletePanel = ask;
}

// A card's NEW GAME would throw away the game waiting on it: the question comes first.
void BuildNewGameQuestion(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* ask = Backdrop(ui, "NewGameAsk", home, kShade);
    SceneObject* card = &ui.Picture("NewGameCard", ask, kMiddle, {0, 0}, {450, 330}, "panel", kWhite)->gameObject();
    ui.Label("NewGameTitle", card, kMiddle, {0, 110}, {410, 50}, "START A NEW GAME?", 32, kInk, true);
    ui.Label("NewGameTxt", card, kMiddle, {0, 25}, {410, 110}, "The game in progress\nis lost for good.", 22, kInk);
    ui.Control("NewGameKeep", card, kMiddle, {-105, -100}, {190, 72}, "panel", kDeepBlue, [&sc] { sc.NewGameCancel(); },
               "KEEP IT", 26, kWhite);
    ui.Control("NewGameStart", card, kMiddle, {105, -100}, {190, 72}, "panel", kDanger, [&sc] { sc.NewGameConfirm(); },
               "NEW GAME", 26, kWhite);
    sc.NewGameAsk = ask;
}

void BuildRate(SceneUi& ui, SceneObject* canvas, ShapeChecker& sc) {
    SceneObject* rate = Backdrop(ui, "RateUI", canvas, kShade);
    SceneObject* card = &ui.Picture("rateCard", rate, kMiddle, {0, 0}, {450, 360}, "panel", kWhite)->gameObject();
    ui.Picture("rateStar", card, kMiddle, {0, 120}, {64, 64}, "star", kHighlight);
    ui.Label("rateTxt", card, kMiddle, {0, 50}, {410, 50}, "Enjoying the game?", 32, kInk, true);
    ui.Label("rateHint", card, kMiddle, {0, 5}, {410, 34}, "A rating in the store helps a lot.", 20, kInkSoft);
    ui.Control("Rated", card, kMiddle, {0, -60}, {300, 72}, "panel", kGo, [&sc, rate] {
        sc.Rated();
        sc.GoStorePage();
        rate->SetActive(false);
    }, "RATE NOW", 26, kWhite);
    ui.Control("RateClose", card, kMiddle, {0, -140}, {300, kThumb}, "panel", Color::Rgb255(226, 232, 240),
               [rate] { rate->SetActive(false); }, "LATER", 22);
    sc.RateUI = rate;
}

// A small podium drawn from three bars: the leaderboards' picture.
void Podium(SceneUi& ui, SceneObject* parent) {
    // The bars share a base line: centre minus half the height gives -16 for each, as in -6 - 10,
    // -1 - 15 and -9 - 7. Changing a height means moving its centre by half as much.
    ui.Picture("podiumLeft", parent, kMiddle, {-14, -6}, {12, 20}, "white", kWhite);
    ui.Picture("podiumMiddle", parent, kMiddle, {0, -1}, {12, 30}, "white", kHighlight);
    ui.Picture("podiumRight", parent, kMiddle, {14, -9}, {12, 14}, "white", kWhite);
}

// An entry whose scene the app lacks is left out: a fade towards a scene that cannot load
// would cover the screen for good.
bool Opens(const eng::Engine& engine, const HomeEntry& e) { return engine.HasScene(e.scene); }

// The first entry that asked for the card beside the modes; there is room for one.
const HomeEntry* CardEntry(const eng::Engine& engine, const std::vector<HomeEntry>& entries) {
    for (const HomeEntry& e : entries)
        if (e.spot == HomeSpot::Card && Opens(engine, e)) return &e;
    return nullptr;
}

// The card beside the levels: the game's title and best line. Without a game it says one is
// coming and takes no touch.
void BuildGameCard(SceneUi& ui, SceneObject* home, BoardManager& bm, const HomeEntry* entry) {
    if (!entry) {
        eng::Button* soon = ui.Control("MoreGamesSoon", home, kMiddle, {98, -158}, kSmallCardSize, "panel", kWhite, [] {});
        soon->interactable = false;
        ui.Label("MoreGamesSoon caption", &soon->gameObject(), kMiddle, {0, 0}, {170, 30}, "COMING SOON", 18, kInk, true);
        return;
    }
    bm.mathScene = entry->scene;
    bm.mathBest = entry->best;
    SceneObject* card = &ui.Control(entry->name, home, kMiddle, {98, -158}, kSmallCardSize, "panel", kWhite,
                                    [&bm] { bm.MathLevel(); })
                             ->gameObject();
    ui.Label(entry->name + " caption", card, kMiddle, {0, 24}, {170, 32}, entry->title, 26, kInk, true);
    // Shown as the store has it once the board starts; until then the line a new player sees.
    bm.highSMathTxt = ui.Label(entry->bestName, card, kMiddle, {0, -20}, {170, 46}, "Best\n0", 18, kInkSoft);
}

// The places along the top edge, in the game list's order: the corner facing the bonus, then
// between the two. The title's width leaves the picture its room at the badge's left end.
struct BadgePlace {
    Vec2 anchor;
    Vec2 pos;
    float width;
    float iconX;
    float titleX;
    float titleWidth;
};
constexpr BadgePlace kBadgePlaces[] = {
    {{0.0f, 1.0f}, {84, -54}, 140, -42, 16, 84},
    {{0.5f, 1.0f}, {0, -54}, 150, -46, 18, 96},
};

// "DrawBoard" -> "drawBoard": a badge's parts are named after it as its fields would be.
std::string PartName(const std::string& name, const char* part) {
    std::string s = name;
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s + part;
}

// The other games' badges: each opens its scene after the home's fade.
void BuildGameBadges(SceneUi& ui, SceneObject* home, BoardManager& bm, const std::vector<HomeEntry>& entries) {
    eng::Engine& engine = home->scene().engine();
    std::size_t next = 0;
    for (const HomeEntry& e : entries) {
        if (e.spot != HomeSpot::Badge || !Opens(engine, e)) continue;
        if (next == std::size(kBadgePlaces)) {
            eng::Log::Warning("home: no room left for the badge of " + eng::QuoteLogText(e.name));
            continue;
        }
        const BadgePlace& at = kBadgePlaces[next++];
        SceneObject* badge = &ui.Control(e.name, home, at.anchor, at.pos, {at.width, kThumb}, "panel", Color(1, 1, 1, 0.95f),
                                         FadeToScene(bm, [&engine, scene = e.scene] { engine.LoadScene(scene); }))
                                  ->gameObject();
        ui.Picture(PartName(e.name, "Icon"), badge, kMiddle, {at.iconX, 0}, {e.iconSize, e.iconSize}, e.icon, e.iconColor);
        ui.Label(PartName(e.name, "Txt"), badge, kMiddle, {at.titleX, 0}, {at.titleWidth, 30}, e.title, 20, kInk, true);
    }
}

}  // namespace

void BuildStackriseHome(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc,
                        const std::vector<HomeEntry>& entries) {
    eng::Engine& engine = canvas->scene().engine();
    sc.homeUI = ui.Panel("homeUI", canvas, kMenuDay, false, 1);
    SceneObject* home = &sc.homeUI->gameObject();
    bm.menuImages.push_back(home->GetComponent<eng::Image>());
    // Each board has its own colours (and the night ones), so a player knows which board this is.
    eng::Image* homeBack = home->GetComponent<eng::Image>();
    home->AddComponent<LiveView>()->refresh = [&bm, homeBack] { homeBack->color = MenuColor(!bm.eraseMode, bm.nightMode); };

    ui.Label("title", home, kTop, {0, -138}, {500, 82}, bm.eraseMode ? "STACKRISE" : kCutRefillName,
             bm.eraseMode ? 64 : 52, kWhite, true);
    ui.Label("subtitle", home, kTop, {0, -202}, {500, 30}, bm.eraseMode ? "TRACE  \xC2\xB7  CUT  \xC2\xB7  CLIMB" : "STACKRISE  \xC2\xB7  THE OTHER BOARD",
             22, Color(1, 1, 1, 0.85f), true);

    auto play = [&sc](std::function<void()> setUp) {
        return [setUp, &sc] {
            setUp();
            sc.Starter();
        };
    };
    // A mode with a game in progress goes on with it; the card's "NEW GAME" starts afresh,
    // once the player has said the waiting game may go.
    auto askFirst = [&sc](std::function<void()> startNew) {
        return [&sc, startNew = std::move(startNew)] { sc.NewGameAskFor(startNew); };
    };
    using gamesave::Mode;
    auto goOn = [&bm, &play](Mode mode, std::function<void()> setUp) {
        return [&bm, mode, fresh = play(std::move(setUp))] {
            if (!bm.ResumeGame(mode)) fresh();
        };
    };
    SceneObject* endless = ModeCard(ui, home, "EndlessMode", {0, 172}, "RISING", "rows rise from below",
                                    goOn(Mode::Rising, [&bm] { bm.EndlessMode(); }));
    bm.highSTxt = ui.Label("highSTxt", endless, kMiddle, {122, 0}, {120, 100}, "Stage\n1", 30, kInk, true);
    AddContinueRow(ui, endless, "EndlessMode", true, bm, Mode::Rising, askFirst(play([&bm] { bm.EndlessMode(); })));
    SceneObject* statc = ModeCard(ui, home, "StatcMode", {0, 3}, "STATIC", "a full board, no rising",
                                  goOn(Mode::Static, [&bm] { bm.StatcMode(); }));
    bm.highStTxt = ui.Label("highStTxt", statc, kMiddle, {122, 0}, {120, 100}, "Best\n0", 30, kInk, true);
    AddContinueRow(ui, statc, "StatcMode", true, bm, Mode::Static, askFirst(play([&bm] { bm.StatcMode(); })));

    SceneObject* levels = &ui.Control("LevelsMode", home, kMiddle, {-98, -158}, kSmallCardSize, "panel", kWhite,
                                      goOn(Mode::Levels, [&bm] { bm.LevelsMode(); }))
                               ->gameObject();
    ui.Label("LevelsMode caption", levels, kMiddle, {0, 18}, {170, 40}, "LEVELS", 28, kInk, true);
    ui.Label("LevelsMode hint", levels, kMiddle, {0, -20}, {170, 26}, "fill the bar", 18, kInkSoft);
    AddContinueRow(ui, levels, "LevelsMode", false, bm, Mode::Levels, askFirst(play([&bm] { bm.LevelsMode(); })));

    BuildGameCard(ui, home, bm, CardEntry(engine, entries));

    // The other board of this puzzle, and back.
    if (bm.eraseMode)
        ui.Control("LoadBlacks", home, kMiddle, {0, -277}, {380, 72}, "panel", kWhite,
                   FadeToScene(bm, [&bm] { bm.LoadBlacks(); }), "CUT & REFILL", 26);
    else
        ui.Control("LoadStackrise", home, kMiddle, {0, -277}, {380, 72}, "panel", kWhite,
                   FadeToScene(bm, [e = &engine] { e->LoadScene(kStackriseSceneName); }), "RISE & CLEAR", 26);

    eng::Button* ach = RoundControl(ui, home, "AchUI", {-120, 110}, [&sc] { sc.AchUI(); });
    ui.Picture("achIcon", &ach->gameObject(), kMiddle, {0, 0}, {46, 46}, "trophy", kHighlight);
    eng::Button* opts = RoundControl(ui, home, "OptionsOpen", {0, 110}, [&sc] {
        if (sc.OptionsPanel) sc.OptionsPanel->SetActive(true);
    });
    ui.Picture("settingsIcon", &opts->gameObject(), kMiddle, {0, 0}, {50, 50}, "settings", kWhite);
    eng::Button* boards =
        RoundControl(ui, home, "PostScoreOnLeaderBoard", {120, 110}, [&sc] { sc.PostScoreOnLeaderBoard(); });
    Podium(ui, &boards->gameObject());

    // The cross-promotion reward: tapping it grants its achievement once, then it goes.
    SceneObject* bonus = &ui.Control("ZorvuAch", home, kTopRight, {-84, -54}, {140, kThumb}, "panel",
                                     Color(1, 1, 1, 0.95f), [&sc] {
                                         sc.ZorvuAch();
                                         // Say what the tap gave before the control goes.
                                         if (sc.infoTxt) {
                                             sc.infoTxt->text = sc.loginSuccessful
                                                                    ? "Achievement unlocked: Zorvu"
                                                                    : "Achievement Zorvu: unlocked at the next sign-in";
                                             sc.Invoke("ClearInfoTxt", 2.5, [&sc] { sc.ClearInfoTxt(); });
                                         }
                                     })
                              ->gameObject();
    ui.Picture("bonusIcon", bonus, kMiddle, {-42, 0}, {32, 32}, "trophy", kHighlight);
    ui.Label("bonusTxt", bonus, kMiddle, {16, 0}, {84, 30}, "BONUS", 20, kInk, true);
    sc.ZorvuAchB = bonus;

    BuildGameBadges(ui, home, bm, entries);

    BuildOptions(ui, home, bm, sc);
    BuildCredits(ui, home, sc);
    BuildEraseQuestion(ui, home, sc);
    BuildNewGameQuestion(ui, home, sc);
    BuildRate(ui, canvas, sc);
}
