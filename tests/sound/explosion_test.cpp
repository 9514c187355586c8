// The explosion as the speaker plays it: the whole recording, at the level it was recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../harness/GameHarness.h"
#include "platform/chips/Mixer.h"

namespace {

using testing_support::GameHarness;

struct Recording {
    std::vector<uint8_t> samples;  // unsigned 8-bit, 80h silence
    double rate = 0;
};

// The sound-data blocks (type 1, and type 2 that continues one) of a Creative Voice File.
Recording readVoice(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    Recording r;
    size_t at = size_t(f[20] | f[21] << 8);
    while (at + 4 <= f.size() && f[at] != 0) {
        const size_t length = size_t(f[at + 1] | f[at + 2] << 8 | f[at + 3] << 16);
        const size_t body = at + 4;
        if (f[at] == 1) {
            r.rate = 1e6 / (256 - f[body]);
            r.samples.insert(r.samples.end(), f.begin() + ptrdiff_t(body + 2),
                             f.begin() + ptrdiff_t(body + length));
        } else if (f[at] == 2) {
            r.samples.insert(r.samples.end(), f.begin() + ptrdiff_t(body),
                             f.begin() + ptrdiff_t(body + length));
        }
        at = body + length;
    }
    return r;
}

TEST(Explosion, TheVictoryPlaysTheWholeRecordingAtItsFullLevel) {
    const Recording voc = readVoice(std::filesystem::path(SPACE4_DATA_DIR_FOR_TESTS) / "explode3.voc");
    ASSERT_GT(voc.samples.size(), 1000u);
    ASSERT_GT(voc.rate, 4000);
    int recordedPeak = 0;
    for (uint8_t s : voc.samples) recordedPeak = std::max(recordedPeak, std::abs(int(s) - 128));

    platform::Mixer mixer;
    testing_support::HarnessOptions o;
    o.mixer = &mixer;
    GameHarness h("<wait 540> x", o);  // nine seconds: the whole recording and after
    h.prepareShipView();
    h.game->detectSound();
    ASSERT_EQ(h.game->state.soundMode, 2);
    h.game->state.raceName = "ZORBAIN";
    EXPECT_EQ(h.run([](space4::Game& g) { g.enemyDestroyed(); }), "returned");
    EXPECT_TRUE(h.has("voice explode3.voc"));
    std::vector<int16_t> out;
    mixer.renderUntil(h.pc->machine.now(), out);

    // Where the speaker sounded: from the first to the last sample of some strength.
    const int floor = recordedPeak * 64 / 50;
    size_t first = out.size(), last = 0;
    int peak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const int a = std::abs(int(out[i]));
        peak = std::max(peak, a);
        if (a > floor) first = std::min(first, i), last = i;
    }
    ASSERT_LT(first, last);
    // The DAC's swing is 64 per step: a full-level recording's peak, less what the card's
    // output filter takes off the sharpest edges.
    EXPECT_GT(peak, recordedPeak * 64 * 8 / 10);
    EXPECT_LT(peak, recordedPeak * 64 * 12 / 10);
    const double heard = double(last - first) / platform::Mixer::kSampleRate;
    const double recorded = double(voc.samples.size()) / voc.rate;
    EXPECT_GT(heard, recorded * 0.8) << "heard " << heard << " s of " << recorded << " s";
    EXPECT_LT(heard, recorded * 1.05);
}

}  // namespace
