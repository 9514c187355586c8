#include "platform/host/web/WebKeys.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

struct NamedKey {
    std::string_view name;  // KeyboardEvent.key
    uint8_t scanCode;       // the PC keyboard's make code, handed on after a zero character
};

// The keypad with Num Lock off reports these same names, so it is a second set of cursor keys.
constexpr std::array ExtendedKeyTable{
    NamedKey{"ArrowLeft", 75}, NamedKey{"ArrowRight", 77}, NamedKey{"ArrowUp", 72},
    NamedKey{"ArrowDown", 80}, NamedKey{"Home", 71},       NamedKey{"End", 79},
    NamedKey{"PageUp", 73},    NamedKey{"PageDown", 81},   NamedKey{"Insert", 82},
    NamedKey{"Delete", 83},    NamedKey{"F1", 59},         NamedKey{"F2", 60},
    NamedKey{"F3", 61},        NamedKey{"F4", 62},         NamedKey{"F5", 63},
    NamedKey{"F6", 64},        NamedKey{"F7", 65},         NamedKey{"F8", 66},
    NamedKey{"F9", 67},        NamedKey{"F10", 68},
};

struct ControlKey {
    std::string_view name;
    char character;
};

constexpr std::array ControlKeyTable{
    ControlKey{"Escape", '\x1b'}, ControlKey{"Enter", '\r'}, ControlKey{"Backspace", '\b'},
    ControlKey{"Tab", '\t'},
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
