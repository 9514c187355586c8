#include "platform/host/sdl/SdlKeys.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

struct ExtendedKey {
    SDL_Keycode sym;
    uint8_t scanCode;  // the PC keyboard's make code, as the BIOS hands it on with a zero character
};

constexpr std::array ExtendedKeyTable{
    ExtendedKey{SDLK_LEFT, 75},   ExtendedKey{SDLK_RIGHT, 77},    ExtendedKey{SDLK_UP, 72},
    ExtendedKey{SDLK_DOWN, 80},   ExtendedKey{SDLK_HOME, 71},     ExtendedKey{SDLK_END, 79},
    ExtendedKey{SDLK_PAGEUP, 73}, ExtendedKey{SDLK_PAGEDOWN, 81}, ExtendedKey{SDLK_INSERT, 82},
    ExtendedKey{SDLK_DELETE, 83}, ExtendedKey{SDLK_F1, 59},       ExtendedKey{SDLK_F2, 60},
    ExtendedKey{SDLK_F3, 61},     ExtendedKey{SDLK_F4, 62},       ExtendedKey{SDLK_F5, 63},
    ExtendedKey{SDLK_F6, 64},     ExtendedKey{SDLK_F7, 65},       ExtendedKey{SDLK_F8, 66},
    ExtendedKey{SDLK_F9, 67},     ExtendedKey{SDLK_F10, 68},
};

// With Num Lock off the keypad is a second set of cursor keys; with it on, its digits arrive as
// text like any other character.
constexpr std::array KeypadCursorTable{
    ExtendedKey{SDLK_KP_4, 75},      ExtendedKey{SDLK_KP_6, 77}, ExtendedKey{SDLK_KP_8, 72},
    ExtendedKey{SDLK_KP_2, 80},      ExtendedKey{SDLK_KP_7, 71}, ExtendedKey{SDLK_KP_1, 79},
    ExtendedKey{SDLK_KP_9, 73},      ExtendedKey{SDLK_KP_3, 81}, ExtendedKey{SDLK_KP_0, 82},
    ExtendedKey{SDLK_KP_PERIOD, 83},
};

std::string extended(uint8_t scanCode) { return std::string{'\0', char(scanCode)}; }

}  // namespace

KeyPress translateKeyDown(const SDL_Keysym& keysym, bool repeat) {
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    const bool enter = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;

    // The window's own keys act once per press, however long they are held.
    if ((enter && alt) || keysym.sym == SDLK_F11)
        return {{}, repeat ? HostKey::None : HostKey::ToggleFullscreen};
    if (keysym.sym == SDLK_F12) return {{}, repeat ? HostKey::None : HostKey::Screenshot};
    if (keysym.sym == SDLK_PAUSE) return {{}, repeat ? HostKey::None : HostKey::Pause};
    // The narrator's: Ctrl alone silences it, as it silences a screen reader; Ctrl+R and Ctrl+S
    // make no character, so the game could never have had them.
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    if (keysym.sym == SDLK_LCTRL || keysym.sym == SDLK_RCTRL)
        return {{}, repeat ? HostKey::None : HostKey::Speech, SpeechKey::Stop};
    if (ctrl && (keysym.sym == SDLK_r || keysym.sym == SDLK_s))
        return {{},
                repeat ? HostKey::None : HostKey::Speech,
                keysym.sym == SDLK_r ? SpeechKey::Repeat : SpeechKey::Status};

    switch (keysym.sym) {
    case SDLK_ESCAPE: return {"\x1b"};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {"\r"};
    case SDLK_BACKSPACE: return {"\b"};
    case SDLK_TAB: return {"\t"};
    default: break;
    }
    for (const ExtendedKey& k : ExtendedKeyTable)
        if (k.sym == keysym.sym) return {extended(k.scanCode)};
    if ((keysym.mod & KMOD_NUM) == 0)
        for (const ExtendedKey& k : KeypadCursorTable)
            if (k.sym == keysym.sym) return {extended(k.scanCode)};
    return {};
}

std::vector<std::string> textKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    // Bytes of a multi-byte UTF-8 sequence all have the top bit set, so skipping those bytes
    // skips whole non-ASCII characters.
    for (char c : utf8)
        if (c >= ' ' && c <= '~') keys.emplace_back(1, c);
    return keys;
}

}  // namespace platform
