/*
 * Carries calls from C++ into the page's JavaScript and brings the answers back. Pointers cross as
 * offsets into the module's memory, where the script views pixels and samples in place and decodes
 * text as UTF-8. Strings return as heap copies that takeString frees. keepDriveC and sleepOrWake
 * suspend the C++ stack until a promise settles; wake settles the one a sleep is waiting on.
 */
#include "platform/host/web/PageBridge.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdlib>

namespace {

// JavaScript inside the macros: clang-format would take it for C++ (=== becomes == =).
// clang-format off
EM_JS(void, jsShowRows, (const uint8_t* rgba, int first, int count), {
    var from = rgba + first * 640 * 4;
    space4Page.showRows(HEAPU8.subarray(from, from + count * 640 * 4), first, count);
});
// Null means absent; an empty string is still allocated, so a caller can tell the two apart.
EM_JS(char*, jsParameter, (const char* name), {
    var value = space4Page.parameter(UTF8ToString(name));
    return value === null ? 0 : allocateUTF8(value);
});
EM_JS(char*, jsKeyScript, (), {
    var value = space4Page.keyScript();
    return value === null ? 0 : allocateUTF8(value);
});
EM_JS(int, jsVolume, (), { return space4Page.volume(); });
EM_JS(void, jsMarkScriptDone, (), { space4Page.scriptDone(); });
EM_JS(void, jsTell, (const char* text), { space4Page.tell(UTF8ToString(text)); });
EM_JS(void, jsToggleFullscreen, (), { space4Page.toggleFullscreen(); });
// HEAP16 is indexed by 16-bit element, not by byte: address 4096 is element 2048. The view shares
// the module's memory, so it shows these samples only until the caller reuses the buffer.
EM_JS(void, jsPlaySamples, (const int16_t* samples, size_t count), {
    space4Page.audio.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(int, jsStartAudio, (), { return space4Page.audio.start(); });
EM_JS(int, jsPauseWanted, (), { return space4Page.pauseWanted() ? 1 : 0; });
EM_JS(void, jsAudioPaused, (int paused), { space4Page.audio.setPaused(paused != 0); });
EM_JS(void, jsPersistDriveC, (), { space4Page.persistDriveC(); });
// 0, 1 for a full storage, 2 for any other failure.
EM_ASYNC_JS(int, jsKeepDriveC, (), {
    const error = await space4Page.keepDriveC();
    return !error ? 0 : error.name === 'QuotaExceededError' ? 1 : 2;
});
// A sleep that a key can end: the timer and the wake-up race, whichever comes first resolves it.
EM_ASYNC_JS(int, jsSleepOrWake, (unsigned ms), {
    return await new Promise(resolve => {
        const timer = setTimeout(() => { Module.space4Wake = null; resolve(0); }, ms);
        Module.space4Wake = () => { clearTimeout(timer); Module.space4Wake = null; resolve(1); };
    });
});
// With no sleep pending this does nothing and is not remembered: a sleep begun afterwards does not
// end early for it.
EM_JS(void, jsWake, (), { if (Module.space4Wake) Module.space4Wake(); });
EM_JS(void, jsSpeak, (const char* text, const char* spoken), {
    space4Page.speech.say(UTF8ToString(text), UTF8ToString(spoken));
});
EM_JS(void, jsHush, (), { space4Page.speech.hush(); });
EM_JS(bool, jsSpeechOn, (), { return space4Page.speech.on(); });

// clang-format on
}  // namespace

namespace platform::page {

void showRows(const uint8_t* rgba, int first, int count) { jsShowRows(rgba, first, count); }

namespace {

// Takes ownership of value, which must come from malloc, as allocateUTF8's does. The copy is made
// before the free.
std::optional<std::string> takeString(char* value) {
    if (!value) return std::nullopt;
    std::string s(value);
    std::free(value);
    return s;
}

}  // namespace

std::optional<std::string> parameter(const char* name) { return takeString(jsParameter(name)); }
std::optional<std::string> keyScript() { return takeString(jsKeyScript()); }
int volume() { return jsVolume(); }

void markScriptDone() { jsMarkScriptDone(); }
void tell(const std::string& text) { jsTell(text.c_str()); }
void toggleFullscreen() { jsToggleFullscreen(); }
void playSamples(const int16_t* samples, size_t count) { jsPlaySamples(samples, count); }
int startAudio() { return jsStartAudio(); }
bool pauseWanted() { return jsPauseWanted() != 0; }
void audioPaused(bool paused) { jsAudioPaused(paused ? 1 : 0); }
void persistDriveC() { jsPersistDriveC(); }
// A QuotaExceededError arrives as 1 and leaves as ENOSPC.
int keepDriveC() {
    switch (jsKeepDriveC()) {
    case 0: return 0;
    case 1: return ENOSPC;
    default: return EIO;
    }
}
// Event handlers run while the caller is suspended here, which is how wake() gets called. Even 0
// ms goes through a timer, so the browser still gets its turn.
bool sleepOrWake(unsigned ms) { return jsSleepOrWake(ms) != 0; }
void wake() { jsWake(); }
void speak(const std::string& text, const std::string& spoken) { jsSpeak(text.c_str(), spoken.c_str()); }
void hush() { jsHush(); }
bool speechOn() { return jsSpeechOn(); }

}  // namespace platform::page
