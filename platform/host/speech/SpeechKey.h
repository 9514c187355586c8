#pragma once
// The narrator's keys, which the host keeps for itself: the game never sees them. In the window
// and the page: Ctrl+R, Ctrl+S and Ctrl alone; in a key script: <speech-repeat>,
// <speech-status>, <speech-stop>.
#include <string_view>

namespace platform {

enum class SpeechKey {
    Repeat,  // the last message again
    Status,  // the screen that is up and the ship's figures
    Stop,    // silence
};

// The key script's name of a key; false for any other name.
inline bool speechKeyNamed(std::string_view name, SpeechKey& key) {
    if (name == "speech-repeat") key = SpeechKey::Repeat;
    else if (name == "speech-status") key = SpeechKey::Status;
    else if (name == "speech-stop") key = SpeechKey::Stop;
    else return false;
    return true;
}

}  // namespace platform
