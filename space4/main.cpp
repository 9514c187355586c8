// space4: the program. Chooses the host (a window, or headless for tests and tools), builds the
// emulated PC on it and runs the game.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/BuildConfig.h"
#include "platform/chips/Mixer.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/Options.h"
#include "platform/host/Png.h"
#include "platform/host/Recorder.h"
#include "platform/host/ReplayConsole.h"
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
    // Read straight into the string: a long key script is held once, not twice.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(out.data(), size));
}

// Text from a file shown on the terminal: bytes that could steer the terminal are shown as
// \xNN, so a shared recording can do no more than be read.
std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// A key script or a recording, read and checked before anything is written.
std::optional<platform::KeyScript> loadScript(std::string text, const std::string& name) {
    platform::ScriptError error;
    auto script = platform::KeyScript::read(std::move(text), &error);
    if (!script) {
        std::fprintf(stderr, "space4: %s, line %zu: %s at position %zu: '%s'\n", name.c_str(), error.line,
                     error.message.c_str(), error.position, printable(error.token).c_str());
        return std::nullopt;
    }
    const auto& version = script->facts().version;
    if (version && *version != SPACE4_VERSION) {
        std::fprintf(stderr, "space4: %s was recorded by space4 %s; this is space4 %s, which cannot replay it\n",
                     name.c_str(), printable(*version).c_str(), SPACE4_VERSION);
        return std::nullopt;
    }
    return script;
}

std::optional<platform::KeyScript> loadScriptFile(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "space4: cannot read the key script %s\n", path.c_str());
        return std::nullopt;
    }
    return loadScript(std::move(text), path);
}

// A recording names the machine it was made on; a replay builds the same one.
void applyFacts(const platform::ScriptFacts& facts, platform::Options& options, platform::PcConfig& config) {
    if (facts.sound) {
        config.soundHardware = facts.sound->present;
        config.sbPort = facts.sound->port;
        config.sbIrq = facts.sound->irq;
    }
    if (facts.seed) options.seed = facts.seed;
}

// Wraps the host in a recorder when --record asks for one; false when the file cannot be made.
bool startRecording(const platform::Options& options, const platform::PcConfig& config, platform::Console*& console,
                    std::unique_ptr<platform::RecordingConsole>& recorder) {
    if (options.record.empty()) return true;
    std::string error;
    recorder = platform::RecordingConsole::open(*console, options.record, &error);
    if (!recorder) {
        std::fprintf(stderr, "space4: cannot write the recording %s: %s\n", options.record.c_str(), error.c_str());
        return false;
    }
    recorder->writeHeader(SPACE4_VERSION, {config.soundHardware, config.sbPort, config.sbIrq}, options.seed);
    console = recorder.get();
    return true;
}

void reportDrift(const std::string& text, const std::string& name, size_t position, platform::Nanos now,
                 platform::Nanos recorded) {
    std::fprintf(stderr,
                 "space4: %s, line %zu: the replay has left the recorded game (this key's read came at %.6f s, "
                 "recorded at %.6f s)\n",
                 name.c_str(), platform::scriptLine(text, position), double(now) / platform::kSecond,
                 double(recorded) / platform::kSecond);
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

int runHeadless(platform::Options options) {
    std::string script;
    std::string scriptName = "key script";
    if (options.keysFile && !readFile(*options.keysFile, script)) {
        std::fprintf(stderr, "space4: cannot read the key script %s\n", options.keysFile->c_str());
        return 2;
    }
    if (options.keysFile) scriptName = *options.keysFile;
    if (options.keys) script = *options.keys;
    auto loaded = loadScript(std::move(script), scriptName);
    if (!loaded) return 2;

    platform::TraceWriter trace;
    std::string error;
    if (!trace.open(options.trace, &error)) {
        std::fprintf(stderr, "space4: cannot write the trace to %s: %s\n", options.trace.c_str(), error.c_str());
        return 2;
    }
    platform::HeadlessConsole console(loaded->reader(), loaded->facts().timesOfDay);
    if (loaded->facts().version) console.endWhenTimesRunOut();
    console.onDrift([&](size_t position, platform::Nanos now, platform::Nanos recorded) {
        reportDrift(loaded->text(), scriptName, position, now, recorded);
    });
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
    applyFacts(loaded->facts(), options, config);
    platform::Console* host = &console;
    std::unique_ptr<platform::RecordingConsole> recorder;
    if (!startRecording(options, config, host, recorder)) return 2;
    platform::Pc pc(*clock, *host, trace, config);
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

int runWindowed(platform::Options options) {
    std::optional<platform::KeyScript> replay;
    if (!options.replay.empty() && !(replay = loadScriptFile(options.replay))) return 2;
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
    platform::Console* host = console.get();
    std::unique_ptr<platform::ReplayConsole> replayer;
    if (replay) {
        // Without an audio device the recorded card is still built; its sound goes nowhere.
        applyFacts(replay->facts(), options, config);
        replayer = std::make_unique<platform::ReplayConsole>(*host, replay->reader(), replay->facts().timesOfDay);
#if SPACE4_HAVE_SDL
        if (auto* sdl = dynamic_cast<platform::SdlConsole*>(host)) {
            replayer->say = [sdl, title = sdlOptions.title](const std::string& line) {
                sdl->setTitle(line.empty() ? title : line);
            };
            replayer->idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); };
        }
#endif
        host = replayer.get();
    }
    std::unique_ptr<platform::RecordingConsole> recorder;
    if (!startRecording(options, config, host, recorder)) return 2;
    platform::Pc pc(clock, *host, trace, config);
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
    if (options.dataDir.empty()) options.dataDir = platform::defaultDataDir(argv[0]);
    if (options.driveC.empty()) options.driveC = platform::defaultDriveC();
    try {
        return options.headless ? runHeadless(options) : runWindowed(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "space4: %s\n", e.what());
        return 1;
    }
}
