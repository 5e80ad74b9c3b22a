/*
 * Looks for the lowest locked cube while the hint is still due, then stores the showing in the
 * prefs, places the caption by that cube's row and sets a timer to hide it. Start reads the same
 * key back, so a stored showing leaves Update nothing to do.
 */
#include "game/stackrise/BlackHint.h"

#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"

void BlackHint::Start() {
    if (caption) caption->SetActive(false);
    done_ = prefs().GetInt(PrefKeys::BlackSeen) == 1;
}

int BlackHint::BlackRow() const {
    int row = -1;
    for (const auto& column : bm->allBlocks)
        for (std::size_t r = 0; r < column.size(); ++r) {
            eng::SceneObject* o = column[r];
            if (!o || !o->activeSelf()) continue;
            if (auto* cube = o->GetComponent<CubeMan>(); cube && cube->BlackBlock && (row < 0 || int(r) < row)) row = int(r);
        }
    return row;
}

bool BlackHint::Resting() const { return done_ || !bm || bm->blackCount <= 0 || BlackRow() < 0; }

void BlackHint::Update() {
    // blackCount counts doubles too; it is only the cheap first test.
    if (done_ || !bm || bm->blackCount <= 0) return;
    const int row = BlackRow();
    if (row < 0) return;
    // Set before the caption test, so a scene without a caption uses up the hint as well.
    done_ = true;
    prefs().SetInt(PrefKeys::BlackSeen, 1);
    if (!caption) return;
    if (anchor) {
        // With a height of 3, row 1 gives 1.85 and the top row 2 gives 1.15.
        const float z = row + 1 < bm->height ? row + 0.85f : row - 0.85f;
        anchor->transform.localPosition = eng::Vec3((bm->width - 1) * 0.5f, 1.5f, z);
    }
    caption->SetActive(true);
    Invoke("HideCaption", seconds, [this] { caption->SetActive(false); });
}
