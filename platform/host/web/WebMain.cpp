// space4 in the browser: the emulated PC on the page's canvas, keyboard and audio output, drive
// C: kept in the browser's storage. The page (web/page.js) loads the data files and drive C:
// before this starts.
//
// Page address: ?seed=N fixes the random generator as --seed does; &keys=SCRIPT types a key
// script (the headless host's language and typist) before the player gets the keyboard;
// &nosound=1 takes the sound card out, as --nosound does.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/chips/Mixer.h"
#include "platform/host/KeyScript.h"
#include "platform/host/web/PageBridge.h"
#include "platform/host/web/WebClock.h"
#include "platform/host/web/WebConsole.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"

namespace {

// Where the page puts the data files and mounts drive C: (web/page.js says the same).
constexpr const char* kDataDir = "/data";
constexpr const char* kDriveC = "/drive_c";

std::optional<uint32_t> parseSeed(const std::optional<std::string>& text, bool* ok) {
    *ok = true;
    if (!text) return std::nullopt;
    uint32_t seed = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seed);
    if (error != std::errc() || end != text->data() + text->size()) *ok = false;
    return seed;
}

// Runs the game to its end; gives what the page should tell the player then.
std::string play(platform::Pc& pc, space4::GameOptions options) {
    space4::Game game(pc, options);
    try {
        game.run();
        return "The game has ended. Reload the page to play again.";
    } catch (const space4::FatalError& e) {
        return "space4 stopped: " + e.message;
    }
}

}  // namespace

int main() {
    bool seedOk = false;
    space4::GameOptions options;
    options.seed = parseSeed(platform::page::parameter("seed"), &seedOk);
    if (!seedOk) {
        platform::page::tell("The seed must be a whole number from 0 to 4294967295.");
        return 2;
    }
    // A page without keys= has no script; keys= with nothing after it is an empty one, used up
    // the first time the game reads the keyboard.
    std::optional<platform::KeyScript> script;
    if (auto keys = platform::page::keyScript()) {
        platform::ScriptError scriptError;
        script = platform::KeyScript::read(*keys, &scriptError);
        if (!script) {
            platform::page::tell("Key script: " + scriptError.message + " at position " +
                                 std::to_string(scriptError.position) + ": '" + scriptError.token + "'");
            return 2;
        }
    }

    // &nosound=1: a machine without a sound card, as --nosound.
    const bool sound = platform::page::parameter("nosound") != "1";
    platform::WebClock clock;
    auto mixer = sound ? std::make_unique<platform::Mixer>() : nullptr;
    platform::WebConsole console(clock, mixer.get(), std::move(script), kDriveC);
    platform::Trace trace;  // the page traces nothing

    platform::PcConfig config;
    config.dataDir = kDataDir;
    config.driveC = kDriveC;
    config.soundHardware = sound;
    config.mixer = mixer.get();
    platform::Pc pc(clock, console, trace, config);
    // A save counts once it is in the browser's storage: a failure there fails the save.
    pc.dos.setKeepHook([&console] { return console.keepDrive(); });
    std::string message;
    try {
        message = play(pc, options);
    } catch (const std::exception& e) {
        message = std::string("space4 stopped: ") + e.what();
    }
    std::fprintf(stderr, "space4: %s\n", message.c_str());
    console.finish(message);
    return 0;
}
