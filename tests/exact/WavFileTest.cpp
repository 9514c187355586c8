// The sound file of a headless run, header field by field: with the sound card and without it
// (the run's silence), the same canonical header, whose sizes match the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "../harness/Program.h"
#include "../harness/Wav.h"

namespace {

TEST(WavFile, EveryHeaderFieldIsAsWrittenWithAndWithoutTheCard) {
    for (bool card : {true, false}) {
        SCOPED_TRACE(card ? "with the card" : "without a card");
        const auto folder = testing_support::freshFolder("wav");
        std::vector<std::string> args = {"--seed",    "1",           "--keys",
                                         "<wait 30>", "--audio-out", (folder / "sound.wav").string()};
        if (!card) args.push_back("--nosound");
        testing_support::LaunchOptions where;
        where.folder = folder;
        const auto run = testing_support::launchProgram(args, where);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto wav = testing_support::readWav(folder / "sound.wav");
        EXPECT_EQ(wav.error, "");
        EXPECT_GT(wav.samples.size(), 49716u / 2) << "half a second at the least";
        const bool silent =
            std::all_of(wav.samples.begin(), wav.samples.end(), [](int16_t s) { return s == 0; });
        EXPECT_EQ(silent, !card);
    }
}

}  // namespace
