// space4: the program. Chooses the host (a window, or headless for tests and tools), builds the
// emulated PC on it and runs the game.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/BuildConfig.h"
#include "platform/chips/Mixer.h"
#include "platform/host/DataLookup.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/Options.h"
#include "platform/host/Png.h"
#include "platform/host/TraceWriter.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "space4/StateDump.h"
#if SPACE4_HAVE_SDL
#include "platform/host/sdl/SdlAudio.h"
#include "platform/host/sdl/SdlConsole.h"
#endif

namespace {

// The window could not be opened: a machine without a VGA-class adapter.
class NoDisplayConsole final : public platform::Console {
public:
    void present(const platform::Frame&, platform::Nanos) override {}
    void pollKeyboard(platform::KeyBuffer&, const platform::Frame&, platform::Nanos) override {}
    void textOut(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    bool hasDisplay() const override { return false; }
};

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Runs the game to its end on the given PC; the host's own ends (window closed, key script used
// up) come back as the reason.
int play(platform::Pc& pc, const platform::Options& options, platform::Trace& trace) {
    space4::Game game(pc, {options.seed});
    int status = 0;
    try {
        status = game.run();
    } catch (const platform::EndOfRun& end) {
        if (end.reason == "quit") {
            // The window was closed: the program ends as the quit action ends it.
            try {
                pc.graphics.setTextMode();
                game.soundShutdown();
            } catch (const platform::EndOfRun&) {
            }
        }
        trace.end(end.reason);
    } catch (const space4::FatalError& e) {
        std::fprintf(stderr, "space4: %s\n", e.message.c_str());
        trace.end("error");
        status = 1;
    }
    if (!options.state.empty()) {
        std::ofstream out(options.state, std::ios::binary);
        out << space4::dumpState(game.state);
        if (!out) std::fprintf(stderr, "space4: cannot write the state to %s\n", options.state.c_str());
    }
    return status;
}

int runHeadless(const platform::Options& options) {
    std::string script;
    if (options.keysFile && !readFile(*options.keysFile, script)) {
        std::fprintf(stderr, "space4: cannot read the key script %s\n", options.keysFile->c_str());
        return 2;
    }
    if (options.keys) script = *options.keys;
    platform::ScriptError scriptError;
    auto steps = platform::parseKeyScript(script, &scriptError);
    if (!steps) {
        std::fprintf(stderr, "space4: key script: %s at position %zu: '%s'\n", scriptError.message.c_str(),
                     scriptError.position, scriptError.token.c_str());
        return 2;
    }

    platform::TraceWriter trace;
    std::string error;
    if (!trace.open(options.trace, &error)) {
        std::fprintf(stderr, "space4: cannot write the trace to %s: %s\n", options.trace.c_str(), error.c_str());
        return 2;
    }
    platform::HeadlessConsole console(std::move(*steps));
    if (options.trace == "-") console.setEchoText(false);  // the trace's print lines say it
    if (!options.screenshot.empty()) console.keepPresentedFrames();

    std::unique_ptr<platform::Clock> clock;
    if (options.realtime) clock = std::make_unique<platform::RealClock>();
    else clock = std::make_unique<platform::VirtualClock>();

    std::unique_ptr<platform::Mixer> mixer;
    if (!options.audioOut.empty() && !options.nosound) {
        mixer = std::make_unique<platform::Mixer>();
        if (!console.recordAudio(*mixer, options.audioOut, &error)) {
            std::fprintf(stderr, "space4: cannot write audio to %s: %s\n", options.audioOut.c_str(), error.c_str());
            return 2;
        }
    }

    platform::PcConfig config;
    config.dataDir = options.dataDir;
    config.driveC = options.driveC;
    config.soundHardware = !options.nosound;
    config.mixer = mixer.get();
    config.sbPort = options.sbPort;
    config.sbIrq = options.sbIrq;
    platform::Pc pc(*clock, console, trace, config);
    int status = 0;
    try {
        status = play(pc, options, trace);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "space4: %s\n", e.what());
        trace.end("error");
        status = 1;
    }
    if (mixer) console.finishAudio(pc.machine.now());
    if (!options.screenshot.empty()) {
        platform::Frame black;
        const platform::Frame* frame = console.lastPresented();
        if (frame && !(frame->displayOn && frame->graphicsMode)) frame = nullptr;
        if (!frame) frame = &black;
        if (!platform::writePng(options.screenshot, frame->pixels.data(), platform::kScreenWidth,
                                platform::kScreenHeight, frame->palette.data(), &error))
            std::fprintf(stderr, "space4: cannot write the screenshot %s: %s\n", options.screenshot.c_str(),
                         error.c_str());
    }
    return status;
}

int runWindowed(const platform::Options& options) {
    platform::Trace trace;  // the window traces nothing
    platform::RealClock clock;
    std::unique_ptr<platform::Console> console;
    std::unique_ptr<platform::Mixer> mixer;
#if SPACE4_HAVE_SDL
    std::string error;
    platform::SdlOptions sdlOptions;
    sdlOptions.fullscreen = options.fullscreen;
    auto window = platform::SdlConsole::open(sdlOptions, &error);
    std::unique_ptr<platform::SdlAudio> audio;
    if (window) {
        if (!options.nosound) {
            mixer = std::make_unique<platform::Mixer>();
            audio = platform::SdlAudio::open(*mixer, clock, {}, &error);
            if (!audio) mixer.reset();  // no audio device: no sound card in the machine
        }
        console = std::move(window);
    } else {
        console = std::make_unique<NoDisplayConsole>();
    }
#else
    console = std::make_unique<NoDisplayConsole>();
#endif
    if (!console->hasDisplay())
        std::fprintf(stderr, "space4: no display could be opened; try --headless\n");

    platform::PcConfig config;
    config.dataDir = options.dataDir;
    config.driveC = options.driveC;
    config.soundHardware = mixer != nullptr;
    config.mixer = mixer.get();
    config.sbPort = options.sbPort;
    config.sbIrq = options.sbIrq;
    platform::Pc pc(clock, *console, trace, config);
    int status = play(pc, options, trace);
#if SPACE4_HAVE_SDL
    audio.reset();
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Options options;
    std::string error;
    if (!platform::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "space4: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(platform::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("space4 %s\n", SPACE4_VERSION);
        return 0;
    }
    const auto data = platform::findDataDir(options.dataDir, /*configured=*/{}, argv[0]);
    if (!data.folder) {
        std::fprintf(stderr, "space4: %s\n", platform::describeMissingData(data).c_str());
        return 1;
    }
    options.dataDir = *data.folder;
    if (options.driveC.empty()) options.driveC = platform::defaultDriveC();
    try {
        return options.headless ? runHeadless(options) : runWindowed(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "space4: %s\n", e.what());
        return 1;
    }
}
