// What is heard when one tune gives way to the next while its notes sound. musicInit resets the
// chip by writing 0 to every register from 01h up: the levels go to full (TL 0) and the
// envelopes' rates to 0 before the F-numbers reach 0, so each voice that sounded stops its phase
// at full level and the output holds that value, a plateau, until the voices' levels are turned
// down again after the reset's timer test (100 us, twice). The real chip does the same with the
// same writes: a rate of 0 holds an envelope where it is, an F-number of 0 holds the phase, and
// on a card the writes' own delays only stretch the plateau. The new tune's first notes raise
// the levels of envelopes still held where the old notes left them: a second step, 7 ms later.
// The test holds the steps at each change to those measured, so that they never grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../harness/GameHarness.h"
#include "platform/chips/Mixer.h"

namespace {

using platform::Nanos;

struct Steps {
    int atChanges = 0;  // the largest sample-to-sample step within a few ms of a tune change
    int elsewhere = 0;  // the largest one of the music itself
    int changes = 0;    // tune changes made while the chip sounded
};

// Runs `routine` on the game, from the ship's view when `shipView`, and measures what it played.
Steps measure(const std::string& keys, bool shipView, void (*routine)(space4::Game&)) {
    platform::Mixer mixer;
    std::vector<Nanos> resets;  // each reset's first write: 0 to register 01h
    mixer.setOplTap([&](Nanos t, uint8_t reg, uint8_t value) {
        if (reg == 0x01 && value == 0) resets.push_back(t);
    });
    testing_support::HarnessOptions o;
    o.mixer = &mixer;
    testing_support::GameHarness h(keys, o);
    if (shipView) {
        h.prepareShipView();
        h.game->detectSound();
    }
    h.run(routine);
    std::vector<int16_t> out;
    mixer.renderUntil(h.pc->machine.now(), out);

    Steps steps;
    std::vector<bool> nearChange(out.size(), false);
    for (Nanos t : resets) {
        const auto at = int64_t(double(t) * platform::Mixer::kSampleRate / double(platform::kSecond));
        bool sounding = false;
        for (int64_t i = std::max<int64_t>(1, at - 200); i < at && i < int64_t(out.size()); ++i)
            sounding |= std::abs(out[size_t(i)]) > 200;
        if (!sounding) continue;
        ++steps.changes;
        // The reset, the re-initialisation and the new tune's first notes, 7 ms later.
        for (int64_t i = std::max<int64_t>(1, at - 5); i < at + 500 && i < int64_t(out.size()); ++i)
            nearChange[size_t(i)] = true;
    }
    for (size_t i = 1; i < out.size(); ++i) {
        const int step = std::abs(out[i] - out[i - 1]);
        int& largest = nearChange[i] ? steps.atChanges : steps.elsewhere;
        largest = std::max(largest, step);
    }
    return steps;
}

TEST(TuneChange, TheResetsStepIsTheChipsAndNoLarger) {
    struct Case {
        const char* what;
        std::string keys;
        bool shipView;
        void (*routine)(space4::Game&);
        int found;  // the largest step measured at its changes, full scale being 32,767
    };
    auto program = [](space4::Game& g) { g.run(); };
    auto encounter = [](space4::Game& g) { g.startEncounter(); };
    // The theme on the title for a while, through the instructions and the briefing to the hail
    // tune; and a fight: the siren, lasers, the enemy's volleys and a torpedo.
    const Case cases[] = {
        {"theme to hail after 1 s", "<wait 60> a b c <wait 120> x", false, program, 1158},
        {"theme to hail after 3.3 s", "<wait 200> a b c <wait 120> x", false, program, 6893},
        {"theme to hail after 5 s", "<wait 300> a b c <wait 120> x", false, program, 2408},
        {"theme to hail after 7 s", "<wait 420> a b c <wait 120> x", false, program, 8875},
        {"theme to hail after 9.25 s", "<wait 555> a b c <wait 120> x", false, program, 16315},
        {"a fight", "a <wait 30> l <wait 60> l <wait 60> l <wait 60> t <wait 60> l <wait 60> x", true,
         encounter, 9388},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Steps s = measure(c.keys, c.shipView, c.routine);
        EXPECT_GE(s.changes, 1);
        EXPECT_LE(s.atChanges, c.found);
        // It is a reset's plateau, not the music: every tune's own steps stay far below the
        // largest of them.
        EXPECT_LT(s.elsewhere, 10000);
    }
}

}  // namespace
