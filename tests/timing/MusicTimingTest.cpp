// Music keeps to its timer ticks on every screen, and a new tune counts only its own ticks.
#include "tests/combat/CombatRig.h"
#include "tests/timing/TimingRig.h"

namespace timing_tests {
namespace {

using platform::kMillisecond;

// Title, instructions, briefing and galactic date, then the galactic map for two seconds, the
// ship's view for two more and a few moves there: the theme plays through the first screens,
// the hail tune from the galactic date on.
TEST(MusicTiming, EveryNoteSoundsAtItsTimerTick) {
    TimingRig rig("a <wait 90> b <wait 90> c <wait 90> d <wait 120> <space> <wait 120> <right*4> <wait 60>");
    EXPECT_EQ(rig.runProgram(), "script");
    ASSERT_GE(rig.find("music theme.mdi"), 0);
    ASSERT_GE(rig.find("music hail.mdi"), 0);
    ASSERT_GT(rig.ports->keyOns.size(), 20u);
    for (const KeyOn& on : rig.ports->keyOns)
        EXPECT_LE(rig.ports->offTickGrid(on.time), kMillisecond)
            << "voice " << on.voice << " at " << on.time << " ns, after trace line " << on.traceLines;
}

// The hail tune's echo comes an eighth note (395 ms at 76 a minute) after its first
// bell note, wherever the siren stood when the captain hailed.
TEST(MusicTiming, AHailDuringTheSirenKeepsItsEcho) {
    for (int wait : {0, 1, 2, 3, 5, 8}) {
        SCOPED_TRACE(wait);
        combat_tests::GameHarness h("<wait " + std::to_string(wait) + "> h <wait 60>",
                                    combat_tests::options());
        h.prepareShipView();
        PortLog ports(h.pc->machine, h.lines);
        h.game->state.soundMode = 2;
        h.game->random().seed(combat_tests::seedForRace(combat_tests::Turiclian));
        h.run([](space4::Game& g) { g.startEncounter(); });
        const long hail = h.find("music hail.mdi");
        ASSERT_GT(hail, h.find("music siren.mdi"));
        // The first two batches of the hail tune: every voice it starts at once, then the echo.
        std::vector<Nanos> batches;
        for (const KeyOn& on : ports.keyOns)
            if (long(on.traceLines) > hail && (batches.empty() || on.time != batches.back()))
                batches.push_back(on.time);
        ASSERT_GE(batches.size(), 2u);
        EXPECT_NEAR(double(batches[1] - batches[0]) / double(kMillisecond), 394.7, 1.0);
    }
}

}  // namespace
}  // namespace timing_tests
