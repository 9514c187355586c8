// The headless recording keeps the mixer's own level unless a volume is asked for, so sound
// tests compare with the chips; --volume scales it as the window's output does.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "../harness/TempFolder.h"
#include "../harness/Wav.h"
#include "platform/host/AudioOutput.h"

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> record(const fs::path& home, const std::string& extra) {
    const fs::path wav = home / ("sound" + std::to_string(std::hash<std::string>{}(extra)) + ".wav");
    const std::string cmd = std::string(SPACE4_BINARY) +
                            " --headless --seed 1 --keys '<wait 120>' --drive-c " + (home / "c").string() +
                            " --audio-out " + wav.string() + " " + extra + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    auto file = testing_support::readWav(wav);
    EXPECT_EQ(file.error, "") << wav;
    return std::move(file.samples);
}

TEST(HeadlessVolume, UnityUnlessAskedAndScaledWhenAsked) {
    const fs::path home = testing_support::freshFolder("volume");
    const auto plain = record(home, "");
    const auto half = record(home, "--volume 50");
    ASSERT_GT(plain.size(), 1000u);
    ASSERT_EQ(half.size(), plain.size());
    const double gain = platform::volumeGain(50);
    size_t loud = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const long want = std::clamp(std::lround(plain[i] * gain), -32768L, 32767L);
        ASSERT_EQ(half[i], want) << "sample " << i;
        loud += plain[i] != 0;
    }
    EXPECT_GT(loud, 100u);  // the theme was playing
}

}  // namespace
