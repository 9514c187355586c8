#pragma once
// A whole game on the headless host, in-process: a virtual clock, a key script, the trace kept
// in memory. Tests drive one routine or a whole run and look at the trace and the state.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/host/TraceWriter.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "../harness/TempFolder.h"

namespace testing_support {

namespace fs = std::filesystem;

struct HarnessOptions {
    bool sound = true;
    fs::path dataDir = SPACE4_DATA_DIR_FOR_TESTS;
    fs::path driveC;  // empty: a fresh folder
    uint32_t seed = 1;
    platform::Mixer* mixer = nullptr;      // what reaches the speaker, for tests that listen
    platform::Machine* machine = nullptr;  // one at power-on to build the PC on; null: its own
    // Where to build the PC: a slot kept by a caller that builds many in a row (a fuzzer), so
    // that its screen's memory stays mapped from one to the next; null: an allocation of its own.
    std::optional<platform::Pc>* pcSlot = nullptr;
};

// Gives the PC back to where it was built.
struct PcDeleter {
    std::optional<platform::Pc>* slot = nullptr;
    void operator()(platform::Pc* pc) const {
        if (slot) slot->reset();
        else delete pc;
    }
};

class GameHarness {
public:
    explicit GameHarness(const std::string& keys, HarnessOptions o = {}) {
        platform::ScriptError error;
        auto script = platform::KeyScript::read(keys, &error);
        if (!script) throw std::runtime_error("bad key script: " + error.message + " " + error.token);
        console = std::make_unique<platform::HeadlessConsole>(script->reader());
        console->setEchoText(false);
        trace.recordInto(&lines);
        driveC = o.driveC.empty() ? freshFolder("drive_c") : o.driveC;
        platform::PcConfig config;
        config.dataDir = o.dataDir;
        config.driveC = driveC;
        config.soundHardware = o.sound;
        config.mixer = o.mixer;
        if (o.pcSlot) {
            if (o.machine) o.pcSlot->emplace(*o.machine, *console, trace, config);
            else o.pcSlot->emplace(clock, *console, trace, config);
            pc = {&**o.pcSlot, PcDeleter{o.pcSlot}};
        } else {
            pc = {o.machine ? new platform::Pc(*o.machine, *console, trace, config)
                            : new platform::Pc(clock, *console, trace, config),
                  PcDeleter{}};
        }
        game = std::make_unique<space4::Game>(*pc, space4::GameOptions{o.seed});
    }

    // Runs f until it returns or the script is used up. Gives how it ended: "returned",
    // "script", "playagain", or the program's end reason ("quit", "win", "lose", "error").
    template <class F>
    std::string run(F&& f) {
        try {
            f(*game);
            return "returned";
        } catch (const platform::EndOfRun& e) {
            return e.reason;
        } catch (const space4::PlayAgain&) {
            return "playagain";
        } catch (const space4::ProgramEnd& e) {
            return e.reason;
        }
    }
    // The whole program, as main runs it.
    std::string runProgram() {
        return run([](space4::Game& g) {
            g.run();
            throw space4::ProgramEnd{0, "ended"};
        });
    }

    // Makes the game ready for a routine in the middle of play: graphics mode, font, the ship's
    // view on screen, new-game values.
    void prepareShipView() {
        auto& g = *game;
        g.gfx().setGraphicsMode();
        std::vector<uint8_t> font;
        pc->data.read("space.fnt", font);
        std::copy_n(font.begin(), std::min(font.size(), g.state.fontData.size()), g.state.fontData.begin());
        g.gfx().installFont(g.state.fontData);
        auto& s = g.state;
        s.shipX = 370, s.shipY = 120, s.speed = 2, s.shields = 200, s.laserPower = 10;
        s.torpedoPower = 35, s.hull = 200, s.energy = 100, s.fuel = 1000, s.food = 1000;
        s.soundMode = 0;
        s.xReadout = " 870", s.yReadout = " 620";
        s.mapView = 1;
        g.showStatusScreen();
        lines.clear();
    }

    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Index of the first line at or after from that starts with prefix; -1 when none.
    long find(const std::string& prefix, long from = 0) const {
        for (size_t i = size_t(std::max(0L, from)); i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return long(i);
        return -1;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind("text ", 0) == 0) out.push_back(l);
        return out;
    }
    static std::string textLine(int x, int y, int fg, int bg, const std::string& s) {
        return "text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
               std::to_string(bg) + " " + platform::quoted(s);
    }

    platform::VirtualClock clock;
    std::unique_ptr<platform::HeadlessConsole> console;
    std::vector<std::string> lines;
    platform::TraceWriter trace;
    fs::path driveC;
    std::unique_ptr<platform::Pc, PcDeleter> pc;
    std::unique_ptr<space4::Game> game;
};

}  // namespace testing_support
