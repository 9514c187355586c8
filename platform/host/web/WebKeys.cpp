#include "platform/host/web/WebKeys.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

struct NamedKey {
    std::string_view name;  // KeyboardEvent.key
    uint8_t scanCode;       // the PC keyboard's make code, handed on after a zero character
};

// The extended keys the game reads: the cursor keys (the keypad with Num Lock off reports the
// same names). The function keys, Home, End, the page keys, Insert and Delete do nothing in
// the game beyond ending a "press any key", so the browser keeps them (F5 reloads, F12 opens
// its tools, the page keys scroll).
constexpr std::array ExtendedKeyTable{
    NamedKey{"ArrowLeft", 75},
    NamedKey{"ArrowRight", 77},
    NamedKey{"ArrowUp", 72},
    NamedKey{"ArrowDown", 80},
};

struct ControlKey {
    std::string_view name;
    char character;
};

// Tab stays the browser's: it moves between the page's buttons.
constexpr std::array ControlKeyTable{
    ControlKey{"Escape", '\x1b'},
    ControlKey{"Enter", '\r'},
    ControlKey{"Backspace", '\b'},
};

WebKeyPress game(std::string key) { return {PageKey::Game, std::move(key)}; }

}  // namespace

WebKeyPress translateWebKey(std::string_view key, bool alt, bool ctrl, bool meta) {
    if ((key == "Enter" && alt) || key == "F11") return {PageKey::ToggleFullscreen, {}};
    if (key == "Control") return {PageKey::Speech, {}, SpeechKey::Stop};
    // Ctrl+Shift+R ("R") still reloads the page.
    if (ctrl && !alt && !meta && key == "r") return {PageKey::Speech, {}, SpeechKey::Repeat};
    if (ctrl && !alt && !meta && key == "s") return {PageKey::Speech, {}, SpeechKey::Status};
    if (ctrl || meta) return {};
    for (const ControlKey& k : ControlKeyTable)
        if (k.name == key) return game(std::string(1, k.character));
    for (const NamedKey& k : ExtendedKeyTable)
        if (k.name == key) return game(std::string{'\0', char(k.scanCode)});
    // A printable character as typed (shift and layout applied); anything longer is a key
    // name ("Shift", "Dead", "CapsLock") or a character the PC's code page would not have.
    if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') return game(std::string(key));
    return {};
}

}  // namespace platform
