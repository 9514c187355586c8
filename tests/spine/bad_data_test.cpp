// Data files that are missing or damaged: a clear message for the font the game cannot run
// without, a warning and nothing drawn for a picture.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/Program.h"

namespace {

namespace fs = std::filesystem;

// The game's data with one file replaced (or removed, for an empty content and remove set).
fs::path dataWith(const std::string& name, const std::string& content, bool remove = false) {
    fs::path dir = testing_support::linkedDataFolder("baddata", {name});
    if (!remove) std::ofstream(dir / name, std::ios::binary) << content;
    return dir;
}

struct Outcome {
    int status;
    std::string err, trace;
};

Outcome launch(const fs::path& data, const std::string& keys) {
    const auto run =
        testing_support::launchProgram({"--nosound", "--seed", "1", "--data", data.string(), "--keys", keys});
    std::string trace;
    for (const auto& l : run.trace) trace += l + "\n";
    return {run.status, run.err, trace};
}

TEST(BadData, AMissingOrShortFontStopsBeforeTheGraphicsMode) {
    struct Case {
        const char* what;
        std::string content;
        bool remove;
    };
    for (const Case& c : {Case{"missing", "", true}, Case{"short", std::string(4097, '\x07'), false}}) {
        const fs::path data = dataWith("space.fnt", c.content, c.remove);
        Outcome o = launch(data, "a");
        EXPECT_NE(o.status, 0) << c.what;
        EXPECT_NE(o.err.find("space.fnt"), std::string::npos) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(data.string()), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(o.trace.find("mode graphics"), std::string::npos) << c.what;
        EXPECT_NE(o.trace.find("end error"), std::string::npos) << c.what;
    }
}

TEST(BadData, AFontLongerThan4098BytesIsReadOnlyThatFar) {
    std::ifstream in(fs::path(SPACE4_DATA_DIR_FOR_TESTS) / "space.fnt", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(font.size(), 4098u);
    std::string hex;
    for (char c : font)
        hex += "0123456789ABCDEF"[uint8_t(c) >> 4], hex += "0123456789ABCDEF"[uint8_t(c) & 15];
    // The instructions screen, all text, with the shipped font and with it followed by 5000 bytes
    // of solid rows: the same bytes in fontData, the same pixels on the screen.
    std::string shots[2];
    for (bool longer : {false, true}) {
        const fs::path data = longer ? dataWith("space.fnt", font + std::string(5000, '\xFF'))
                                     : fs::path(SPACE4_DATA_DIR_FOR_TESTS);
        const fs::path shot = testing_support::freshFolder("baddata") / "shot.png";
        const auto run = testing_support::launchProgram({"--nosound", "--seed", "1", "--data", data.string(),
                                                         "--keys", "a", "--screenshot", shot.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.field("fontData"), hex) << (longer ? "the longer font" : "the shipped font");
        shots[longer] = testing_support::slurp(shot);
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]) << "the instructions look otherwise with the longer font";
}

TEST(BadData, ADamagedPictureIsWarnedOfOnceAndTheGameGoesOn) {
    // galaxy.pcx is shown at the start and again each time the map comes back.
    for (const std::string& content : {std::string("not a picture"), std::string("\x0A\x05\x01\x08", 4)}) {
        Outcome o =
            launch(dataWith("galaxy.pcx", content), "a b c d <space> <space> <space> <space> <esc> y");
        EXPECT_EQ(o.status, 0) << o.err;
        size_t warnings = 0;
        for (size_t at = o.err.find("galaxy.pcx"); at != std::string::npos;
             at = o.err.find("galaxy.pcx", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << o.err;
        EXPECT_NE(o.trace.find("end quit"), std::string::npos);
    }
}

}  // namespace
