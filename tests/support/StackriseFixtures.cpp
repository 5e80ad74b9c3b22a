/*
 * Brings a scene to a known state for a test: a game is started by touch, then the offer and the
 * board are written straight into the live objects. Offers hold pointers to the checker's own
 * templates, which is why they can be read back as indices.
 */
#include "support/StackriseFixtures.h"

#include <stdexcept>

#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"

void StartGame(SceneHarness& h, const char* modeControl) {
    h.Step();
    h.Tap(modeControl);
    h.StepSeconds(1.0);
    if (!h.bm().canDraw) throw std::runtime_error(std::string("no game started by ") + modeControl);
}

void SetOffer(SceneHarness& h, const std::vector<int>& templates) {
    ShapeChecker& sc = h.sc();
    // Hidden before the list is cleared, since the list is what tells which templates were on
    // offer.
    for (BlockParent* t : sc.CurrMinos) t->gameObject().SetActive(false);
    sc.CurrMinos.clear();
    for (std::size_t k = 0; k < templates.size(); ++k) {
        sc.ShowTemplate(templates[k], ShapeRules::SlotX(static_cast<int>(k)));
        sc.CurrMinos.push_back(sc.PrefMinos[static_cast<std::size_t>(templates[k])]);
    }
}

std::vector<int> OfferIndices(SceneHarness& h) {
    ShapeChecker& sc = h.sc();
    std::vector<int> out;
    // Matches by address, so an entry that is not one of PrefMinos would add nothing.
    for (BlockParent* t : sc.CurrMinos)
        for (std::size_t i = 0; i < sc.PrefMinos.size(); ++i)
            if (sc.PrefMinos[i] == t) out.push_back(static_cast<int>(i));
    return out;
}

void LayBoard(SceneHarness& h, const std::vector<std::string>& rowsTopFirst) {
    BoardManager& bm = h.bm();
    if (rowsTopFirst.size() != 9) throw std::invalid_argument("the board has nine rows");
    for (int r = 0; r < 9; ++r) {
        // The strings come top row first while r counts from the bottom: r = 0 reads string 8, r =
        // 8 reads string 0.
        const std::string& row = rowsTopFirst[static_cast<std::size_t>(8 - r)];
        if (row.size() != 6) throw std::invalid_argument("a row has six cells: " + row);
        for (int c = 0; c < 6; ++c) {
            auto* cube = bm.allBlocks[c][r]->GetComponent<CubeMan>();
            cube->BlackBlock = row[static_cast<std::size_t>(c)] == 'b';
            // Flags left from earlier play are wiped, in empty cells too.
            cube->DoubleBlock = cube->drawed = false;
            cube->rowPow = cube->columnPow = cube->gravityPow = false;
            cube->gameObject().SetActive(row[static_cast<std::size_t>(c)] != '.');
        }
    }
}
