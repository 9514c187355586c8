// space4: the program. Chooses the host (a window, or headless for tests and tools), builds the
// emulated PC on it and runs the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/BuildConfig.h"
#include "platform/chips/Mixer.h"
#include "platform/host/AudioOutput.h"
#include "platform/host/DataLookup.h"
#include "platform/host/FileNames.h"
#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/LaunchClock.h"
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

// An output of the run that could not be written whole: said, and the run's exit status is
// not 0 whatever the game's was.
int outputFailed(const char* what, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "space4: cannot write %s to %s: %s\n", what, path.c_str(), why.c_str());
    return 1;
}

// A key script file longer than this is refused: a script of the longest run the typist takes
// (a million steps) fits in it many times over, and a file such as /dev/zero never ends.
constexpr size_t kLongestKeyScriptFile = size_t(16) << 20;

// The file into out, up to one chunk past the limit; `tooLong` says whether it went past.
bool readKeyScriptFile(const std::string& path, std::string& out, bool& tooLong) {
    std::ifstream in(platform::pathFromUtf8(path), std::ios::binary);
    if (!in) return false;
    char chunk[64 * 1024];
    while (in && out.size() <= kLongestKeyScriptFile) {
        in.read(chunk, sizeof chunk);
        out.append(chunk, size_t(in.gcount()));
    }
    tooLong = out.size() > kLongestKeyScriptFile;
    return !in.bad();
}

// A token of a bad key script as the error shows it: cut to a readable length, and control
// characters made visible, so that a script of megabytes or of binary noise gives one line.
std::string shownToken(const std::string& token) {
    constexpr size_t kLongest = 40;
    std::string out;
    for (size_t i = 0; i < token.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        out += (c < 32 || c > 126) ? '?' : char(c);
    }
    if (token.size() > kLongest) out += "... (" + std::to_string(token.size()) + " characters)";
    return out;
}

// A key script or a recording, read and checked before anything is written; `name` says which
// in messages.
std::optional<platform::KeyScript> loadScript(std::string text, const std::string& name) {
    platform::ScriptError error;
    auto script = platform::KeyScript::read(std::move(text), &error);
    if (!script) {
        std::fprintf(stderr, "space4: %s, line %zu: %s at position %zu: '%s'\n", name.c_str(), error.line,
                     error.message.c_str(), error.position, shownToken(error.token).c_str());
        return std::nullopt;
    }
    const auto& version = script->facts().version;
    if (version && *version != SPACE4_VERSION) {
        std::fprintf(stderr, "space4: %s was recorded by space4 %s; this is space4 %s, which cannot replay it\n",
                     name.c_str(), version->c_str(), SPACE4_VERSION);
        return std::nullopt;
    }
    return script;
}

std::optional<platform::KeyScript> loadScriptFile(const std::string& path) {
    std::string text;
    bool tooLong = false;
    if (!readKeyScriptFile(path, text, tooLong)) {
        std::fprintf(stderr, "space4: cannot read the key script %s\n", path.c_str());
        return std::nullopt;
    }
    if (tooLong) {
        std::fprintf(stderr, "space4: the key script %s is longer than %zu MiB\n", path.c_str(),
                     kLongestKeyScriptFile >> 20);
        return std::nullopt;
    }
    return loadScript(std::move(text), path);
}

// The machine the options ask for; its sound goes to mixer (none: nowhere).
platform::PcConfig machineFor(const platform::Options& options, bool soundHardware, platform::Mixer* mixer) {
    platform::PcConfig config;
    config.dataDir = options.dataDir;
    config.driveC = options.driveC;
    config.soundHardware = soundHardware;
    config.mixer = mixer;
    config.sbPort = options.sbPort;
    config.sbIrq = options.sbIrq;
    return config;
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
        std::ofstream out(platform::pathFromUtf8(options.state), std::ios::binary);
        out << space4::dumpState(game.state);
        out.close();  // a full disk shows only when the buffer goes out
        if (!out) status = outputFailed("the state", options.state, std::strerror(errno));
    }
    return status;
}

int runHeadless(platform::Options options) {
    std::optional<platform::KeyScript> loaded;
    const std::string scriptName = options.keysFile ? *options.keysFile : "key script";
    if (options.keysFile) loaded = loadScriptFile(*options.keysFile);
    else loaded = loadScript(options.keys.value_or(""), scriptName);
    if (!loaded) return 2;

    platform::TraceWriter trace;
    std::string error;
    if (!trace.open(options.trace, &error)) {
        std::fprintf(stderr, "space4: cannot write the trace to %s: %s\n", options.trace.c_str(), error.c_str());
        return 2;
    }
    // The console and the PC each hold a whole frame (300 KB): on the heap, so that the program
    // starts on a small stack (a browser's is less than a desktop's).
    auto consoleOwner = std::make_unique<platform::HeadlessConsole>(loaded->reader(), loaded->facts().timesOfDay);
    platform::HeadlessConsole& console = *consoleOwner;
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
    // Without a sound card the mixer hears nothing, so the WAV holds the run's silence.
    if (!options.audioOut.empty()) {
        mixer = std::make_unique<platform::Mixer>();
        // Unity gain unless a volume is asked for, so that recordings compare with the chips'.
        if (options.volume) console.setAudioGain(platform::volumeGain(*options.volume));
        if (!console.recordAudio(*mixer, options.audioOut, &error)) {
            std::fprintf(stderr, "space4: cannot write audio to %s: %s\n", options.audioOut.c_str(), error.c_str());
            return 2;
        }
    }

    platform::PcConfig config = machineFor(options, !options.nosound, options.nosound ? nullptr : mixer.get());
    applyFacts(loaded->facts(), options, config);
    platform::Console* host = &console;
    std::unique_ptr<platform::RecordingConsole> recorder;
    if (!startRecording(options, config, host, recorder)) return 2;
    auto pcOwner = std::make_unique<platform::Pc>(*clock, *host, trace, config);
    platform::Pc& pc = *pcOwner;
    int status = 0;
    try {
        status = play(pc, options, trace);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "space4: %s\n", e.what());
        trace.end("error");
        status = 1;
    }
    if (mixer && !console.finishAudio(pc.machine.now(), &error))
        status = outputFailed("audio", options.audioOut, error);
    if (!options.screenshot.empty()) {
        const auto black = std::make_unique<platform::Frame>();
        const platform::Frame* frame = console.lastPresented();
        if (frame && !(frame->displayOn && frame->graphicsMode)) frame = nullptr;
        if (!frame) frame = black.get();
        if (!platform::writePng(options.screenshot, frame->pixels.data(), platform::kScreenWidth,
                                platform::kScreenHeight, frame->palette.data(), &error))
        {
            std::fprintf(stderr, "space4: cannot write the screenshot %s\n", error.c_str());
            status = 1;
        }
    }
    if (!trace.finish(&error)) status = outputFailed("the trace", options.trace == "-" ? "standard output" : options.trace, error);
    return status;
}

int runWindowed(platform::Options options, platform::LaunchClock::Wall::time_point launch) {
    std::optional<platform::KeyScript> replay;
    if (!options.replay.empty() && !(replay = loadScriptFile(options.replay))) return 2;
    platform::Trace trace;  // the window traces nothing
    // The machine is switched on at launch; the window is made during its first, unseen moments.
    platform::LaunchClock clock(launch);
    std::unique_ptr<platform::Console> console;
    std::unique_ptr<platform::Mixer> mixer;
#if SPACE4_HAVE_SDL
    std::string error;
    std::unique_ptr<platform::SdlAudio> audio;
    platform::SdlOptions sdlOptions;
    sdlOptions.fullscreen = options.fullscreen;
    sdlOptions.scaling = options.integerScaling ? platform::Scaling::Integer : platform::Scaling::Fit;
    sdlOptions.smooth = options.smooth;
    sdlOptions.pauseOnFocusLoss = options.pauseOnFocusLoss;
    sdlOptions.icon = options.dataDir / "icons" / "space4.png";
    // Paused, the machine stands still: no time passes for it and the sound device is stopped
    // (in that order, as the audio thread reads the clock).
    sdlOptions.onPause = [&clock, &audio](bool paused) {
        if (paused) {
            if (audio) audio->pause(true);
            clock.pause();
        } else {
            clock.resume();
            if (audio) audio->pause(false);
        }
    };
    auto window = platform::SdlConsole::open(sdlOptions, &error);
    platform::SdlConsole* sdl = window.get();
    if (window) {
        if (!options.nosound) {
            mixer = std::make_unique<platform::Mixer>();
            platform::SdlAudioOptions audioOptions;
            audioOptions.gain = platform::volumeGain(options.volume.value_or(100));
            audio = platform::SdlAudio::open(*mixer, clock, audioOptions, &error);
            if (!audio) {
                // No audio device: no sound card in the machine, and the player is told why.
                std::fprintf(stderr, "space4: %s; playing without sound\n", error.c_str());
                mixer.reset();
            }
        }
        // Nothing can be heard without a card, or while the card is silent.
        window->pace(clock, [m = mixer.get()] { return !m || m->silent(); });
        console = std::make_unique<platform::FirstPictureWatch>(std::move(window), clock);
    } else {
        std::fprintf(stderr, "space4: %s; try --headless\n", error.c_str());
        console = std::make_unique<NoDisplayConsole>();
    }
#else
    std::fprintf(stderr, "space4: built without a window; try --headless\n");
    console = std::make_unique<NoDisplayConsole>();
#endif

    // No audio device (or --nosound): no sound card in the machine.
    platform::PcConfig config = machineFor(options, mixer != nullptr, mixer.get());
    platform::Console* host = console.get();
    std::unique_ptr<platform::ReplayConsole> replayer;
    if (replay) {
        // Without an audio device the recorded card is still built; its sound goes nowhere.
        applyFacts(replay->facts(), options, config);
        replayer = std::make_unique<platform::ReplayConsole>(*host, replay->reader(), replay->facts().timesOfDay);
        replayer->onDrift([&](size_t position, platform::Nanos now, platform::Nanos recorded) {
            reportDrift(replay->text(), options.replay, position, now, recorded);
        });
#if SPACE4_HAVE_SDL
        if (sdl) {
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
    const auto pc = std::make_unique<platform::Pc>(clock, *host, trace, config);
    int status = play(*pc, options, trace);
#if SPACE4_HAVE_SDL
    audio.reset();
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto launch = platform::LaunchClock::Wall::now();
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
    const auto data = platform::findDataDir(options.dataDir, options.configuredDataDir, argv[0]);
    if (!data.folder) {
        std::fprintf(stderr, "space4: %s\n", platform::describeMissingData(data).c_str());
        return 1;
    }
    options.dataDir = *data.folder;
    if (options.driveC.empty()) options.driveC = platform::defaultDriveC();
    try {
        return options.headless ? runHeadless(options) : runWindowed(options, launch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "space4: %s\n", e.what());
        return 1;
    }
}
