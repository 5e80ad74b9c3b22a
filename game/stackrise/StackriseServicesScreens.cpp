/*
 * Builds a canvas with the achievement list, the leaderboards and the star-rating prompt, and
 * fills them from the game services. BuildStackriseServicesScreens registers the ids, creates the
 * hidden panels and hands ServiceScreenHost the functions that open them, so callers go through
 * the host. The component keeps raw pointers to the rows and labels; each Show method writes the
 * current data into them before its panel appears. Update polls for the back key, the status line
 * and newer shared scores. Without services the screens are still built, and show locked
 * achievements and no scores.
 */
#include "game/stackrise/StackriseServicesScreens.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/services/GameServices.h"
#include "engine/services/ServiceScreenHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/RatePrompt.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/AnalyticsSc.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/GPGSIds.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseLooks.h"
#include "game/stackrise/StackriseScene.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;

using namespace palette;
// A faint white tint for row backings. ShowShared puts it back on lines that no longer mark the
// player.
constexpr Color kRow = Color(1, 1, 1, 0.12f);
constexpr Color kLocked = Color::Rgb255(150, 165, 190);
// Used for unlit stars and also as the tint of the NOT NOW button.
constexpr Color kStarOff = Color::Rgb255(200, 205, 215);

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};

// What the screen says about one achievement; condition is the text shown while it is locked.
struct AchievementText {
    const char* id;
    const char* title;
    const char* condition;
};
// The order here is the order on screen, one row per entry. Registration reads
// GPGSIds::achievements instead, so a new achievement has to be added in both places to be
// registered and listed.
constexpr AchievementText kAchievementTexts[] = {
    {GPGSIds::achievement_500_points, "500 Points", "Reach a best of 500 in the static mode"},
    {GPGSIds::achievement_1000_points, "1000 Points", "Reach a best of 1000 in the static mode"},
    {GPGSIds::achievement_2000_points, "2000 Points", "Reach a best of 2000 in the static mode"},
    {GPGSIds::achievement_3000_points, "3000 Points", "Reach a best of 3000 in the static mode"},
    {GPGSIds::achievement_4000_points, "4000 Points", "Reach a best of 4000 in the static mode"},
    {GPGSIds::achievement_5000_points, "5000 Points", "Reach a best of 5000 in the static mode"},
    {GPGSIds::achievement_clear_three_lines, "Three Lines", "Clear three lines in one combo"},
    {GPGSIds::achievement_clear_four_lines, "Four Lines", "Clear four lines in one combo"},
    {GPGSIds::achievement_clear_five_lines, "Five Lines", "Clear five lines in one combo"},
    {GPGSIds::achievement_clear_six_lines, "Six Lines", "Clear six lines in one combo"},
    {GPGSIds::achievement_clear_seven_lines, "Seven Lines", "Clear seven lines in one combo"},
    {GPGSIds::achievement_zorvu, "Zorvu", "Tap the bonus on the home screen"},
};

// Compares by content and returns a pointer into the static table, so the result stays valid; null
// means an id with no entry.
const AchievementText* TextOf(const std::string& id) {
    for (const AchievementText& t : kAchievementTexts)
        if (id == t.id) return &t;
    return nullptr;
}

struct BoardText {
    const char* id;
    const char* title;
};
// The first entry is also the board whose shared scores are selected at the start.
constexpr BoardText kBoardTexts[] = {
    // Named as the home screen names the modes.
    {GPGSIds::leaderboard_zorvu_classic_leaderboard, kRisingName},
    {GPGSIds::leaderboard_zorvu_static_mode_leaderboard, kStaticName},
    {GPGSIds::leaderboard_zorvu_math_mode_leaderboard, kNumbersName},
};

// Accepts null, so a panel that was never built counts as not shown. It reads the object's own
// active flag, not that of its parents.
bool Shown(const SceneObject* o) { return o && o->activeSelf(); }

// A full-screen screen of its own that takes every touch while it is up.
SceneObject* Screen(SceneUi& ui, const std::string& name, SceneObject* canvas, Color background) {
    SceneObject* o = ui.Stretch(name, canvas);
    auto* bg = o->AddComponent<eng::Image>();
    bg->sprite = "white";
    bg->color = background;
    bg->raycastTarget = true;
    // Starts hidden; the Show methods raise it once its contents are filled in.
    o->SetActive(false);
    return o;
}

// The box is placed from the parent's middle while the text runs from the box's left edge, so
// labels sharing x and width line up, as the title and state of an achievement row do (x 20, width
// 380).
eng::Text* LeftLabel(SceneUi& ui, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                     const std::string& text, float fontSize, Color color, bool bold) {
    eng::Text* t = ui.Label(name, parent, kMiddle, pos, size, text, fontSize, color, bold);
    t->align = eng::TextAlign::Left;
    return t;
}

// Creates one row per table entry and keeps its icon and state label in achRows, so
// ShowAchievements can recolour them without searching the scene. The handlers hold screens by
// reference; that component sits on the canvas object these controls hang under.
void BuildAchievements(SceneUi& ui, SceneObject* canvas, StackriseServicesScreens& screens) {
    SceneObject* panel = Screen(ui, "achievementsUI", canvas, kDeepBlue);
    ui.Label("achievementsTitle", panel, kTop, {0, -62}, {320, 50}, "ACHIEVEMENTS", 36, kWhite, true);
    screens.achCountTxt = ui.Label("achCountTxt", panel, kTop, {0, -104}, {320, 30}, "", 20, kHighlight);
    ui.Control("CloseAchievements", panel, {1, 1}, {-56, -56}, {72, 72}, "close", kWhite,
               [&screens] { screens.CloseAchievements(); });

    // Rows are 54 high and 60 apart. Twelve entries run from y -160 down to -820 on a reference
    // height of 960, so there is little room for more at this spacing.
    float y = -160;
    for (const AchievementText& a : kAchievementTexts) {
        SceneObject* row = &ui.Picture(a.id, panel, kTop, {0, y}, {480, 54}, "panel", kRow)->gameObject();
        StackriseServicesScreens::AchievementRow r;
        r.id = a.id;
        r.icon = ui.Picture(std::string(a.id) + " icon", row, {0, 0.5f}, {30, 0}, {40, 40}, "trophy", kLocked);
        LeftLabel(ui, std::string(a.id) + " title", row, {20, 11}, {380, 26}, a.title, 21, kWhite, true);
        // Shows the condition until ShowAchievements replaces it with the real state.
        r.state = LeftLabel(ui, std::string(a.id) + " state", row, {20, -13}, {380, 22}, a.condition, 16, kLocked, false);
        screens.achRows.push_back(r);
        y -= 60;
    }
    screens.achievementsUI = panel;
}

// Builds the player's own best scores first, then, for an online run, the tappable board rows and
// the shared list. When it returns early sharedLines stays empty, which is what makes ShowShared
// do nothing later.
void BuildLeaderboards(SceneUi& ui, SceneObject* canvas, StackriseServicesScreens& screens,
                       eng::GameServices* services) {
    SceneObject* panel = Screen(ui, "leaderboardsUI", canvas, kDeepBlue);
    ui.Label("leaderboardsTitle", panel, kTop, {0, -62}, {320, 50}, "LEADERBOARDS", 36, kWhite, true);
    ui.Label("leaderboardsSubtitle", panel, kTop, {0, -104}, {320, 30}, "Your best scores", 20, kHighlight);
    ui.Control("CloseLeaderboards", panel, {1, 1}, {-56, -56}, {72, 72}, "close", kWhite,
               [&screens] { screens.CloseLeaderboards(); });

    float y = -210;
    for (const BoardText& b : kBoardTexts) {
        SceneObject* row = &ui.Picture(b.id, panel, kTop, {0, y}, {480, 110}, "panel", kRow)->gameObject();
        ui.Picture(std::string(b.id) + " icon", row, {0, 0.5f}, {44, 0}, {56, 56}, "star", kHighlight);
        LeftLabel(ui, std::string(b.id) + " title", row, {-71, 0}, {170, 40}, b.title, 26, kWhite, true);
        // Left empty here; ShowLeaderboards writes the score each time the screen opens.
        eng::Text* best = ui.Label(std::string(b.id) + " best", row, {1, 0.5f}, {-114, 0}, {208, 50}, "", 26,
                                   kHighlight, true);
        best->align = eng::TextAlign::Right;
        screens.boardRows.push_back({b.id, best});
        y -= 130;
    }
    screens.leaderboardsUI = panel;
    // The shared rows exist only for a run that is online: a local run's scene stays as it was.
    if (!services || !services->online()) return;
    // Starts again from the first row's position so that each pick control covers its board row
    // exactly.
    y = -210;
    for (const BoardText& b : kBoardTexts) {
        std::string board = b.id;
        // Fully transparent and as large as the row, so a tap anywhere on the row picks the board
        // while its look stays unchanged.
        ui.Control(std::string(b.id) + " pick", panel, kTop, {0, y}, {480, 110}, "white", Color(1, 1, 1, 0),
                   [&screens, board] { screens.PickBoard(board); });
        y -= 130;
    }
    // The three board rows sit at -210, -340 and -470, which leaves the space from here down for
    // the shared list.
    screens.sharedTitle = ui.Label("sharedTitle", panel, kTop, {0, -560}, {480, 30}, "", 20, kHighlight, true);
    screens.sharedBoard = kBoardTexts[0].id;
    y = -596;
    // Nine lines, 34 apart, run from -596 to -868. ShowShared takes the count from sharedLines and
    // subtracts 4 from it as an unsigned number, so there must be at least four.
    for (int i = 0; i < 9; ++i) {
        std::string n = "shared" + std::to_string(i);
        StackriseServicesScreens::SharedLine line;
        line.backing = ui.Picture(n, panel, kTop, {0, y}, {480, 32}, "white", kRow);
        SceneObject* row = &line.backing->gameObject();
        line.who = LeftLabel(ui, n + " who", row, {-50, 0}, {360, 28}, "", 19, kWhite, false);
        line.score = ui.Label(n + " score", row, {1, 0.5f}, {-70, 0}, {120, 28}, "", 19, kWhite, true);
        line.score->align = eng::TextAlign::Right;
        // Hidden until ShowShared has a row to put in it.
        row->SetActive(false);
        screens.sharedLines.push_back(line);
        y -= 34;
    }
}

void BuildReviewPrompt(SceneUi& ui, SceneObject* canvas, StackriseServicesScreens& screens) {
    SceneObject* panel = Screen(ui, "reviewUI", canvas, kShade);
    SceneObject* card = &ui.Picture("reviewCard", panel, kMiddle, {0, 0}, {470, 400}, "panel", kWhite)->gameObject();
    ui.Label("reviewTitle", card, kMiddle, {0, 130}, {440, 44}, "Enjoying Stackrise?", 32, kInk, true);
    ui.Label("reviewTxt", card, kMiddle, {0, 84}, {440, 30}, "Tap a star to rate it on the store.", 20, kInk);
    // Centres the five stars on the card: n = 1 gives x -160, n = 3 gives 0 and n = 5 gives 160.
    // Star n lands at index n - 1, the order ReviewStar relies on.
    for (int n = 1; n <= 5; ++n) {
        eng::Button* star = ui.Control("ReviewStar" + std::to_string(n), card, kMiddle, {(n - 3) * 80.0f, 10},
                                       {66, 66}, "star", kStarOff, [&screens, n] { screens.ReviewStar(n); });
        screens.reviewStars.push_back(star->gameObject().GetComponent<eng::Image>());
    }
    ui.Control("ReviewNotNow", card, kMiddle, {-110, -120}, {190, 66}, "panel", kStarOff,
               [&screens] { screens.ReviewNotNow(); }, "NOT NOW", 24);
    screens.reviewSubmit = ui.Control("ReviewSubmit", card, kMiddle, {110, -120}, {190, 66}, "panel", kGo,
                                      [&screens] { screens.ReviewSubmit(); }, "SUBMIT", 24, kWhite);
    // Stays off until a star is chosen; ReviewStar switches it.
    screens.reviewSubmit->interactable = false;
    screens.reviewUI = panel;
}

// Runs extra before the control's own operation.
void Before(eng::Scene& s, const char* control, std::function<void()> extra) {
    SceneObject* o = s.FindAny(control);
    eng::Button* b = o ? o->GetComponent<eng::Button>() : nullptr;
    if (!b) return;
    // The old handler is moved into the new one before the assignment replaces it, so the control
    // keeps its own operation. An empty old handler is allowed for.
    b->onClick = [extra = std::move(extra), own = std::move(b->onClick)] {
        extra();
        if (own) own();
    };
}

}  // namespace

// Gives an empty string rather than null for an unknown id, so the result can be assigned to a
// text directly.
const char* StackriseServicesScreens::Title(const std::string& id) {
    const AchievementText* t = TextOf(id);
    return t ? t->title : "";
}

const char* StackriseServicesScreens::Condition(const std::string& id) {
    const AchievementText* t = TextOf(id);
    return t ? t->condition : "";
}

// Runs the per-frame upkeep, then handles the back key.
void StackriseServicesScreens::Update() {
    // The two flags are equal exactly when the backing is wrong: up with no text, or down with
    // some. SetActive is therefore called only on a change.
    if (infoBacking && infoTxt && infoBacking->activeSelf() == infoTxt->text.empty())
        infoBacking->SetActive(!infoTxt->text.empty());
    // The layout moves the status line for the window's shape; its backing goes with it.
    if (infoBacking && infoTxt) {
        // Copies anchors and position but not size, so the backing keeps its own width and height.
        auto* line = infoTxt->gameObject().GetComponent<eng::RectTransform>();
        auto* back = infoBacking->GetComponent<eng::RectTransform>();
        if (line && back) {
            back->anchorMin = line->anchorMin;
            back->anchorMax = line->anchorMax;
            back->anchoredPosition = line->anchoredPosition;
        }
    }
    // Redraws an open leaderboard when newer shared data has arrived. ShowShared records the
    // version it drew, so the same data is not laid out again each frame.
    if (eng::GameServices* services = engine().services;
        services && Shown(leaderboardsUI) && services->sharedVersion() != sharedShown_)
        ShowShared();
    // One press closes one screen, the review prompt first. Going back from the prompt counts as
    // declining, so its callback still runs.
    if (!engine().input().BackPressed()) return;
    if (Shown(reviewUI)) ReviewNotNow();
    else if (Shown(achievementsUI)) CloseAchievements();
    else if (Shown(leaderboardsUI)) CloseLeaderboards();
}

// Rereads each achievement on opening, so unlocks since the last visit appear. With no services
// each row reads as locked and the count is "0 of 12 unlocked".
void StackriseServicesScreens::ShowAchievements() {
    eng::GameServices* services = engine().services;
    int unlocked = 0;
    for (AchievementRow& r : achRows) {
        const bool on = services && services->Achievement(r.id).unlocked;
        unlocked += on ? 1 : 0;
        if (r.icon) r.icon->color = on ? kHighlight : kLocked;
        if (r.state) {
            r.state->text = on ? "Unlocked" : Condition(r.id);
            r.state->color = on ? kHighlight : kLocked;
        }
    }
    if (achCountTxt)
        achCountTxt->text = std::to_string(unlocked) + " of " + std::to_string(achRows.size()) + " unlocked";
    // Opening one list closes the other, so the two are never up together.
    if (leaderboardsUI) leaderboardsUI->SetActive(false);
    if (achievementsUI) achievementsUI->SetActive(true);
}

void StackriseServicesScreens::ShowLeaderboards() {
    eng::GameServices* services = engine().services;
    for (BoardRow& r : boardRows) {
        // An absent score and a score of 0 differ: 0 is printed as "0", and only a missing one
        // gives "No score yet".
        auto best = services ? services->Best(r.board) : std::nullopt;
        if (r.best) r.best->text = best ? std::to_string(best->score) : "No score yet";
    }
    // Filled before the panel goes up, so it does not open on the lines of an earlier visit.
    ShowShared();
    if (achievementsUI) achievementsUI->SetActive(false);
    if (leaderboardsUI) leaderboardsUI->SetActive(true);
}

void StackriseServicesScreens::PickBoard(const std::string& board) {
    sharedBoard = board;
    ShowShared();
}

// Lays out the chosen board's shared scores in the fixed set of lines. It first collects pointers
// to the rows to show, with null standing for a gap, then writes them to the lines and hides the
// rest. The pointers refer to the services' data and are not kept after the call.
void StackriseServicesScreens::ShowShared() {
    eng::GameServices* services = engine().services;
    if (!services || sharedLines.empty()) return;
    sharedShown_ = services->sharedVersion();
    const eng::SharedBoard* shared = services->Shared(sharedBoard);
    // The top rows, then the player's own neighbourhood when it lies below them.
    std::vector<const eng::SharedRow*> rows;
    const std::size_t room = sharedLines.size();
    if (shared) {
        // With nine lines, rank 9 still fits the plain top list. Rank 10 or lower on the board
        // switches to the split view.
        const bool meBelow = shared->myRank && *shared->myRank > static_cast<std::int64_t>(room);
        // The split view gives up four lines: one for the gap and up to three around the player.
        // At rank 40 with neighbours loaded on both sides, the nine lines are ranks 1 to 5, the
        // gap, then 39, 40 and 41.
        std::size_t topCount = meBelow ? room - 4 : room;
        for (std::size_t i = 0; i < shared->top.size() && rows.size() < topCount; ++i) rows.push_back(&shared->top[i]);
        if (meBelow) {
            rows.push_back(nullptr);  // a gap
            // If no row is marked as the player's, this stays 0 and the list starts from the first
            // row of around.
            std::size_t mine = 0;
            for (std::size_t i = 0; i < shared->around.size(); ++i)
                if (shared->around[i].mine) mine = i;
            // Starts one row above the player; the check keeps the unsigned index from wrapping
            // when the player comes first.
            std::size_t from = mine > 0 ? mine - 1 : 0;
            for (std::size_t i = from; i < shared->around.size() && rows.size() < room; ++i)
                rows.push_back(&shared->around[i]);
        }
    }
    const char* title = "";
    for (const BoardText& b : kBoardTexts)
        if (sharedBoard == b.id) title = b.title;
    // No data for the board leaves the title blank, while a board that has arrived without rows
    // says so.
    if (sharedTitle)
        sharedTitle->text = !shared ? "" : rows.empty() ? std::string(title) + ": no shared scores yet"
                                                       : std::string(title) + ": everyone's best";
    for (std::size_t i = 0; i < room; ++i) {
        SharedLine& line = sharedLines[i];
        SceneObject& o = line.backing->gameObject();
        // Lines beyond the collected rows are hidden, so a shorter board does not keep text from a
        // longer one.
        o.SetActive(i < rows.size());
        if (i >= rows.size()) continue;
        const eng::SharedRow* r = rows[i];
        line.who->text = r ? std::to_string(r->rank) + ". " + r->name : "...";
        line.score->text = r ? std::to_string(r->score) : "";
        // The colours are set for each visible line on each call, because a line that marked the
        // player on one board may hold someone else on the next.
        const Color ink = r && r->mine ? kInk : kWhite;
        line.who->color = ink;
        line.score->color = ink;
        line.backing->color = r && r->mine ? kHighlight : kRow;
    }
}

void StackriseServicesScreens::CloseAchievements() {
    if (achievementsUI) achievementsUI->SetActive(false);
}

void StackriseServicesScreens::CloseLeaderboards() {
    if (leaderboardsUI) leaderboardsUI->SetActive(false);
}

// Takes a callback that receives 1 to 5 for a submitted rating and 0 for a declined or replaced
// prompt.
void StackriseServicesScreens::ShowReviewPrompt(std::function<void(int)> done) {
    // A prompt still up from an earlier flow is closed first, so every flow hears back.
    if (reviewDone_) CloseReview(0);
    reviewDone_ = std::move(done);
    // Clears the stars of an earlier prompt and disables submit before the panel is shown.
    ReviewStar(0);
    if (reviewUI) reviewUI->SetActive(true);
}

// Lights the stars up to the chosen one: 3 lights indexes 0, 1 and 2. Passing 0 clears them all
// and turns submit off.
void StackriseServicesScreens::ReviewStar(int stars) {
    reviewStarsChosen = stars;
    for (std::size_t i = 0; i < reviewStars.size(); ++i)
        if (reviewStars[i]) reviewStars[i]->color = static_cast<int>(i) < stars ? kHighlight : kStarOff;
    if (reviewSubmit) reviewSubmit->interactable = stars > 0;
}

void StackriseServicesScreens::ReviewSubmit() {
    // Checked here as well as through the button's interactable flag, because 0 would reach the
    // callback as a refusal.
    if (reviewStarsChosen > 0) CloseReview(reviewStarsChosen);
}

void StackriseServicesScreens::ReviewNotNow() { CloseReview(0); }

// The common end of a prompt, whether submitted, declined or replaced.
void StackriseServicesScreens::CloseReview(int stars) {
    if (reviewUI) reviewUI->SetActive(false);
    // The callback is taken out and the field cleared before the call, so it runs once, and it may
    // open a new prompt without that prompt's callback being erased here.
    auto done = std::move(reviewDone_);
    reviewDone_ = nullptr;
    if (done) done(stars);
}

// Call this once the end screen's controls and sc's fields are in place: the status line is taken
// from sc, and the restart button is looked up by name and its existing handler wrapped.
void BuildStackriseServicesScreens(eng::Scene& s, BoardManager& bm, ShapeChecker& sc) {
    // Before anything of the screen controller runs.
    if (eng::GameServices* services = s.engine().services) {
        // The ids, boards and their games are all declared before Activate is called.
        services->DefineAchievements({GPGSIds::achievements.begin(), GPGSIds::achievements.end()});
        services->DefineLeaderboards({GPGSIds::leaderboards.begin(), GPGSIds::leaderboards.end()});
        // The games each board ranks, so a score goes online with the replay that proves it.
        // The number puzzle is a game of its own; its scene is named as it registers it.
        services->DefineBoardGame(GPGSIds::leaderboard_zorvu_classic_leaderboard, kStackriseSceneName, "rising");
        services->DefineBoardGame(GPGSIds::leaderboard_zorvu_static_mode_leaderboard, kStackriseSceneName, "static");
        services->DefineBoardGame(GPGSIds::leaderboard_zorvu_math_mode_leaderboard, "Numoria", "");
        services->Activate();
    }

    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("ServicesCanvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {540, 960};
    // Sized as the game's own canvas, so its screens and the status line fit any window and
    // sit where the game's screens leave them room.
    canvas->expand = true;
    // The status line moved onto this canvas below depends on this order to stay readable over the
    // other screens.
    canvas->sortingOrder = 10;
    auto* screens = canvasObj->AddComponent<StackriseServicesScreens>();

    BuildAchievements(ui, canvasObj, *screens);
    BuildLeaderboards(ui, canvasObj, *screens, s.engine().services);
    BuildReviewPrompt(ui, canvasObj, *screens);
    // The sign-in status must read over the home screen, the game and these screens alike:
    // it sits on this canvas, on a dark backing that is up while there is something to say.
    if (sc.infoTxt) {
        screens->infoTxt = sc.infoTxt;
        // The position given here is just a start, since Update copies the status line's anchors
        // and position. The 440 by 30 size is kept.
        screens->infoBacking = &ui.Picture("infoBacking", canvasObj, {0.5f, 0.0f}, {0, 15}, {440, 30}, "panel",
                                           Color::Rgb255(8, 20, 44, 0.7f))
                                    ->gameObject();
        screens->infoBacking->SetActive(false);
        // Moved after the backing is created, so the line follows it among the canvas's children.
        // sc still holds the same text object and goes on writing to it.
        sc.infoTxt->gameObject().SetParent(canvasObj);
    }

    // From here on, requests made through the host reach these screens. The handlers keep a plain
    // pointer, so the component must outlive their use.
    auto& host = s.System<eng::ServiceScreenHost>();
    host.showAchievements = [screens] { screens->ShowAchievements(); };
    host.showLeaderboards = [screens] { screens->ShowLeaderboards(); };
    // The prompt waits until the stage's end screen is gone, and thanks a player who rated.
    host.showReviewPrompt = [screens, &sc](std::function<void(int)> done) {
        // Blocked during a transition (goin) or while the end screen is really visible;
        // activeInHierarchy also takes hidden parents into account.
        auto blocked = [&sc] { return sc.goin || (sc.EndUI && sc.EndUI->gameObject().activeInHierarchy()); };
        rateprompt::ShowWhenClear(*screens, blocked, [screens, &sc, done = std::move(done)] {
            screens->ShowReviewPrompt([screens, &sc, done](int stars) {
                // The thanks go out only for a real rating, but done hears the result either way,
                // including 0.
                if (stars > 0) rateprompt::Thank(*screens, sc.infoTxt);
                if (done) done(stars);
            });
        });
    };
    // Reports whether one of the three panels is up.
    host.showing = [screens] {
        return Shown(screens->achievementsUI) || Shown(screens->leaderboardsUI) || Shown(screens->reviewUI);
    };

    auto* analytics = s.CreateObject("AnalyticsSc")->AddComponent<AnalyticsSc>();
    analytics->bm = &bm;
    // The end screen's restart moves on from a completed stage or plays the lost one again;
    // a tap refused during a transition reports nothing.
    Before(s, "LEndUI", [analytics, &sc] {
        if (sc.goin) return;
        if (sc.lvlCompParts && sc.lvlCompParts->activeSelf()) analytics->NextLevel();
        else analytics->RestartLevel();
    });
}
