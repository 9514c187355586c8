#include "launch/Launch.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/BuildConfig.h"
#include "platform/host/FileNames.h"
#include "platform/host/KeyScript.h"
#include "platform/host/Recorder.h"
#include "platform/host/speech/Narration.h"
#include "platform/kits/Report.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "space4/ShipStatus.h"
#include "space4/StateDump.h"

namespace launch {

namespace {

using platform::Host;
using platform::Options;

// The machine the options and the host ask for; a recording names its own, and a replay builds
// the same one.
platform::PcConfig machineFor(Options& options, Host& host) {
    platform::PcConfig config;
    config.dataDir = options.dataDir;
    config.driveC = options.driveC;
    config.soundHardware = host.soundCard();
    config.mixer = host.mixer();
    config.sbPort = options.sbPort;
    config.sbIrq = options.sbIrq;
    if (const platform::ScriptFacts* facts = host.facts()) {
        if (facts->sound) {
            config.soundHardware = facts->sound->present;
            config.sbPort = facts->sound->port;
            config.sbIrq = facts->sound->irq;
        }
        if (facts->seed) options.seed = facts->seed;
    }
    return config;
}

// Puts a recorder between the machine and the host when --record asks for one; false when the
// file cannot be made.
bool startRecording(const Options& options, const platform::PcConfig& config, Host& host,
                    platform::Console*& console, std::unique_ptr<platform::RecordingConsole>& recorder) {
    if (options.record.empty()) return true;
    std::string error;
    recorder = platform::RecordingConsole::open(*console, options.record, &error);
    if (!recorder) {
        host.tell("cannot write the recording " + options.record + ": " + error);
        return false;
    }
    recorder->onFailure = [&host](const std::string& why) { host.recordingFailed(why); };
    recorder->writeHeader(SPACE4_VERSION, {config.soundHardware, config.sbPort, config.sbIrq}, options.seed);
    console = recorder.get();
    return true;
}

// A recording that lost lines is an output that could not be written whole.
int finishRecording(platform::RecordingConsole* recorder, const Options& options, Host& host, int status) {
    std::string error;
    if (!recorder || recorder->finish(&error)) return status;
    host.tell("cannot write the recording to " +
              (options.record == "-" ? "standard output" : options.record) + ": " + error);
    return 1;
}

// Runs the game to its end on the PC; the host's own ends (window closed, key script used up)
// come back as the reason.
platform::Ending play(platform::Pc& pc, const Options& options, Host& host, platform::Trace& trace,
                      platform::Narration* narration) {
    // On the heap: its GameState (the font and the palettes) is kilobytes, and some hosts run on
    // small stacks.
    const auto gameOwner = std::make_unique<space4::Game>(pc, space4::GameOptions{options.seed});
    space4::Game& game = *gameOwner;
    // The status key reads the ship's figures from the record, at the moment it is pressed, and
    // nothing once the game is gone.
    struct StatusSource {
        platform::Narration* narration;
        ~StatusSource() {
            if (narration) narration->narrator().setShipStatus(nullptr);
        }
    } status{narration};
    if (narration) narration->narrator().setShipStatus([&game] { return space4::shipStatus(game.state); });
    platform::Ending ending;
    try {
        ending.status = game.run();
    } catch (const platform::EndOfRun& end) {
        if (end.reason == "quit") {
            // The window was closed: the program ends as the quit action ends it.
            try {
                pc.graphics.setTextMode();
                game.soundShutdown();
            } catch (const platform::EndOfRun&) {}
        }
        ending.reason = end.reason;
        trace.end(end.reason);
    } catch (const space4::FatalError& e) {
        ending.error = e.message;
    } catch (const std::exception& e) {
        ending.error = e.what();
    }
    if (!ending.error.empty()) {
        host.tell(ending.error);
        trace.end("error");
        ending.status = 1;
    }
    if (!options.state.empty()) {
        std::ofstream out(platform::pathFromUtf8(options.state), std::ios::binary);
        out << space4::dumpState(game.state);
        out.close();  // a full disk shows only when the buffer goes out
        if (!out) {
            host.tell("cannot write the state to " + options.state + ": " + std::strerror(errno));
            ending.status = 1;
        }
    }
    return ending;
}

int runOn(Host& host, Options& options, std::chrono::steady_clock::time_point launched) {
    if (const auto status = host.open(options, launched)) return *status;
    const platform::PcConfig config = machineFor(options, host);
    platform::Console* console = &host.console();
    std::unique_ptr<platform::RecordingConsole> recorder;
    if (!startRecording(options, config, host, console, recorder)) return 2;
    // The narrator listens to what the kits report, beside the host's own trace.
    std::unique_ptr<platform::Narration> narration;
    if (platform::Voice* voice = host.voice()) {
        narration = std::make_unique<platform::Narration>(*voice, host.trace());
        host.onSpeechKey([n = narration.get()](platform::SpeechKey key) { n->narrator().press(key); });
    }
    platform::Trace& trace = narration ? narration->trace() : host.trace();
    // The PC holds a whole frame (300 KB): on the heap, for the small stacks of some hosts.
    const auto pc = std::make_unique<platform::Pc>(host.clock(), *console, trace, config);
    if (narration) narration->listenOn(pc->machine);
    host.attach(*pc);
    const platform::Ending ending = play(*pc, options, host, trace, narration.get());
    return finishRecording(recorder.get(), options, host, host.finish(*pc, ending));
}

}  // namespace

const HostRow* chooseHost(const Options& options, std::span<const HostRow> table) {
    for (const HostRow& row : table)
        if (!row.wanted || row.wanted(options)) return &row;
    return nullptr;
}

int run(Options options, std::span<const HostRow> table, std::chrono::steady_clock::time_point launched) {
    const HostRow* row = chooseHost(options, table);
    if (!row) {
        platform::reportToPlayer("no host of this program can run these options");
        return 2;
    }
    const std::unique_ptr<Host> host = row->make();
    try {
        return runOn(*host, options, launched);
    } catch (const std::exception& e) {
        host->tell(e.what());
        return 1;
    }
}

}  // namespace launch
