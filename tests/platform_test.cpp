// The platform seam: SDL events turned into our input events (positions, pointers, focus,
// back keys), the language and address helpers, and the headless platform without drawing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SdlEventMapper.h"
#include "platform/SystemText.h"

namespace {

using plat::InputEvent;
using Type = InputEvent::Type;

// Zeroes the whole event first, so the fields not set here read as 0. A which of 0 stands for a
// real mouse; SDL_TOUCH_MOUSEID marks the events SDL makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL reports finger positions as fractions of the window, 0 to 1 from the top left, not as points
// like the mouse. The touch device stays the same, so only the finger id tells two fingers apart.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// repeat marks the events a held key keeps sending after its first press.
SDL_Event Key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Map appends what it makes of an event, which may be nothing, so out can be shorter than in. The
// mapper is passed by reference: held buttons, fingers and focus carry over from one call to the
// next.
std::vector<InputEvent> MapAll(plat::SdlEventMapper& m, const std::vector<SDL_Event>& in) {
    std::vector<InputEvent> out;
    for (const SDL_Event& e : in) m.Map(e, out);
    return out;
}

TEST(SdlEventMapper, MousePositionsAreDrawablePixelsFromTheBottomLeft) {
    plat::SdlEventMapper m;
    // The window size in points comes first, then the drawable size in pixels. Without it the
    // mapper could not know the factor of two.
    m.SetSizes(540, 960, 1080, 1920);  // a high-DPI screen: two pixels per point
    auto out = MapAll(m, {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 0), MouseMotion(270, 480),
                          MouseButton(SDL_MOUSEBUTTONUP, 539, 959)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, Type::PointerDown);
    // A mouse position names a whole point, and its middle is what counts: (10 + 0.5) * 2 = 21.
    EXPECT_FLOAT_EQ(out[0].x, 21.0f);
    EXPECT_FLOAT_EQ(out[0].y, 1919.0f);  // the top row of the window is the top of the drawable
    EXPECT_EQ(out[1].type, Type::PointerMove);
    // Both axes take the half point: x is 270.5 * 2 = 541, while y is 480.5 * 2 = 961 from the
    // top, so 1920 - 961 = 959 from the bottom.
    EXPECT_FLOAT_EQ(out[1].x, 541.0f);
    EXPECT_FLOAT_EQ(out[1].y, 959.0f);
    EXPECT_EQ(out[2].type, Type::PointerUp);
    // The last row, 959, ends half a point above the bottom edge: 1920 - 959.5 * 2 = 1.
    EXPECT_FLOAT_EQ(out[2].y, 1.0f);
    for (const auto& e : out) EXPECT_EQ(e.pointer, 0);
}

TEST(SdlEventMapper, MouseMovesCountOnlyWhileTheLeftButtonIsHeld) {
    plat::SdlEventMapper m;
    // The right button starts no pointer, and the last event is a left release that no left press
    // came before, so it must not yield a lone PointerUp.
    auto out = MapAll(m, {MouseMotion(5, 5), MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT),
                          MouseButton(SDL_MOUSEBUTTONUP, 5, 5)});
    EXPECT_TRUE(out.empty());
}

// SDL follows each touch with a mouse event of its own. Six events go in here and three must come
// out, or one tap would act twice.
TEST(SdlEventMapper, TouchIsNotDoubledByTheMouseEventsSdlMakesFromIt) {
    plat::SdlEventMapper m;
    m.SetSizes(100, 200, 100, 200);
    auto out = MapAll(m, {Finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f),
                          MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50, SDL_TOUCH_MOUSEID),
                          Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f), MouseMotion(50, 100, SDL_TOUCH_MOUSEID),
                          Finger(SDL_FINGERUP, 42, 0.5f, 0.5f),
                          MouseButton(SDL_MOUSEBUTTONUP, 50, 100, SDL_TOUCH_MOUSEID)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, Type::PointerDown);
    EXPECT_EQ(out[0].pointer, 0);
    // Fingers are scaled without the half point that the mouse gets: 0.25 * 100 = 25, and 0.25 *
    // 200 = 50 from the top, which is 150 from the bottom.
    EXPECT_FLOAT_EQ(out[0].x, 25.0f);
    EXPECT_FLOAT_EQ(out[0].y, 150.0f);
    EXPECT_EQ(out[1].type, Type::PointerMove);
    EXPECT_EQ(out[2].type, Type::PointerUp);
}

TEST(SdlEventMapper, FingersTakeTheLowestFreePointerNumber) {
    plat::SdlEventMapper m;
    // No sizes are set because only the numbering matters. Finger ids are large and arbitrary, so
    // the mapper has to translate them to small numbers and keep each until its finger lifts.
    auto out = MapAll(m, {MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f),
                          Finger(SDL_FINGERDOWN, 200, 0.2f, 0.2f), Finger(SDL_FINGERUP, 100, 0.1f, 0.1f),
                          Finger(SDL_FINGERDOWN, 300, 0.3f, 0.3f), MouseButton(SDL_MOUSEBUTTONUP, 1, 1),
                          Finger(SDL_FINGERDOWN, 400, 0.4f, 0.4f)});
    std::vector<std::pair<Type, int>> got;
    for (const auto& e : out) got.emplace_back(e.type, e.pointer);
    const std::vector<std::pair<Type, int>> want = {
        {Type::PointerDown, 0},  // the mouse
        {Type::PointerDown, 1}, {Type::PointerDown, 2}, {Type::PointerUp, 1},
        {Type::PointerDown, 1},  // a freed number is reused
        {Type::PointerUp, 0},
        {Type::PointerDown, 0},  // with the mouse up, a finger is the first pointer
    };
    EXPECT_EQ(got, want);
}

TEST(SdlEventMapper, FocusChangesPauseAndResumeOnce) {
    // Only a change of state may be reported: the first of the three losses gives FocusLost, and
    // the first of the three restoring events gives FocusGained.
    plat::SdlEventMapper m;
    // Minimising reports focus lost, hidden and minimised together; restoring reports three too.
    auto out = MapAll(m, {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_HIDDEN),
                          Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED),
                          Window(SDL_WINDOWEVENT_SHOWN), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, Type::FocusLost);
    EXPECT_EQ(out[1].type, Type::FocusGained);

    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    // The same mapper is used again, now focused, so this app event must count as a new loss. It
    // shares the focus state with the window events.
    out = MapAll(m, {background});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, Type::FocusLost);
}

TEST(SdlEventMapper, KeysWindowCloseAndResize) {
    plat::SdlEventMapper m;
    m.SetSizes(540, 960, 1080, 1920);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // A repeated Escape gives nothing, so holding the key does not go back several times, and
    // neither does an ordinary letter. Seven events therefore become five.
    auto out = MapAll(m, {Key(SDLK_ESCAPE), Key(SDLK_BACKSPACE), Key(SDLK_AC_BACK), Key(SDLK_ESCAPE, true),
                          Key(SDLK_a), quit, Window(SDL_WINDOWEVENT_SIZE_CHANGED)});
    std::vector<Type> types;
    for (const auto& e : out) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<Type>{Type::Back, Type::Back, Type::Back, Type::Quit, Type::Resized}));
    // The resize event built above carries no size of its own. The values are the drawable size
    // given to SetSizes, not the 540 by 960 window.
    EXPECT_EQ(out.back().width, 1080);
    EXPECT_EQ(out.back().height, 1920);

    // Taking the request also clears it, so one F11 press switches the screen once. The first
    // check shows that none of the earlier keys asked for it.
    EXPECT_FALSE(m.TakeFullscreenRequest());
    MapAll(m, {Key(SDLK_F11)});
    EXPECT_TRUE(m.TakeFullscreenRequest());
    EXPECT_FALSE(m.TakeFullscreenRequest());
}

TEST(SystemText, LanguageCodeOfLocaleNames) {
    // The code ends at the first '_', '-', '.' or '@' and is lowered, so "DE" gives "de". Names
    // without a usable language fall back to "en"; three letters are kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"tr", "tr"}, {"tr_TR.UTF-8", "tr"}, {"en-US", "en"}, {"DE", "de"}, {"fil", "fil"},
        {"sr@latin", "sr"}, {"", "en"}, {"C", "en"}, {"POSIX", "en"}, {"C.UTF-8", "en"}, {"1x", "en"},
    };
    for (const auto& [locale, want] : cases) EXPECT_EQ(plat::LanguageCode(locale), want) << locale;
}

TEST(SystemText, OnlyAddressesWithASchemeReachTheOpener) {
    // An address needs a scheme that starts with a letter, something after the colon, and no
    // spaces or control characters. Store schemes pass as well as https.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/app?id=1", true},
        {"market://details?id=com.example.game", true},
        {"itms-apps://itunes.apple.com/app/id1", true},
        {"", false},
        {"--help", false},                           // would read as an option
        {"example.com", false},                      // no scheme
        {"https:", false},                           // nothing after it
        {"https://a.example/x y", false},            // a space splits arguments
        {"https://a.example/\nrm", false},           // control characters
        {"1http://example.com", false},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(plat::IsOpenableUrl(url), want) << url;
}

TEST(HeadlessPlatform, WithoutDrawingItHasNoGlAndOnlyNotesAddresses) {
    std::vector<std::string> lines;
    plat::PlatformConfig config;
    config.headless = true;
    config.needGl = false;
    config.width = 300;
    config.height = 600;
    // The callback writes into lines by reference, so lines is declared before the platform and
    // outlives it.
    config.log = [&](const std::string& l) { lines.push_back(l); };
    auto p = plat::CreatePlatform(config);
    EXPECT_FALSE(p->HasGl());
    EXPECT_EQ(p->DrawableWidth(), 300);
    EXPECT_EQ(p->DrawableHeight(), 600);
    // SDL's video part must stay unstarted, so this mode also runs on a machine with no display.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // An accepted address counts as opened although it is only logged. The refused one returns
    // false but leaves a line too, hence two lines.
    EXPECT_TRUE(p->OpenUrl("https://example.com/page"));
    EXPECT_FALSE(p->OpenUrl("-x"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open url: https://example.com/page");

    // The language depends on the machine running the test, so only its shape can be checked.
    const std::string lang = p->SystemLanguage();
    EXPECT_GE(lang.size(), 2u);
    const double t0 = p->Now();
    p->Sleep(0.01);
    EXPECT_GT(p->Now(), t0);
}

}  // namespace
