// The fuzz targets share one machine in a process and reset it between inputs. An input must
// play there exactly as it does on a machine of its own, or a finding would not replay from
// its one input: the same lines (register writes and their times, the game's trace and its
// clock) whether it runs first in the process or after another input that left its own state.
#include <gtest/gtest.h>

#include <cctype>

#include "fuzz/targets/FuzzTargets.h"

namespace {

using Effects = std::vector<std::string> (*)(fuzzing::Bytes);

std::vector<std::string> tune(fuzzing::Bytes bytes) { return fuzzing::tuneWrites(bytes); }

std::vector<uint8_t> seed(std::string_view target, std::string_view name) {
    for (const fuzzing::Seed& s : fuzzing::seedsFor(target))
        if (s.name == name) return s.bytes;
    ADD_FAILURE() << "no seed " << name << " for " << target;
    return {};
}

struct Case {
    const char* target;
    Effects effects;
    const char* first;   // played before the second and after it
    const char* second;  // leaves state of its own: another tune, a game that was saved
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.target << " " << c.first << " / " << c.second; }

class ReusedMachine : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { fuzzing::setDataDir(SPACE4_DATA_DIR_FOR_TESTS); }
};

TEST_P(ReusedMachine, AnInputPlaysAsItDoesFirstInTheProcess) {
    const Case& c = GetParam();
    const std::vector<uint8_t> first = seed(c.target, c.first), second = seed(c.target, c.second);
    const std::vector<std::string> alone = c.effects(first);
    const std::vector<std::string> other = c.effects(second);
    const std::vector<std::string> again = c.effects(first);
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone, other);  // the two inputs do leave different states
    EXPECT_EQ(alone, again);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ReusedMachine,
    ::testing::Values(Case{"mdi", tune, "data-siren.mdi", "data-theme.mdi"},
                      Case{"mdi", tune, "fast-timer", "percussion"},
                      Case{"savegame", fuzzing::savedGameTrace, "a-game", "at-the-derelict-with-everything"},
                      Case{"savegame", fuzzing::savedGameTrace, "out-of-fuel", "a-game"}),
    [](const auto& info) {
        std::string name = std::string(info.param.target) + "_" + info.param.first;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The tune target gives the chip's engine the state the chip's start leaves, made once, instead
// of that start's every write: the engine must end as it does when given them all.
TEST(StartedEngine, EndsAsWithTheChipsStartWrittenInFull) {
    fuzzing::setDataDir(SPACE4_DATA_DIR_FOR_TESTS);
    for (const char* name : {"data-theme.mdi", "percussion", "tempo-instrument-bend"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = seed("mdi", name);
        const std::vector<std::string> once = fuzzing::tuneWrites(bytes, true);
        ASSERT_FALSE(once.empty());
        EXPECT_EQ(once.back().rfind("engine", 0), 0u);
        EXPECT_EQ(once, fuzzing::tuneWrites(bytes, false));
    }
}

}  // namespace
