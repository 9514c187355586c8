#include "tools/randomplay/RandomPlay.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/host/HeadlessConsole.h"
#include "platform/host/KeyScript.h"
#include "platform/pc/Pc.h"
#include "space4/Game.h"
#include "space4/SaveGameFile.h"

namespace randomplay {

namespace {

namespace fs = std::filesystem;

// --- the typist ---

struct KeyChoice {
    const char* token;
    int weight;
};

// Out of about a thousand: cursor keys (in strides), the view switch, the letters of the
// encounter, combat and question prompts, the navigation digits, and rarely anything else.
constexpr KeyChoice KeyChoiceTable[] = {
    {"left", 150}, {"right", 150}, {"up", 150}, {"down", 150}, {"space", 60}, {"h", 20}, {"a", 20},
    {"e", 20},     {"l", 20},      {"p", 20},   {"r", 20},     {"y", 30},     {"n", 12}, {"b", 10},
    {"Y", 5},      {"N", 3},       {"x", 5},    {"&", 2},      {"1", 15},     {"2", 15}, {"3", 15},
    {"enter", 8},  {"tab", 2},     {"f1", 3},   {"esc", 1},
};
constexpr int kWaitPerMille = 10;   // a pause of up to two seconds before the next key
constexpr int kLongestStride = 16;  // cursor keys come in runs of 1 to this many

bool isCursor(std::string_view token) {
    return token == "left" || token == "right" || token == "up" || token == "down";
}

// --- what the game shows, checked and counted ---

struct Sighting {
    const char* textStart;
    const char* label;
};
constexpr Sighting SightingTable[] = {
    {"WELCOME TO THE STARBASE", "star base"},
    {"YOU HAVE FOUND THE PLANET OIGLAM", "oiglam"},
    {"THIS IS THE PLANET CALMELAX", "calmelax"},
    {"YOU ARRIVE AT AN UNKNOWN DESERT WORLD", "desert world"},
    {"THIS IS THE PLANET RIBIA", "ribia"},
    {"YOU HAVE REACHED THE PLANET TALA", "tala"},
    {"YOU HAVE FOUND THE DERELICT", "derelict"},
    {"YOUR MISSION IS COMPLETE", "won"},
    {"WE HAVE ENCOUNTERED A", "encounter"},
    {"THE SHIP MOVES INTO ATTACK POSITION", "combat"},
    {"SIR! THE SHIP HAS BEEN DESTROYED", "enemy destroyed"},
    {"EVACUATE SHIP?", "ship lost"},
    {"YOUR SHIP RAN OUT OF FUEL", "out of fuel"},
    {"YOU HAVE RUN OUT OF FOOD", "out of food"},
    {"GAME SAVED.", "saved"},
    {"GAME LOADED!", "loaded"},
    {"SAVE FAILED", "save failed"},
    {"LOAD FAILED", "load failed"},
    {"SOUND OFF", "sound off"},
};

// The space events' texts all start in the message area's first line after it was cleared;
// they are told apart from the rest by their words.
constexpr const char* SpaceEventTextTable[] = {
    "WE HAVE HIT AN UNCHARTED",
    "WE ARE IN AN ELECTRICAL STORM",
    "AN ENERGY LEECH",
    "UNSEEN WORMHOLE!",
    "A SPY SNUCK ABOARD",
    "A REACTOR HAS EXPLODED",
    "SIR, ENGINEER YORKA",
    "ACCIDENT IN WEAPONS CONTROL",
    "A SOLAR FLARE",
};

constexpr size_t kMostFaults = 20;

class Watcher final : public platform::Trace {
public:
    Watcher(RunReport& report, const space4::GameState*& state) : report_(report), state_(state) {}

    void key(std::string_view k) override {
        ++keys;
        mix("key", k);
        if (state_) checkState(*state_, "at a key");
    }
    void text(int x, int y, int fg, int bg, std::string_view s) override {
        mix("text", s, x, y, fg, bg);
        for (const Sighting& sight : SightingTable)
            if (s.rfind(sight.textStart, 0) == 0) ++report_.visits[sight.label];
        for (const char* start : SpaceEventTextTable)
            if (s.rfind(start, 0) == 0) ++report_.visits["space event"];
    }
    void picture(std::string_view name, int x, int y) override {
        mix("picture", name, x, y);
        if (name == "title.pcx") ++report_.games;
    }
    void music(std::string_view name) override { mix("music", name); }
    void voice(std::string_view name) override { mix("voice", name); }
    void stopMusic() override { mix("stopmusic", {}); }
    void mode(bool graphics) override { mix(graphics ? "graphics" : "text", {}); }
    void print(std::string_view s) override { mix("print", s); }
    void end(std::string_view reason) override {
        ending = reason;
        mix("end", reason);
    }

    // Every value within what the game itself ever stores.
    void checkState(const space4::GameState& s, const char* when) {
        const auto expect = [&](bool ok, const char* what, int value) {
            if (ok || report_.faults.size() >= kMostFaults) return;
            report_.faults.push_back(std::string(what) + " is " + std::to_string(value) + " " + when +
                                     " (key " + std::to_string(keys) + ")");
        };
        const auto flag = [](int v) { return v == 0 || v == 1; };
        expect(flag(s.mapView), "mapView", s.mapView);
        expect(s.soundMode >= -1 && s.soundMode <= 2, "soundMode", s.soundMode);
        expect(s.gameOverCause >= 0 && s.gameOverCause <= 2, "gameOverCause", s.gameOverCause);
        expect(flag(s.saveMarker), "saveMarker", s.saveMarker);
        expect(flag(s.hasBlueOrb), "hasBlueOrb", s.hasBlueOrb);
        expect(flag(s.hasRing), "hasRing", s.hasRing);
        expect(flag(s.hasParchment), "hasParchment", s.hasParchment);
        expect(flag(s.shieldUpgrade), "shieldUpgrade", s.shieldUpgrade);
        expect(flag(s.evading), "evading", s.evading);
        expect(s.energy >= 0 && s.energy <= 100, "energy", s.energy);
        expect(s.shields <= 300, "shields", s.shields);
        expect(s.hull <= 200, "hull", s.hull);
        expect(s.randomRoll >= 0 && s.randomRoll <= 100, "randomRoll", s.randomRoll);
        expect(s.keyPollCount >= 0 && s.keyPollCount <= 25000, "keyPollCount", s.keyPollCount);
        expect(s.lastKey.size() <= 2, "the length of lastKey", int(s.lastKey.size()));
        for (const space4::BlockBuffer* b : {&s.musicBuffer, &s.voiceBuffer}) {
            const uint64_t reserved = uint64_t(b->capacityBlocks) * space4::BlockBuffer::kBlockSize;
            expect(b->address == 0 || b->address + reserved <= platform::Machine::kMemorySize,
                   "a sound buffer's end", int(b->address + reserved));
            expect(b->length <= reserved, "a sound buffer's length", int(b->length));
        }
        // Once a game has begun: the map keeps the ship inside it, food is never taken below 0,
        // and fuel goes below 0 only through a space event after the move that clamped it
        // (30 units at most) until the next move finds it.
        const bool begun = s.shipX != 0 || s.shipY != 0;
        if (begun) {
            expect(s.shipX >= 3 && s.shipX <= 635, "shipX", s.shipX);
            expect(s.shipY >= 3 && s.shipY <= 475, "shipY", s.shipY);
            expect(s.food >= 0, "food", s.food);
            expect(s.fuel >= -30, "fuel", s.fuel);
        }
    }

    int64_t keys = 0;
    std::string ending;

private:
    void mix(std::string_view kind, std::string_view s, int a = 0, int b = 0, int c = 0, int d = 0) {
        const auto add = [&](const void* p, size_t n) {
            const auto* bytes = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i)
                report_.traceHash = (report_.traceHash ^ bytes[i]) * 0x100000001B3ull;
        };
        add(kind.data(), kind.size());
        add(s.data(), s.size());
        const int numbers[] = {a, b, c, d};
        add(numbers, sizeof numbers);
    }
    RunReport& report_;
    const space4::GameState*& state_;
};

// --- a launch on a stack of its own, painted so that its deepest point can be found ---

constexpr uint8_t kStackPaint = 0xA5;

struct StackRun {
    std::function<void()> body;
    std::exception_ptr error;
};

void* stackMain(void* arg) {
    auto* run = static_cast<StackRun*>(arg);
    try {
        run->body();
    } catch (...) {
        run->error = std::current_exception();
    }
    return nullptr;
}

// Runs body on a thread whose stack is `bytes` long, with a guard page below it (an overflow is
// a crash, not a quiet corruption). Gives the deepest the stack went, in bytes.
size_t runOnStack(size_t bytes, std::function<void()> body) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    void* region = ::mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::runtime_error("no memory for the game's stack");
    ::mprotect(region, page, PROT_NONE);
    auto* stack = static_cast<uint8_t*>(region) + page;
    std::memset(stack, kStackPaint, bytes);

    StackRun run{std::move(body), nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, bytes);
    pthread_t thread;
    const int made = pthread_create(&thread, &attr, stackMain, &run);
    pthread_attr_destroy(&attr);
    if (made != 0) {
        ::munmap(region, bytes + page);
        throw std::runtime_error("cannot start the game's thread");
    }
    pthread_join(thread, nullptr);
    size_t untouched = 0;
    while (untouched < bytes && stack[untouched] == kStackPaint) ++untouched;
    ::munmap(region, bytes + page);
    if (run.error) std::rethrow_exception(run.error);
    return bytes - untouched;
}

// The twelve places on the map where an episode begins. A run's drive C: starts with a saved
// game one step from one of them, so that the typist's loads ("1", "Y") land it next to a star
// base, a planet or the derelict, which a random walk on a 640 x 480 map seldom finds.
struct MapPlace {
    int16_t x, y;
};
constexpr MapPlace MapPlaceTable[] = {
    {221, 110}, {87, 55},   {332, 225}, {520, 307}, {610, 140}, {44, 140},
    {123, 79},  {255, 188}, {331, 66},  {522, 411}, {441, 234}, {88, 314},
};

void writeStartingSave(const fs::path& driveC, uint64_t seed) {
    std::mt19937_64 rng(seed ^ 0x5A5A5A5Aull);
    const MapPlace& place = MapPlaceTable[seed % std::size(MapPlaceTable)];
    const int16_t step = int16_t(rng() % 2 ? 1 : -1);
    const bool alongX = rng() % 2;
    const auto flag = [&] { return int16_t(rng() % 2); };
    const int16_t soundModes[] = {-1, 0, 1, 2};
    // marker, x, y, fuel, food, torpedos, lasers, speed, orb, ring, parchment, sound, hull
    const int16_t values[space4::SaveGameFile::kRecords] = {1,
                                                            int16_t(place.x + (alongX ? step : 0)),
                                                            int16_t(place.y + (alongX ? 0 : step)),
                                                            1000,
                                                            1000,
                                                            35,
                                                            10,
                                                            2,
                                                            flag(),
                                                            flag(),
                                                            flag(),
                                                            soundModes[rng() % 4],
                                                            200};
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= space4::SaveGameFile::kRecords; ++n)
        space4::SaveGameFile::writeRecord(bytes, n, values[n - 1]);
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path freshDriveC(uint64_t seed) {
    static std::atomic<int> counter{0};
    const fs::path p = fs::temp_directory_path() / ("space4-randomplay-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(seed) + "-" + std::to_string(counter++));
    fs::remove_all(p);
    fs::create_directories(p);
    writeStartingSave(p, seed);
    return p;
}

}  // namespace

long residentKb() {
    ::malloc_trim(0);  // what the game holds, not what the allocator keeps for later
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * long(::sysconf(_SC_PAGESIZE)) / 1024;
}

std::string randomKeyScript(uint64_t seed, int64_t keys) {
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull);
    int total = 0;
    for (const KeyChoice& k : KeyChoiceTable) total += k.weight;
    std::string script;
    int64_t typed = 0;
    while (typed < keys) {
        if (int(rng() % 1000) < kWaitPerMille) script += "<wait " + std::to_string(1 + rng() % 120) + "> ";
        int pick = int(rng() % uint64_t(total));
        const KeyChoice* choice = KeyChoiceTable;
        while (pick >= choice->weight) pick -= choice++->weight;
        int64_t times = 1;
        if (isCursor(choice->token))
            times = std::min<int64_t>(1 + int64_t(rng() % kLongestStride), keys - typed);
        const bool named = std::strlen(choice->token) > 1;
        if (times > 1) script += std::string("<") + choice->token + "*" + std::to_string(times) + "> ";
        else if (named) script += std::string("<") + choice->token + "> ";
        else script += std::string(choice->token) + " ";
        typed += times;
    }
    return script;
}

RunReport playRun(const RunOptions& options) {
    RunReport report;
    report.seed = options.seed;
    report.traceHash = 0xCBF29CE484222325ull;
    const auto started = std::chrono::steady_clock::now();
    report.rssStartKb = residentKb();

    {  // the script and the drive C: go before the memory is measured again
        platform::ScriptError error;
        auto script = platform::KeyScript::read(randomKeyScript(options.seed, options.keys), &error);
        if (!script) throw std::runtime_error("the random key script does not read: " + error.message);
        report.keysTyped += int64_t(script->keys());

        const fs::path driveC = freshDriveC(options.seed);
        // One machine without a sound card in four.
        const bool sound = options.seed % 4 != 3;
        platform::KeyScriptReader rest = script->reader();
        for (int64_t keysLeft = int64_t(script->keys()); keysLeft > 0;) {
            const long rssBefore = residentKb();
            int64_t taken = 0;
            std::string ending;
            const size_t depth = runOnStack(options.stackBytes, [&] {
                // The machine lives on the heap (its frame buffer alone is 300 kB): what the stack
                // holds is the game's own calls.
                platform::VirtualClock clock;
                auto console = std::make_unique<platform::HeadlessConsole>(rest);
                console->setEchoText(false);
                const space4::GameState* state = nullptr;
                Watcher watcher(report, state);
                platform::PcConfig config;
                config.dataDir = options.dataDir;
                config.driveC = driveC;
                config.soundHardware = sound;
                auto pc = std::make_unique<platform::Pc>(clock, *console, watcher, config);
                auto game = std::make_unique<space4::Game>(*pc, space4::GameOptions{uint32_t(options.seed)});
                state = &game->state;
                try {
                    game->run();
                    ending = watcher.ending;
                } catch (const platform::EndOfRun& e) {
                    ending = e.reason;
                } catch (const space4::FatalError& e) {
                    report.faults.push_back("fatal error: " + e.message);
                    ending = "error";
                } catch (const std::exception& e) {
                    report.faults.push_back(std::string("exception: ") + e.what());
                    ending = "error";
                }
                watcher.checkState(game->state, ("at the end (" + ending + ")").c_str());
                taken = watcher.keys;
            });
            report.stackMostBytes = std::max(report.stackMostBytes, depth);
            report.rssMostGrowthKb = std::max(report.rssMostGrowthKb, residentKb() - rssBefore);
            ++report.launches;
            ++report.endings[ending];
            report.keysTaken += taken;
            if (ending == "script" || ending == "error" || taken == 0) break;
            // The next launch types on after the last key this one took.
            rest.skipKeys(taken);
            keysLeft -= taken;
        }
        std::error_code ec;
        fs::remove_all(driveC, ec);
    }
    report.rssEndKb = residentKb();
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace randomplay
