// The game's side of sound: the toggle on key 3, tunes at and over the size limit, the blocks
// a file takes.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/GameHarness.h"

namespace {

using testing_support::GameHarness;
namespace fs = std::filesystem;

// A data folder with the game's own files and some more.
fs::path dataWith(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra) {
    fs::path dir = testing_support::linkedDataFolder("data");
    for (const auto& [name, bytes] : extra) {
        // Opening the stream creates the file, so an entry without bytes still leaves an empty
        // one, as the empty.mdi case needs. The stream closes at the end of each pass, so the
        // bytes are written out before a game is started on the folder.
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return dir;
}

// Appends x with its highest byte first, the order MIDI files use for chunk lengths: 78 becomes 00
// 00 00 4E.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}

// A one-track tune of exactly `size` bytes: one note, then a system exclusive event that pads
// the track, then the end of the track.
std::vector<uint8_t> tuneOfSize(size_t size) {
    std::vector<uint8_t> t = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    // The length counts neither the 18 bytes already in t nor its own 4, so a tune of 100 bytes
    // has a track of 78.
    const size_t trackLength = size - 22;
    put32(t, uint32_t(trackLength));
    // Note 60 goes on at once and off 60h = 96 ticks later, one quarter note at the header's
    // division of 96.
    const uint8_t note[] = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    t.insert(t.end(), std::begin(note), std::end(note));
    // delta 0, F0, a three-byte length, the padding, then delta 0 FF 2F 00.
    const size_t pad = size - t.size() - 1 - 1 - 3 - 4;
    t.push_back(0x00);
    t.push_back(0xF0);
    // Seven bits to a byte, highest first, the top bit set on all but the last. Small lengths take
    // three bytes too, which the sum for pad counts on: size 65520 gives pad 65481, written 83 FF
    // 49, and size 100 gives 61, written 80 80 3D. A size below 39 would wrap pad around.
    t.push_back(uint8_t(0x80 | ((pad >> 14) & 0x7F)));
    t.push_back(uint8_t(0x80 | ((pad >> 7) & 0x7F)));
    t.push_back(uint8_t(pad & 0x7F));
    t.insert(t.end(), pad, 0x55);
    const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
    t.insert(t.end(), std::begin(end), std::end(end));
    return t;
}

TEST(SoundToggle, ThreeDismissingSoundOffTurnsItOnAgain) {
    struct Case {
        const char* keys;
        int16_t before, after;
        bool off, on;
    };
    // Switching off stores -1 and switching on stores 1, even where the mode began at 2. Mode 0,
    // which detectSound sets without a card, stays as it is and shows neither message.
    for (Case c : {Case{"3 3", 2, 1, true, true}, Case{"3 x", 2, -1, true, false},
                   Case{"3", -1, 1, false, true}, Case{"3", 0, 0, false, false}}) {
        GameHarness h(c.keys);
        h.prepareShipView();
        h.game->state.soundMode = c.before;
        h.run([](space4::Game& g) { g.navigationLoop(); });
        EXPECT_EQ(h.game->state.soundMode, c.after) << c.keys << " from " << c.before;
        EXPECT_EQ(h.has(GameHarness::textLine(25, 355, 252, 240, "SOUND OFF")), c.off) << c.keys;
        EXPECT_EQ(h.has(GameHarness::textLine(25, 355, 252, 240, "SOUND ON")), c.on) << c.keys;
    }
}

// 65520 is 16 bytes short of eight blocks of 8192, and 65521 would still fit in eight, so the
// limit is one of bytes and not of blocks.
TEST(PlayMusic, ATuneOfTheLimitPlaysAndOneByteMoreIsRefused) {
    testing_support::HarnessOptions o;
    o.dataDir = dataWith({{"limit.mdi", tuneOfSize(65520)}, {"over.mdi", tuneOfSize(65521)}});
    GameHarness h("", o);
    h.prepareShipView();
    auto& g = *h.game;
    g.state.soundMode = 2;
    g.detectSound();
    g.state.soundFileName = "limit.mdi";
    g.playMusic();
    EXPECT_TRUE(h.has("music limit.mdi"));
    EXPECT_EQ(g.music().musicState(), 1);
    EXPECT_EQ(g.state.musicBuffer.blocks, 8);
    g.state.soundFileName = "over.mdi";
    g.playMusic();  // a warning, and the game goes on without the tune
    EXPECT_FALSE(h.has("music over.mdi"));
    // The state was 1 from limit.mdi, so the refused call does not leave it as it found it.
    EXPECT_EQ(g.music().musicState(), 0);
}

TEST(PlayMusic, AFileTakesWholeBlocksOf8192Bytes) {
    struct Case {
        size_t size;
        int blocks;
    };
    for (Case c : {Case{16384, 2}, Case{16385, 3}, Case{100, 1}}) {
        testing_support::HarnessOptions o;
        o.dataDir = dataWith({{"t.mdi", tuneOfSize(c.size)}});
        GameHarness h("", o);
        h.prepareShipView();
        h.game->state.soundMode = 2;
        h.game->detectSound();
        h.game->state.soundFileName = "t.mdi";
        h.game->playMusic();
        EXPECT_EQ(h.game->state.musicBuffer.blocks, c.blocks) << c.size;
        // The exact byte count is kept beside the rounded blocks: 16385 bytes take 3 blocks but
        // stay 16385.
        EXPECT_EQ(h.game->state.musicBuffer.length, c.size);
    }
}

TEST(PlayMusic, AMissingOrEmptyFileIsSkippedAndNoFileIsMade) {
    testing_support::HarnessOptions o;
    o.dataDir = dataWith({{"empty.mdi", {}}});
    GameHarness h("", o);
    h.prepareShipView();
    auto& g = *h.game;
    g.state.soundMode = 2;
    g.detectSound();
    for (const char* name : {"empty.mdi", "missing.mdi", "missing.voc"}) {
        g.state.soundFileName = name;
        if (std::string(name).ends_with(".voc")) g.playVoice();
        else g.playMusic();
        EXPECT_FALSE(fs::exists(o.dataDir / "missing.mdi"));
    }
    // The file name is left off so that one check covers every name tried.
    EXPECT_EQ(h.find("music "), -1);
    EXPECT_EQ(h.find("voice "), -1);
}

TEST(SoundStartUp, NoCardIsReportedAndTheGameIsSilent) {
    testing_support::HarnessOptions silent;
    silent.sound = false;
    GameHarness h("", silent);
    h.run([](space4::Game& g) { g.detectSound(); });
    EXPECT_EQ(h.game->state.soundMode, 0);
    EXPECT_TRUE(h.has("print \"Soundcard not detected!\""));
    // The same start with a card, to show that the message and mode 0 come from the missing card
    // alone.
    GameHarness with("");
    with.run([](space4::Game& g) { g.detectSound(); });
    EXPECT_EQ(with.game->state.soundMode, 2);
    EXPECT_FALSE(with.has("print \"Soundcard not detected!\""));
}

}  // namespace
