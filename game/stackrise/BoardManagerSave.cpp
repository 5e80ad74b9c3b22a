// The game in progress kept between launches: stored when a cut is accepted (with that cut,
// BoardManagerCut.cpp) and at the end of every turn, dropped when a
// new game of its mode starts or the game ends, read back when the scene starts and rebuilt
// exactly when the player goes on with it from the home screen.
#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

using namespace sceneops;
using gamesave::Colour;
using gamesave::Mode;
using gamesave::SavedGame;

namespace {

// Where replayed coins set off: the middle of the board.
const eng::Vec3 kCoinReplayFrom{2.5f, 0.0f, 4.0f};
constexpr double kGlowSeconds = 0.4;

std::size_t Index(Mode m) { return static_cast<std::size_t>(m); }

// A game left by day and taken up at night (or the other way) shows the board in the colours
// of now, as its next re-roll would.
eng::Color ColourOf(Colour c, const eng::Color& plainDay, bool night, bool rising) {
    const bool black = c == Colour::BlackRising || c == Colour::BlackStatic || c == Colour::BlackNight;
    const bool plain = c == Colour::PlainDay || c == Colour::PlainNight;
    if (plain && night != (c == Colour::PlainNight)) c = night ? Colour::PlainNight : Colour::PlainDay;
    if (black && night != (c == Colour::BlackNight))
        c = night ? Colour::BlackNight : rising ? Colour::BlackRising : Colour::BlackStatic;
    switch (c) {
        case Colour::PlainDay: return plainDay;
        case Colour::PlainNight: return CubeMan::kNightPlain;
        case Colour::Power: return CubeMan::kPowerGreen;
        case Colour::BlackRising: return CubeMan::kBlackRising;
        case Colour::BlackStatic: return CubeMan::kBlackStatic;
        case Colour::BlackNight: return CubeMan::kBlackNight;
    }
    return plainDay;
}

// A cube caught in the middle of its alarm flash keeps the colour the flash ends with.
Colour ColourState(const eng::Color& c, const eng::Color& plainDay, bool night) {
    if (c == plainDay) return Colour::PlainDay;
    if (c == CubeMan::kNightPlain) return Colour::PlainNight;
    if (c == CubeMan::kPowerGreen) return Colour::Power;
    if (c == CubeMan::kBlackRising) return Colour::BlackRising;
    if (c == CubeMan::kBlackStatic) return Colour::BlackStatic;
    if (c == CubeMan::kBlackNight) return Colour::BlackNight;
    return night ? Colour::PlainNight : Colour::PlainDay;
}

}  // namespace

Mode BoardManager::PlayedMode() const { return levelMode ? Mode::Levels : tetMode ? Mode::Rising : Mode::Static; }

int BoardManager::CoinsInFlight() const {
    // A coin switched off on its way never lands (its flight ends without a call).
    return static_cast<int>(std::count_if(flyingCoins_.begin(), flyingCoins_.end(),
                                          [](const eng::SceneObject* c) { return c->activeSelf(); }));
}

std::optional<int> BoardManager::SavedScore(Mode mode) const {
    const auto& s = saves_[Index(mode)];
    if (!s) return std::nullopt;
    return s->score;
}

const std::optional<SavedGame>& BoardManager::SavedGameOf(Mode mode) const { return saves_[Index(mode)]; }

// ---- storing ----

void BoardManager::AllowTracing() {
    canDraw = true;
    SaveGame();
}

SavedGame BoardManager::CaptureGame() const {
    SavedGame g;
    g.tetMode = tetMode;
    g.staticMode = staticMode;
    g.levelMode = levelMode;
    g.lvlNum = lvlNum;
    g.height = height;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            gamesave::Cube& k = g.board[c][r];
            CubeMan* cube = CubeAt(c, r);
            if (!cube) continue;
            k.on = cube->gameObject().activeSelf();
            k.black = cube->BlackBlock;
            k.dbl = cube->DoubleBlock;
            k.rowPow = cube->rowPow;
            k.columnPow = cube->columnPow;
            k.gravityPow = cube->gravityPow;
            if (eng::SpriteRenderer* pic = cube->Picture()) {
                for (std::size_t i = 0; i < cube->cubeSprites.size(); ++i)
                    if (i != 1 && pic->sprite == cube->cubeSprites[i]) k.sprite = static_cast<std::uint8_t>(i);
                k.colour = ColourState(pic->color, cubeStColor, nightMode);
            }
        }
    }
    if (sc) {
        for (const BlockParent* t : sc->CurrMinos) {
            const auto at = std::find(sc->PrefMinos.begin(), sc->PrefMinos.end(), t);
            if (at == sc->PrefMinos.end()) continue;
            gamesave::OfferedShape s;
            s.templ = static_cast<int>(at - sc->PrefMinos.begin());
            s.x = t->transform().position().x;
            s.shown = t->OnDisplay();
            const eng::SpriteRenderer* cell =
                t->childs.empty() ? nullptr : t->childs.front()->object().GetComponentInChildren<eng::SpriteRenderer>(true);
            s.fits = !cell || cell->color != BlockParent::kNoFitColor;
            g.offer.push_back(s);
        }
        g.filled = sc->Filled;
        g.onerLimit = sc->onerLimit;
        g.oner = sc->oner;
        g.fourer = sc->fourer;
        g.miniminor = sc->miniminor;
        if (sc->ProgressSlider) {
            g.barValue = sc->ProgressSlider->value();
            g.barMax = sc->ProgressSlider->maxValue;
        }
    }
    g.score = Score;
    g.scoreFiveh = scoreFiveh;
    g.nextScore = nextScore;
    g.stage = stage;
    g.coinsInFlight = CoinsInFlight();
    g.glowPending = IsInvoking("GlowBack");
    g.upCleared = upCleared;
    g.comboCounter = comboCounter;
    if (clearSound) {
        g.comboPitch = clearSound->pitch;
        g.comboVolume = clearSound->volume;
    }
    if (comboTxt)
        if (auto* rt = comboTxt->gameObject().GetComponent<eng::RectTransform>()) g.comboBox = rt->sizeDelta;
    g.charge = pwrSliderImg ? std::clamp(pwrSliderImg->fillAmount, 0.0f, 1.0f) : 0.0f;
    g.pwrShown = !pwrButton || Shown(pwrButton);
    g.revieved = revieved;
    g.gravityPowered = gravityPowered;
    g.powAdded = powAdded;
    g.gameplayStarted = gameplayStarted;
    g.blackCount = blackCount;
    g.powerupCount = powerupCount;
    g.noMatchCounter = noMatchCounter;
    g.tutoing = tutoing;
    g.handed = handed;
    g.tutoed = tutoed;
    g.endTutoPending = IsInvoking("EndTuto");
    g.effectZ = effectZ;
    g.bestLine = bestScoreTxt ? bestScoreTxt->text : std::string();
    g.rng = random().State();
    return g;
}

const std::string& BoardManager::SaveSlot(Mode mode) {
    std::string& slot = saveSlots_[Index(mode)];
    if (slot.empty()) slot = gamesave::SlotName(scene().name(), mode);
    return slot;
}

void BoardManager::SaveGame() {
    // Only a game on screen and still going: the home screen and the end screens keep none.
    if (!sc || !sc->gameplayStart || gameOver || lvlCompleted) return;
    SavedGame g = CaptureGame();
    const Mode mode = g.mode();
    gamesave::EncodeInto(g, saveBytes_);
    prefs().WriteRecord(SaveSlot(mode), gamesave::kFormatVersion, saveBytes_);
    saves_[Index(mode)] = std::move(g);
    DropCut(mode);
}

void BoardManager::DiscardSave(Mode mode) {
    DropCut(mode);
    if (!saves_[Index(mode)]) return;
    saves_[Index(mode)].reset();
    prefs().EraseRecord(SaveSlot(mode));
}

void BoardManager::LoadSaves() {
    std::vector<std::vector<eng::Vec3>> steps;
    if (sc)
        for (const BlockParent* t : sc->PrefMinos) steps.push_back(t ? t->diffs : std::vector<eng::Vec3>{});
    const std::string where = prefs().Location();
    for (int m = 0; m < gamesave::kModeCount; ++m) {
        const Mode mode = static_cast<Mode>(m);
        const std::string& slot = SaveSlot(mode);
        saves_[Index(mode)].reset();
        eng::SavedRecordRead read = prefs().ReadRecord(slot);
        if (!read.record && read.problem.empty()) continue;
        std::string why = read.problem;
        SavedGame g;
        if (why.empty() && read.record->version != gamesave::kFormatVersion)
            why = "it was written in format " + std::to_string(read.record->version) + ", this game reads format " +
                  std::to_string(gamesave::kFormatVersion);
        if (why.empty()) why = gamesave::Decode(read.record->data, steps, g);
        if (why.empty() && g.mode() != mode) why = std::string("it holds a ") + gamesave::ModeName(g.mode()) + " game";
        if (!why.empty()) {
            // The rest of the store is the player's and stays as it is.
            eng::Log::Warning("saved game \"" + slot + "\"" + (where.empty() ? "" : " in " + where) +
                              " cannot be resumed (" + why + "); discarded it");
            prefs().EraseRecord(slot);
            continue;
        }
        saves_[Index(mode)] = std::move(g);
    }
    LoadCuts();
}

// ---- going on ----

bool BoardManager::ResumeGame(Mode mode) {
    if (!sc || sc->goin || !saves_[Index(mode)]) return false;
    const SavedGame g = *saves_[Index(mode)];
    sc->ClearForStart();
    ApplyGame(g);
    canDraw = false;
    sc->StartRoutine("StartUI", ResumeUI());
    return true;
}

eng::Routine BoardManager::ResumeUI() {
    // The home screen's way into play, over the board as it was left.
    sc->goin = true;
    co_await eng::Wait(0.1);
    co_await sc->FadeIntoPlay();
    PlayOutCut();
}

// The board and its pieces as a new game of the saved one's modes finds them.
void BoardManager::ResetForSavedGame(const SavedGame& g) {
    tetMode = g.tetMode;
    staticMode = g.staticMode;
    StartingSet();
    height = kRows;
    ClearBoardForLayout();
    CancelInvoke();
    StopTuto();
    // Coins of the turn left for the menu would land on this bar a second time: the save
    // counts the ones it still had on their way.
    for (eng::SceneObject* coin : flyingCoins_) coin->SetActive(false);
    flyingCoins_.clear();
    glowing = false;
}

// Which level or stage, and how far its bar is.
void BoardManager::ApplyProgress(const SavedGame& g) {
    levelMode = g.levelMode;
    lvlNum = g.lvlNum;
    stage = g.stage;
    SetBarMax(g.barMax);
    eng::Slider* bar = sc ? sc->ProgressSlider : nullptr;
    if (bar) bar->SetValue(g.barValue);
    if (levelMode) {
        ShowOf(scoreTxt, false);
        if (sc) ShowOf(sc->ProgressSlider, true);
        SetText(curLvlTxt, std::to_string(lvlNum));
        SetText(nxtLvlTxt, std::to_string(lvlNum + 1));
    } else {
        SetText(curLvlTxt, "Stage " + std::to_string(stage + 1));
        SetText(nxtLvlTxt, BarNumber(g.barValue) + "/" + BarNumber(g.barMax));
    }
}

// Every cube as it was saved.
void BoardManager::ApplyBoard(const SavedGame& g) {
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const gamesave::Cube& k = g.board[c][r];
            CubeMan* cube = CubeAt(c, r);
            if (!cube) continue;
            // Switched off by the layout above: setting the marks first fires nothing.
            cube->BlackBlock = k.black;
            cube->DoubleBlock = k.dbl;
            cube->rowPow = k.rowPow;
            cube->columnPow = k.columnPow;
            cube->gravityPow = k.gravityPow;
            cube->drawed = false;
            cube->alertingg = false;
            cube->SetSprite(k.sprite);
            cube->SetColor(ColourOf(k.colour, cubeStColor, nightMode, tetMode));
            cube->gameObject().SetActive(k.on);
        }
    }
    NeighboursFill();  // over all nine rows: height is still the full board's here
    height = g.height;
}

// The score and its combo, the counters of the turn, and what the revive left.
void BoardManager::ApplyScore(const SavedGame& g) {
    Score = g.score;
    scoreFiveh = g.scoreFiveh;
    nextScore = g.nextScore;
    upCleared = g.upCleared;
    comboCounter = g.comboCounter;
    UpdateScoreLine();
    if (clearSound) {
        clearSound->pitch = g.comboPitch;
        clearSound->volume = g.comboVolume;
    }
    if (comboTxt)
        if (auto* rt = comboTxt->gameObject().GetComponent<eng::RectTransform>()) rt->sizeDelta = g.comboBox;
    blackCount = g.blackCount;
    powerupCount = g.powerupCount;
    noMatchCounter = g.noMatchCounter;
    revieved = g.revieved;
    if (revieved) {
        // The revive is used: the next loss offers only the restart, as Revive left it.
        Show(reviveButton, false);
        SetEndPanelSprite("return");
        Show(restButton, true);
    }
    gravityPowered = g.gravityPowered;
    powAdded = g.powAdded;
    gameplayStarted = g.gameplayStarted;
    effectZ = g.effectZ;
    SetText(bestScoreTxt, g.bestLine);
}

// The power-up's charge, and its button where the charge is full.
void BoardManager::ApplyPower(const SavedGame& g) {
    if (pwrSliderImg) {
        pwrSliderImg->fillAmount = g.charge;
        if (g.charge >= 0.999f) {
            if (pwrButton) pwrButton->interactable = true;
            ShowOf(pwrImg, true);
            ReplayAnim(pwrButtonAnim);
        }
    }
    ShowOf(pwrButton, g.pwrShown);
}

// Where the tutorial stood, or the hint its end still owed.
void BoardManager::ApplyTutorial(const SavedGame& g) {
    tutoing = g.tutoing;
    handed = g.handed;
    tutoed = g.tutoed;
    if (tutoing || (handed == 4 && g.endTutoPending))
        ShowTutorialStep();
    else if (g.endTutoPending)
        ShowMissHint();
}

// The shapes on offer, in their slots, and the supply's counts.
void BoardManager::ApplyOffer(const SavedGame& g) {
    if (sc) {
        for (BlockParent* t : sc->PrefMinos) {
            t->CancelInvoke("SetFalse");
            t->gameObject().SetActive(false);
        }
        sc->CurrMinos.clear();
        for (const gamesave::OfferedShape& s : g.offer) {
            BlockParent* t = sc->PrefMinos[static_cast<std::size_t>(s.templ)];
            // Offered as the supply offers it, so it is drawn in its slot; the tutorial's
            // hidden shapes wait there for their step.
            sc->ShowTemplate(s.templ, s.x);
            if (!s.shown) t->gameObject().SetActive(false);
            if (s.fits) t->EnabledColor();
            else t->NonMachedColor();
            sc->CurrMinos.push_back(t);
        }
        sc->Filled = g.filled;
        sc->onerLimit = g.onerLimit;
        sc->oner = g.oner;
        sc->fourer = g.fourer;
        sc->miniminor = g.miniminor;
    }
}

void BoardManager::ReplayInFlight(const SavedGame& g) {
    // What the last turn still had on its way: the stage check of its glow, and its coins.
    if (g.glowPending) {
        glowing = true;
        Invoke("GlowBack", kGlowSeconds, [this] { GlowBack(); });
    }
    for (int i = 0; i < g.coinsInFlight; ++i) MoveDrop(kCoinReplayFrom);
}

void BoardManager::ApplyGame(const SavedGame& g) {
    ResetForSavedGame(g);
    ApplyProgress(g);
    ApplyBoard(g);
    ApplyScore(g);
    ApplyPower(g);
    ApplyTutorial(g);
    ApplyOffer(g);
    random().SetState(g.rng);
    ReplayInFlight(g);
}
