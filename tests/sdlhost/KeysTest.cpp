#include <gtest/gtest.h>

#include "platform/host/Typematic.h"
#include "platform/host/sdl/SdlKeys.h"

namespace platform {
namespace {

SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    // Zeroed first, so the scancode stays 0 and the translation has to work from sym and mod.
    SDL_Keysym k{};
    k.sym = sym;
    k.mod = mod;
    return k;
}

// A key without a character is two bytes, a zero and the scan code: ext(75) is {0, 75}. The brace
// list keeps the zero, where a plain C string would end at it.
std::string ext(int scanCode) { return std::string{'\0', char(scanCode)}; }

struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    // Empty means the key press itself gives the game nothing.
    std::string key;
};

TEST(SdlKeys, KeysWithoutACharacterBecomeControlCharactersOrScanCodes) {
    const KeyCase cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_TAB, KMOD_NONE, "\t"},
        {SDLK_LEFT, KMOD_NONE, ext(75)},
        {SDLK_RIGHT, KMOD_NONE, ext(77)},
        {SDLK_UP, KMOD_NONE, ext(72)},
        {SDLK_DOWN, KMOD_NONE, ext(80)},
        {SDLK_F1, KMOD_NONE, ext(59)},
        {SDLK_F10, KMOD_NONE, ext(68)},
        {SDLK_HOME, KMOD_NONE, ext(71)},
        {SDLK_END, KMOD_NONE, ext(79)},
        {SDLK_PAGEUP, KMOD_NONE, ext(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
        {SDLK_INSERT, KMOD_NONE, ext(82)},
        {SDLK_DELETE, KMOD_NONE, ext(83)},
        // The keypad is a cursor block with Num Lock off and types digits (as text) with it on.
        {SDLK_KP_4, KMOD_NONE, ext(75)},
        {SDLK_KP_8, KMOD_NONE, ext(72)},
        {SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
        {SDLK_KP_4, KMOD_NUM, ""},
        // Printable keys come from the text input alone, or a space would arrive twice.
        {SDLK_SPACE, KMOD_NONE, ""},
        {SDLK_a, KMOD_LSHIFT, ""},
        {SDLK_1, KMOD_NONE, ""},
    };
    for (const KeyCase& c : cases) {
        KeyPress p = translateKeyDown(keysym(c.sym, c.mod), false);
        EXPECT_EQ(p.key, c.key) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(p.host, HostKey::None) << SDL_GetKeyName(c.sym);
    }
}

TEST(SdlKeys, HeldKeysRepeatForTheGame) {
    // The same strings as for a fresh press, so holding a key keeps feeding the game.
    EXPECT_EQ(translateKeyDown(keysym(SDLK_DOWN), true).key, ext(80));
    EXPECT_EQ(translateKeyDown(keysym(SDLK_BACKSPACE), true).key, "\b");
}

TEST(SdlKeys, TheWindowsOwnKeysNeverReachTheGameAndActOncePerPress) {
    struct HostCase {
        SDL_Keycode sym;
        Uint16 mod;
        HostKey host;
    };
    const HostCase cases[] = {
        {SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_RALT, HostKey::ToggleFullscreen},
        {SDLK_KP_ENTER, KMOD_LALT, HostKey::ToggleFullscreen},
        {SDLK_F11, KMOD_NONE, HostKey::ToggleFullscreen},
        {SDLK_F12, KMOD_NONE, HostKey::Screenshot},
        {SDLK_PAUSE, KMOD_NONE, HostKey::Pause},
    };
    for (const HostCase& c : cases) {
        KeyPress p = translateKeyDown(keysym(c.sym, c.mod), false);
        EXPECT_EQ(p.host, c.host) << SDL_GetKeyName(c.sym);
        EXPECT_TRUE(p.key.empty());
        // A repeat gives no host action, or holding Alt+Enter would flip fullscreen back and
        // forth. Its key must be empty too, so that no "\r" slips through to the game.
        KeyPress held = translateKeyDown(keysym(c.sym, c.mod), true);
        EXPECT_EQ(held.host, HostKey::None);
        EXPECT_TRUE(held.key.empty());
    }
}

TEST(SdlKeys, TheNarratorsKeysNeverReachTheGameAndActOncePerPress) {
    struct SpeechCase {
        SDL_Keycode sym;
        Uint16 mod;
        SpeechKey speech;
    };
    const SpeechCase cases[] = {
        {SDLK_r, KMOD_LCTRL, SpeechKey::Repeat},  {SDLK_r, KMOD_RCTRL | KMOD_LSHIFT, SpeechKey::Repeat},
        {SDLK_s, KMOD_LCTRL, SpeechKey::Status},  {SDLK_LCTRL, KMOD_LCTRL, SpeechKey::Stop},
        {SDLK_RCTRL, KMOD_NONE, SpeechKey::Stop},
    };
    for (const SpeechCase& c : cases) {
        KeyPress p = translateKeyDown(keysym(c.sym, c.mod), false);
        EXPECT_EQ(p.host, HostKey::Speech) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(p.speech, c.speech) << SDL_GetKeyName(c.sym);
        EXPECT_TRUE(p.key.empty());
        EXPECT_EQ(translateKeyDown(keysym(c.sym, c.mod), true).host, HostKey::None);
    }
    // Ctrl with any other key is that key, as before; R and S alone are letters of the text input.
    EXPECT_EQ(translateKeyDown(keysym(SDLK_LEFT, KMOD_LCTRL), false).key, ext(75));
    EXPECT_EQ(translateKeyDown(keysym(SDLK_r), false).host, HostKey::None);
    EXPECT_EQ(translateKeyDown(keysym(SDLK_s), false).host, HostKey::None);
}

TEST(SdlKeys, TextInputGivesOneKeyPerAsciiCharacterAndDropsTheRest) {
    EXPECT_EQ(textKeys("a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(textKeys(" "), (std::vector<std::string>{" "}));
    // "é" and "€" are two and three UTF-8 bytes; neither leaves a stray byte behind.
    EXPECT_EQ(textKeys("Y\xC3\xA9n\xE2\x82\xAC<"), (std::vector<std::string>{"Y", "n", "<"}));
    // DEL is below 80h but is no printable character, so it is dropped as well.
    EXPECT_TRUE(textKeys("\x7f").empty());
    EXPECT_TRUE(textKeys("").empty());
}

// The keyboard's own repeat: 500 ms after the press, then every 1/10.9 s; only the last key
// pressed repeats, and its release (not another key's) stops it.
TEST(Typematic, RepeatsTheLastKeyHeldAtTheATKeyboardsRate) {
    Typematic t;
    EXPECT_EQ(t.nextDue(), kNever);
    t.press(1, "a", 0);
    EXPECT_EQ(t.nextDue(), Typematic::kDelay);
    EXPECT_EQ(t.take(Typematic::kDelay - 1), 0u);
    EXPECT_EQ(t.take(Typematic::kDelay), 1u);
    EXPECT_EQ(t.key(), "a");
    // A read that comes late takes every repeat due by then.
    EXPECT_EQ(t.take(Typematic::kDelay + 3 * Typematic::kPeriod), 3u);
    EXPECT_EQ(t.nextDue(), Typematic::kDelay + 4 * Typematic::kPeriod);
    t.press(2, std::string{'\0', char(77)}, kSecond);
    EXPECT_EQ(t.nextDue(), kSecond + Typematic::kDelay) << "the new key waits its own delay";
    t.release(1);
    EXPECT_EQ(t.key(), std::string({'\0', char(77)})) << "another key's release does not stop it";
    t.release(2);
    EXPECT_EQ(t.nextDue(), kNever);
    EXPECT_EQ(t.take(10 * kSecond), 0u);
    EXPECT_NEAR(double(Typematic::kPeriod) / kSecond, 1 / 10.9, 1e-6);
}

}  // namespace
}  // namespace platform
