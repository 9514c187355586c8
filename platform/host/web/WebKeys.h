#pragma once
// The page's keyboard as the PC's: a browser key event (its layout-aware `key` text, and the
// modifiers) becomes the key the BIOS would have put in its buffer, as the window maps it:
// ordinary keys are one character, cursor and function keys a zero character and the scan code.
#include <string>
#include <string_view>

#include "platform/host/speech/SpeechKey.h"

namespace platform {

enum class PageKey {
    None,              // not ours: the browser keeps it (reload, tab switching, devtools)
    Game,              // goes to the game as dosKey
    ToggleFullscreen,  // Alt+Enter or F11, as in the window
    Speech,            // the narrator's: Ctrl+R, Ctrl+S, Ctrl alone, as in the window
};

struct WebKeyPress {
    PageKey kind = PageKey::None;
    std::string dosKey;
    SpeechKey speech = SpeechKey::Stop;  // for PageKey::Speech
};

// key: KeyboardEvent.key ("a", "A", "ArrowLeft", "Escape", " ", "F1" ...). Keys held with Ctrl
// or Meta stay the browser's, so its own shortcuts keep working, but for the narrator's three
// (Ctrl+R and Ctrl+S give way to them while the page has the keyboard; Ctrl+Shift+R reloads).
WebKeyPress translateWebKey(std::string_view key, bool alt, bool ctrl, bool meta);

}  // namespace platform
