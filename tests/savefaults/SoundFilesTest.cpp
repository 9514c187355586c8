// Tunes and sounds that cannot be played (missing, empty, too long, or refused by their player)
// are said once each on standard error, as pictures that cannot be shown are, and the game plays
// on without them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../harness/GameHarness.h"
#include "../harness/Program.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A game that plays its title tune twice (play again), and every tune of a fight many times.
TEST(SoundFiles, ATuneThatCannotBePlayedIsSaidOnceAndTheGamePlaysOn) {
    const fs::path data = testing_support::linkedDataFolder(
        "tunes", {"theme.mdi", "hail.mdi", "siren.mdi", "alien.mdi", "laser.mdi"});
    writeFile(data / "hail.mdi", std::string("MThd\0\0\0\6\0\1\0\2\0\x60", 14));  // two tracks
    writeFile(data / "siren.mdi", "");
    writeFile(data / "alien.mdi", std::string(65'521, '\0'));
    writeFile(data / "laser.mdi", "MThd");
    std::string keys = "a a a a";
    for (int i = 0; i < 30; ++i)
        keys += " <right*25> a l l p l l l <down*25> e a l p l <left*25> h a l l <up*25> a l p";
    keys += " y y a a a a <right*3> <esc> y";
    const testing_support::ProgramRun r =
        testing_support::launchProgram({"--data", data.string(), "--seed", "5", "--keys", keys});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = {
        "space4: tune \"theme.mdi\" not played: not found in " + data.string(),
        "space4: tune \"hail.mdi\" not played: more than one track",
        "space4: tune \"siren.mdi\" not played: the file is empty",
        "space4: tune \"laser.mdi\" not played: shorter than a tune's header",
        "space4: tune \"alien.mdi\" not played: longer than 65520 bytes",
    };
    EXPECT_EQ(linesOf(r.err), expected);
    EXPECT_TRUE(r.has("music torpedo.mdi"));  // the tunes that are there still play
    EXPECT_FALSE(r.has("music alien.mdi"));
    EXPECT_EQ(std::count(r.trace.begin(), r.trace.end(), "picture title.pcx 0 0"), 2);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back(), "end quit");
}

TEST(SoundFiles, ASoundThatCannotBePlayedIsSaidOnce) {
    std::string header = "Creative Voice File\x1A";
    header += std::string("\xF0\x00\x0A\x01\x29\x11", 6);  // the first block at 240: past the end
    const struct {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        std::string said;  // empty: played
    } cases[] = {
        {"the game's own", [](const fs::path&) {}, ""},
        {"missing", [](const fs::path& f) { fs::remove(f); }, "not found in "},
        {"empty", [](const fs::path& f) { fs::remove(f), writeFile(f, ""); }, "the file is empty"},
        {"a header pointing past the end", [&](const fs::path& f) { fs::remove(f), writeFile(f, header); },
         "its first block lies past its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::HarnessOptions o;
        o.dataDir = testing_support::linkedDataFolder("voices");
        c.arrange(o.dataDir / "explode3.voc");
        testing_support::GameHarness h("", o);
        h.game->state.soundMode = 2;
        h.game->state.soundFileName = "explode3.voc";
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) h.game->playVoice();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.said.empty()) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(h.has("voice explode3.voc"));
        } else {
            EXPECT_EQ(err.rfind("space4: sound \"explode3.voc\" not played: " + c.said, 0), 0u) << err;
            EXPECT_EQ(linesOf(err).size(), 1u) << err;
            EXPECT_FALSE(h.has("voice explode3.voc"));
        }
    }
}

}  // namespace
