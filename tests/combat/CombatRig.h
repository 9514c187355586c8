#pragma once
// What the encounter, combat and ending tests share: a data folder that has every tune and sound
// they start, a timed probe on the machine, and seeds chosen for the random draws a test needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kits/DrawingCost.h"
#include "space4/Random.h"
#include "tests/harness/Draws.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/Probe.h"

namespace combat_tests {

namespace fs = std::filesystem;
using testing_support::Draws;
using testing_support::GameHarness;
using testing_support::HarnessOptions;
using testing_support::Probe;
using testing_support::seedFor;

// The smallest tune: one track that only ends.
inline std::vector<uint8_t> emptyTune() {
    return {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
            96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
}

// The smallest sound: a voice file of 64 samples of silence at 11 kHz.
inline std::vector<uint8_t> silentVoice() {
    const std::string magic = "Creative Voice File\x1A";
    std::vector<uint8_t> v(magic.begin(), magic.end());
    const uint16_t version = 0x010A, check = uint16_t(~version + 0x1234);
    for (uint16_t w : {uint16_t(26), version, check}) v.push_back(uint8_t(w)), v.push_back(uint8_t(w >> 8));
    const uint32_t samples = 64;
    v.insert(v.end(), {1, uint8_t(samples + 2), 0, 0, uint8_t(256 - 1000000 / 11025), 0});
    v.insert(v.end(), samples, 0x80);
    v.push_back(0);
    return v;
}

// The built data folder seen through links, with a stand-in for each sound file that the build
// does not (yet) make, so that "music NAME" and "voice NAME" show in the trace.
class DataFolder {
public:
    static const fs::path& path() {
        static DataFolder folder;
        return folder.path_;
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    DataFolder() : path_(testing_support::freshFolder("data")) {
        const fs::path built = SPACE4_DATA_DIR_FOR_TESTS;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(built, ec))
            fs::create_symlink(entry.path(), path_ / entry.path().filename(), ec);
        for (const char* tune :
             {"siren.mdi", "hail.mdi", "laser.mdi", "torpedo.mdi", "shield.mdi", "alien.mdi"})
            provide(tune, emptyTune());
        provide("explode3.voc", silentVoice());
    }
    void provide(const std::string& name, const std::vector<uint8_t>& bytes) {
        for (const auto& entry : fs::directory_iterator(path_)) {
            std::string n = entry.path().filename().string();
            for (char& c : n) c = char(std::tolower(uint8_t(c)));
            if (n == name) return;
        }
        std::ofstream(path_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path path_;
};

inline HarnessOptions options() {
    HarnessOptions o;
    o.dataDir = DataFolder::path();
    return o;
}

constexpr platform::Nanos kPass = platform::kPollPass;
constexpr double kRetrace = 1.0 / 60;
// Drawing takes machine time too: the ship-loss endings' black screen is a mode set (a clear of
// the whole screen, row by row) and the sweep of 641 on-screen lines of 480 pixels each.
constexpr double kBlackScreenDrawing =
    double(platform::kScreenWidth * platform::kScreenHeight * platform::kRowPixelCost +
           641 * platform::kScreenHeight * platform::kLonePixelCost) /
    double(platform::kSecond);

// The moment a menu's keyboard loop starts: the first time keyPollCount leaves 0 (the test sets
// it to 0 first), seen by a probe every 50 us. What the menu draws before that takes its time.
class FirstPoll {
public:
    FirstPoll(platform::Machine& machine, const int16_t& count)
        : probe_(machine, 0, platform::kPollPass / 10, [this, &count](platform::Nanos t) {
              if (at < 0 && count != 0) at = t;
          }) {}
    platform::Nanos at = -1;

private:
    Probe probe_;
};

inline double seconds(platform::Nanos t) { return double(t) / double(platform::kSecond); }

// Race numbers, 1 to 7.
enum Race { Turiclian = 1, Zorbain, Qwerm, XilmHaga, ZoplaUyHia, Mimmimiam, Kzayalian };

inline uint64_t seedForRace(int race) {
    return seedFor([race](Draws& d) { return d.roll(7, 1) == race; });
}

inline std::string text(int y, const std::string& s, int x = 25, int fg = 252, int bg = 240) {
    return GameHarness::textLine(x, y, fg, bg, s);
}

inline long count(const GameHarness& h, const std::string& line) {
    return long(std::count(h.lines.begin(), h.lines.end(), line));
}

}  // namespace combat_tests
