/*
 * Adds a score line and a NEW GAME control to a mode's card and swaps them with the card's hint
 * whenever a saved game appears or goes. Positions are worked out once, from the caption and hint
 * as they stand when the row is added. From then on the refresh callback on the card's LiveView
 * does the switching, and changes the card only when the saved score differs from the one last
 * shown. The callback holds plain pointers and a reference to the board, so those objects must
 * outlive it.
 */
#include "game/stackrise/ContinueCard.h"

#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/LiveView.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/BoardManager.h"

namespace {

using eng::Color;
using eng::Vec2;

constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Color kContinueInk = Color::Rgb255(26, 122, 64);
constexpr Color kNewGameFill = Color::Rgb255(226, 232, 240);

// Null in gives null out, so a missing child and a child without a rect both end at the one check
// in AddContinueRow.
eng::RectTransform* RectOf(eng::SceneObject* o) { return o ? o->GetComponent<eng::RectTransform>() : nullptr; }

eng::SceneObject* Child(eng::SceneObject* card, const std::string& name) {
    for (eng::SceneObject* c : card->children())
        if (c->name == name) return c;
    return nullptr;
}

}  // namespace

std::string ContinueLine(gamesave::Mode mode, int score) {
    if (mode == gamesave::Mode::Levels) return "CONTINUE";
    return "CONTINUE " + std::to_string(score);
}

void AddContinueRow(SceneUi& ui, eng::SceneObject* card, const std::string& name, bool wide, BoardManager& bm,
                    gamesave::Mode mode, std::function<void()> newGame) {
    eng::SceneObject* caption = Child(card, name + " caption");
    eng::SceneObject* hint = Child(card, name + " hint");
    eng::RectTransform* captionRect = RectOf(caption);
    eng::RectTransform* hintRect = RectOf(hint);
    // Returns before anything is created, so a card lacking either text stays as it was.
    if (!captionRect || !hintRect) return;

    // Three rows under the title's column: the title higher, the line, the control.
    const Vec2 captionAt = captionRect->anchoredPosition;
    const Vec2 captionUp(captionAt.x, wide ? 46.0f : 44.0f);
    const Vec2 hintAt = hintRect->anchoredPosition;
    // On a wide card the width gives the hint's left edge: a hint 200 wide at x 20 starts at -80,
    // so the 160 wide control is centred at 0.
    const Vec2 hintSize = hintRect->sizeDelta;
    // A thumb's size on a phone (44 CSS pixels at 390 x 844).
    const Vec2 newSize(160, 64);
    // Left-aligned under a left-aligned title; centred under a centred one.
    const float newX = wide ? hintAt.x - hintSize.x / 2 + newSize.x / 2 : hintAt.x;

    eng::Text* line = ui.Label(name + " continue", card, kMiddle, {hintAt.x, wide ? 8.0f : 10.0f},
                               {hintSize.x, wide ? 26.0f : 22.0f}, "CONTINUE", wide ? 20 : 17, kContinueInk, true);
    if (auto* hintText = hint->GetComponent<eng::Text>()) line->align = hintText->align;
    eng::SceneObject* fresh = &ui.Control(name + " new", card, kMiddle, {newX, wide ? -40.0f : -36.0f}, newSize,
                                          "panel", kNewGameFill, std::move(newGame), "NEW GAME", 20)
                                   ->gameObject();
    // Both must start hidden: shownScore begins empty, so with no save the first refresh sees no
    // change and returns before reaching the SetActive calls.
    line->gameObject().SetActive(false);
    fresh->SetActive(false);

    card->AddComponent<LiveView>()->refresh = [&bm, mode, captionRect, captionAt, captionUp, hint, line, fresh,
                                               shownScore = std::optional<int>()]() mutable {
        const std::optional<int> score = bm.SavedScore(mode);
        // No save and a saved score of 0 compare as different, so a game still at 0 gets its row.
        if (score == shownScore) return;
        shownScore = score;
        const bool saved = score.has_value();
        hint->SetActive(!saved);
        line->gameObject().SetActive(saved);
        fresh->SetActive(saved);
        captionRect->anchoredPosition = saved ? captionUp : captionAt;
        if (saved) line->text = ContinueLine(mode, *score);
    };
}
