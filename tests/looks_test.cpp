// The block puzzle's looks as a player reads them: the locked cube's mark and its one-time
// caption, night mode kept between launches, cards with round corners at any size, one type scale,
// the two boards told apart, and the small confirmations (bonus, links, rating).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/ServiceScreenHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/CommonLooks.h"
#include "game/common/Links.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/RatePrompt.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseLooks.h"
#include "game/stackrise/TileParent.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 3}};

bool Shown(eng::SceneObject* o) { return o && o->activeInHierarchy(); }

CubeMan* FirstOnCube(BoardManager& bm) {
    for (const auto& column : bm.allBlocks)
        for (eng::SceneObject* o : column)
            if (o->activeSelf() && !o->GetComponent<CubeMan>()->BlackBlock) return o->GetComponent<CubeMan>();
    return nullptr;
}

// Turns a cube on the board black the way a re-roll does.
CubeMan* MakeBlack(BoardManager& bm) {
    CubeMan* k = FirstOnCube(bm);
    if (!k) return nullptr;
    k->BlackBlock = true;
    bm.blackCount += 1;
    k->SetColor(CubeMan::kBlackRising);
    return k;
}

}  // namespace

TEST(Looks, BlackCubeCarriesItsLockOverItsOwnPicture) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    CubeMan* k = MakeBlack(bm);
    ASSERT_NE(k, nullptr);
    h.Step();
    ASSERT_NE(k->glyph, nullptr);
    EXPECT_TRUE(k->glyph->enabled);
    EXPECT_EQ(k->glyph->sprite, "cube_lock");
    // The cube's own picture and colour stay those of its kind; the mark is drawn over them.
    EXPECT_EQ(k->mr->sprite, k->cubeSprites[0]);
    EXPECT_EQ(k->mr->color, CubeMan::kBlackRising);
    EXPECT_GT(k->glyph->sortingOrder, k->mr->sortingOrder);

    // Every way out of black drops the mark: freed by a neighbour's cut, re-rolled, switched off.
    k->BackToOrj();
    EXPECT_FALSE(k->glyph->enabled);
    k = MakeBlack(bm);
    h.Step();
    k->ReSpawn();
    EXPECT_EQ(k->glyph->enabled, k->BlackBlock);
    // Plain cubes never show it.
    for (const auto& column : bm.allBlocks)
        for (eng::SceneObject* o : column) {
            CubeMan* c = o->GetComponent<CubeMan>();
            if (c->glyph && !c->BlackBlock) {
                EXPECT_FALSE(c->glyph->enabled) << o->name;
            }
        }
}

TEST(Looks, FirstBlackCubeIsNamedOncePerSave) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    eng::SceneObject* caption = h.Obj("blackHintTxt");
    ASSERT_NE(caption, nullptr);
    // A double cube counts in blackCount but is no black cube.
    h.bm().blackCount += 1;
    h.Step(3);
    EXPECT_FALSE(Shown(caption));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::BlackSeen), 0);
    h.bm().blackCount -= 1;

    MakeBlack(h.bm());
    h.Step();
    EXPECT_TRUE(Shown(caption));
    EXPECT_NE(h.TextOf("blackHintTxt").find("Locked cube"), std::string::npos);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::BlackSeen), 1);
    h.StepSeconds(4.5);
    EXPECT_FALSE(Shown(caption));
    // More black cubes in the same game say nothing more.
    MakeBlack(h.bm());
    h.Step(3);
    EXPECT_FALSE(Shown(caption));

    // A later launch of the same save does not name it again; an erased save does.
    SceneHarness later("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}, {PrefKeys::BlackSeen, 1}});
    StartGame(later, "EndlessMode");
    MakeBlack(later.bm());
    later.Step(3);
    EXPECT_FALSE(Shown(later.Obj("blackHintTxt")));
}

TEST(Looks, NightModeIsStoredAndComesBackAtTheNextLaunch) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step(3);
    h.Tap("OptionsOpen");
    h.Step();
    h.Tap("nightModeSwitch");
    h.Step();
    EXPECT_TRUE(h.bm().nightMode);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::NightMode), 1);

    // A first launch goes straight into a game: it must start at night too.
    for (const auto& stored : {kReturning, std::vector<std::pair<std::string, int>>{}}) {
        auto prefs = stored;
        prefs.push_back({PrefKeys::NightMode, 1});
        SceneHarness next("Stackrise", 1, prefs);
        next.StepSeconds(1);
        BoardManager& bm = next.bm();
        EXPECT_TRUE(bm.nightMode);
        for (TileParent* row : bm.TileParents) {
            EXPECT_TRUE(row->nightM);
            EXPECT_EQ(row->sprites[0]->color, row->bgColors[0]);
        }
        if (stored.empty()) {
            // In play: the header stands apart from the night background under the board.
            EXPECT_TRUE(next.sc().gameplayStart);
            const eng::Color header = next.Comp<eng::Image>("TopBar")->color;
            EXPECT_NE(header, next.sc().cam->backgroundColor);
            EXPECT_EQ(next.sc().cam->backgroundColor, eng::Color::Rgb255(15, 88, 147));
        }
    }

    // Switched back off, the next launch is by day.
    h.Tap("nightModeSwitch");
    h.Step();
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::NightMode), 0);
    SceneHarness day("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}, {PrefKeys::NightMode, 0}});
    day.Step(3);
    EXPECT_FALSE(day.bm().nightMode);
}

// A corner drawn on a stretched square is an ellipse; a card drawn in nine slices keeps it
// round at any size, so its coverage on screen is the same mirrored across each corner's
// diagonal, and a pill's ends are half circles.
TEST(Looks, CardCornersAreRoundAtAnyWidth) {
    struct Case {
        eng::Vec2 size, at;  // canvas units, from the bottom left
    };
    const Case cases[] = {{{300, 60}, {20, 20}}, {{84, 26}, {360, 20}}, {{60, 300}, {20, 120}}, {{400, 200}, {100, 500}}};
    eng::Engine engine;
    eng::Content& content = engine.content();
    looks::AddCard(content);
    engine.RegisterScene("cards", [&](eng::Scene& s) {
        eng::SceneObject* cam = s.CreateObject("Main Camera");
        auto* camera = cam->AddComponent<eng::Camera>();
        camera->backgroundColor = eng::Color(0, 0, 0, 1);
        eng::SceneObject* canvas = s.CreateObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::RectTransform>();
        for (const Case& c : cases) {
            eng::SceneObject* o = s.CreateObject("card", canvas);
            auto* rt = o->AddComponent<eng::RectTransform>();
            rt->anchorMin = rt->anchorMax = rt->pivot = eng::Vec2(0, 0);
            rt->anchoredPosition = c.at;
            rt->sizeDelta = c.size;
            auto* image = o->AddComponent<eng::Image>();
            image->sprite = "panel";
            image->color = eng::Color(1, 1, 1, 1);
        }
    });
    engine.LoadSceneNow("cards");
    EXPECT_EQ(looks::UseCards(*engine.activeScene()), 4);
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform();
        renderer = std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(content.pictures()));
    } catch (const std::exception& e) {
        FAIL() << "cannot draw offscreen: " << e.what();
    }
    engine.StepFrame();
    renderer->Render(*engine.activeScene());
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    // Coverage at a pixel given from the bottom left.
    auto cover = [&](int x, int y) { return static_cast<int>(px[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4]); };
    for (const Case& c : cases) {
        const int x0 = static_cast<int>(c.at.x), y0 = static_cast<int>(c.at.y);
        const int cw = static_cast<int>(c.size.x), ch = static_cast<int>(c.size.y);
        const std::string what = std::to_string(cw) + "x" + std::to_string(ch);
        EXPECT_LT(cover(x0, y0), 40) << what << ": the corner pixel is cut away";
        EXPECT_EQ(cover(x0 + cw / 2, y0 + ch / 2), 255) << what;
        EXPECT_EQ(cover(x0 + cw / 2, y0 + 1), 255) << what << ": the straight edge is whole";
        const int r = static_cast<int>(std::min(looks::kCardCorner, std::min(c.size.x, c.size.y) * 0.5f));
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j) {
                EXPECT_NEAR(cover(x0 + i, y0 + j), cover(x0 + j, y0 + i), 24) << what << " at " << i << "," << j;
                EXPECT_NEAR(cover(x0 + cw - 1 - i, y0 + ch - 1 - j), cover(x0 + cw - 1 - j, y0 + ch - 1 - i), 24)
                    << what << " at the top right, " << i << "," << j;
            }
    }
}

// Every card of both boards' screens is drawn as a sliced card, none as a stretched square.
TEST(Looks, EveryCardOfTheScreensIsDrawnAsACard) {
    for (const char* scene : {"Stackrise", "BlockCutErase"}) {
        SceneHarness h(scene, 1, kReturning);
        h.Step(2);
        int cards = 0;
        for (const auto& obj : h.engine.activeScene()->objects()) {
            auto* image = obj->GetComponent<eng::Image>();
            auto* rt = obj->GetComponent<eng::RectTransform>();
            if (!image || !rt || rt->anchorMin != rt->anchorMax) continue;
            EXPECT_NE(image->sprite, "panel") << scene << ": " << obj->name << " stretches the square card";
            EXPECT_NE(image->sprite, "bar") << scene << ": " << obj->name << " stretches the pill";
            if (image->sprite != looks::kCardPicture) continue;
            ++cards;
            EXPECT_EQ(image->sliceBorder, looks::kCardCorner) << obj->name;
        }
        EXPECT_GT(cards, 20) << scene;
    }
}

TEST(Looks, TextsComeInOneTypeScale) {
    EXPECT_EQ(looks::TypeStep(64), 64);
    EXPECT_EQ(looks::TypeStep(38), 34);  // always down: a text never outgrows its box
    EXPECT_EQ(looks::TypeStep(21), 20);
    EXPECT_EQ(looks::TypeStep(14), 14);
    EXPECT_EQ(looks::TypeStep(10), 10);
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step(2);
    const std::vector<float> scale(std::begin(looks::kTypeScale), std::end(looks::kTypeScale));
    for (const auto& obj : h.engine.activeScene()->objects()) {
        if (auto* t = obj->GetComponent<eng::Text>()) {
            EXPECT_NE(std::find(scale.begin(), scale.end(), t->fontSize), scale.end()) << obj->name << " " << t->fontSize;
        }
    }
}

TEST(Looks, TheTwoBoardsLookApartAndNameTheirModesAlike) {
    SceneHarness rise("Stackrise", 1, kReturning);
    SceneHarness refill("BlockCutErase", 1, kReturning);
    rise.Step(2);
    refill.Step(2);
    EXPECT_NE(rise.Comp<eng::Image>("homeUI")->color, refill.Comp<eng::Image>("homeUI")->color);
    EXPECT_EQ(rise.TextOf("title"), "STACKRISE");
    EXPECT_EQ(refill.TextOf("title"), "CUT & REFILL");

    // Home cards, leaderboards and end screen use one name per mode.
    EXPECT_EQ(rise.TextOf("EndlessMode caption"), kRisingName);
    EXPECT_EQ(rise.TextOf("StatcMode caption"), kStaticName);
    EXPECT_EQ(rise.TextOf("MathLevel caption"), kNumbersName);
    std::vector<std::string> boards;
    for (const auto& obj : rise.engine.activeScene()->objects())
        if (obj->name.size() > 6 && obj->name.rfind(" title") == obj->name.size() - 6 && obj->name.rfind("leaderboard", 0) == 0)
            boards.push_back(obj->GetComponent<eng::Text>()->text);
    EXPECT_EQ(boards, (std::vector<std::string>{kRisingName, kStaticName, kNumbersName}));
    auto endMode = [](SceneHarness& h) {
        h.sc().EndUI->gameObject().SetActive(true);
        h.Step();
        return h.TextOf("endModeTxt");
    };
    StartGame(rise, "StatcMode");
    EXPECT_EQ(endMode(rise), kStaticName);
    StartGame(refill, "EndlessMode");
    EXPECT_EQ(endMode(refill), std::string(kCutRefillName) + "  \xC2\xB7  " + kRisingName);
}

TEST(Looks, BonusSaysWhatItGave) {
    for (const bool signedIn : {false, true}) {
        SceneHarness h("Stackrise", 1, kReturning);
        h.Step(3);
        h.sc().CancelInv();  // no sign-in message of its own in the way
        h.sc().loginSuccessful = signedIn;
        h.Tap("ZorvuAch");
        h.Step();
        EXPECT_EQ(h.TextOf("infoTxt"), signedIn ? "Achievement unlocked: Zorvu"
                                                : "Achievement Zorvu: unlocked at the next sign-in");
        EXPECT_FALSE(Shown(h.Obj("ZorvuAch")));
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::Zorvu), 1);
        h.StepSeconds(3);
        EXPECT_EQ(h.TextOf("infoTxt"), "");
    }
}

TEST(Looks, AnAddressThatCannotBeOpenedIsSaidInTheGame) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step(2);
    std::vector<std::string> asked;
    bool opens = true;
    h.engine.openUrl = [&](const std::string& url) {
        asked.push_back(url);
        return opens;
    };
    h.sc().GoDeveloperPage();
    EXPECT_EQ(h.TextOf("infoTxt"), "");
    opens = false;
    h.sc().GoSocialPage();
    EXPECT_EQ(h.TextOf("infoTxt"), Links::kCannotOpen);
    EXPECT_EQ(asked.size(), 2u);
    h.StepSeconds(3);
    EXPECT_EQ(h.TextOf("infoTxt"), "");
    // A newer message is not wiped by the old one's timer.
    h.sc().GoStorePage();
    h.StepSeconds(1);
    h.sc().infoTxt->text = "Login Successful";
    h.StepSeconds(2);
    EXPECT_EQ(h.TextOf("infoTxt"), "Login Successful");
}

TEST(Looks, RatingPromptWaitsForTheStageScreenAndThanksAfter) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    auto& host = h.engine.activeScene()->System<eng::ServiceScreenHost>();
    ASSERT_TRUE(host.showReviewPrompt);
    h.sc().EndUI->gameObject().SetActive(true);
    int heard = -1;
    host.showReviewPrompt([&](int stars) { heard = stars; });
    h.Step(5);
    EXPECT_FALSE(Shown(h.Obj("reviewUI")));
    h.sc().EndUI->gameObject().SetActive(false);
    h.Step(2);
    ASSERT_TRUE(Shown(h.Obj("reviewUI")));
    h.Tap("ReviewStar4");
    h.Step();
    h.Tap("ReviewSubmit");
    h.Step();
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(h.TextOf("infoTxt"), rateprompt::kThanks);
    // "Not now" gets no thanks.
    host.showReviewPrompt([&](int stars) { heard = stars; });
    h.Step();
    h.StepSeconds(3);
    h.Tap("ReviewNotNow");
    h.Step();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(h.TextOf("infoTxt"), "");
}
