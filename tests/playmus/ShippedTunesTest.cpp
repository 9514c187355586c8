// The game's own tunes, as built into the data folder, played through the sequencer.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "MusicRig.h"

namespace {

using musictest::FmCall;
using musictest::MusicRig;
using platform::kMillisecond;
using platform::kSecond;

// The tune must end between minSeconds and maxSeconds of machine time. percussion says whether it
// is expected to make a percussion call.
struct Shipped {
    const char* name;
    double minSeconds, maxSeconds;
    bool percussion;
};

class ShippedTune : public ::testing::TestWithParam<Shipped> {};

TEST_P(ShippedTune, PlaysToItsEndWithinItsLength) {
    const Shipped& s = GetParam();
    std::ifstream in(std::filesystem::path(SPACE4_DATA_DIR_FOR_TESTS) / s.name, std::ios::binary);
    // Without the built data folder the case is skipped rather than failed.
    if (!in) GTEST_SKIP() << s.name << " not built";
    std::vector<uint8_t> tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_LE(tune.size(), 65520u);

    MusicRig rig;
    platform::Nanos start = rig.machine.now();
    ASSERT_EQ(rig.play(tune), 1);
    // The limit lies above the longest maximum in the table, 120 seconds, so a tune that is too
    // long fails on its length and only one that hangs runs into the limit.
    rig.runToEnd(200 * kSecond, kMillisecond / 2);
    ASSERT_EQ(rig.music.musicState(), 0);
    double seconds = double(rig.machine.now() - start) / kSecond;
    EXPECT_GE(seconds, s.minSeconds);
    EXPECT_LE(seconds, s.maxSeconds);
    EXPECT_EQ(rig.pit.divisor(), 65536u);

    EXPECT_EQ(!rig.fm.only({"percussion"}).empty(), s.percussion);
    // Field a is the voice in the three kinds of call checked here. Voices 9 and 10 are allowed
    // only with percussion.
    int highestVoice = s.percussion ? 10 : 8;
    for (const FmCall& c : rig.fm.only({"on", "bend", "instrument"})) EXPECT_LE(c.a, highestVoice);
    EXPECT_GE(rig.fm.only({"on"}).size(), 3u);

    // Notes are left keyed on when a tune is stopped: every operator that sounds must decay
    // (envelope type 0) and release (rate above 0) by itself.
    for (size_t i = 0; i < rig.fm.records.size(); ++i) {
        const uint8_t* r = rig.fm.records[i];
        // The i-th record belongs to the i-th "instrument" call, whose voice decides which
        // operators count. With percussion, voices above 6 use only the first one.
        bool single = s.percussion && rig.fm.only({"instrument"})[i].a > 6;
        bool additive = r[12] == 0;
        for (int base : {0, 13}) {
            // The operators' settings start at bytes 0 and 13. On other voices the second always
            // sounds, and the first only if byte 12 is 0; otherwise it merely modulates the
            // second.
            bool sounds = single ? base == 0 : (base == 13 || additive);
            if (!sounds) continue;
            EXPECT_EQ(r[base + 5], 0) << "instrument " << i << " holds";
            EXPECT_NE(r[base + 7], 0) << "instrument " << i << " never releases";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tunes, ShippedTune,
    ::testing::Values(Shipped{"theme.mdi", 60, 120, true}, Shipped{"hail.mdi", 10, 20, false},
                      Shipped{"siren.mdi", 2, 6, false}, Shipped{"shield.mdi", 0.8, 2, false},
                      Shipped{"torpedo.mdi", 0.4, 1.2, false}, Shipped{"laser.mdi", 0.4, 1.2, false},
                      Shipped{"alien.mdi", 1, 2.5, false}, Shipped{"end.mdi", 30, 60, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Cut at the dot, as GoogleTest allows only letters, digits and underscores in these
        // names: theme.mdi becomes theme.
        return n.substr(0, n.find('.'));
    });

}  // namespace
