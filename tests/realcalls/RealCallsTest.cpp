// The saved game through the C library's real calls, seen and failed by a preloaded library
// rather than by the game's own fault hooks: a call that went missing, or whose failure went
// unchecked, shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "../harness/Program.h"

namespace {

namespace fs = std::filesystem;

// A saved game of its own, to be loaded or saved over.
fs::path driveWithSavedGame() {
    const fs::path driveC = testing_support::freshFolder("realcalls");
    fs::create_directories(driveC / "vellicor" / "kestrium");
    const int16_t records[13] = {1, 300, 200, 500, 600, 50, 20, 5, 1, 0, 0, 0, 150};
    std::string bytes(13 * 128, '\x5A');
    for (size_t n = 0; n < 13; ++n)
        bytes[n * 128] = char(records[n] & 0xFF), bytes[n * 128 + 1] = char(records[n] >> 8);
    std::ofstream(driveC / "vellicor" / "kestrium" / "save.gam", std::ios::binary) << bytes;
    return driveC;
}

struct CallsRun {
    testing_support::ProgramRun program;
    std::vector<std::string> calls;  // as the preloaded library logged them
};

// The game on driveC with the keys, its calls logged and failCall (if any) failing with error.
CallsRun play(const fs::path& driveC, const std::string& keys, const std::string& failCall = "",
              int error = EIO) {
    const fs::path log = driveC.parent_path() / (driveC.filename().string() + "-calls.txt");
    testing_support::LaunchOptions o;
    o.setEnv = {std::string("LD_PRELOAD=") + SPACE4_FAILING_CALLS, "SPACE4_CALLS_LOG=" + log.string(),
                "SPACE4_CALLS_ERRNO=" + std::to_string(error)};
    if (!failCall.empty()) o.setEnv.push_back("SPACE4_CALLS_FAIL=" + failCall);
    // A sanitizer build's runtime would insist on coming first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    o.setEnv.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                       "verify_asan_link_order=0");
    CallsRun r{testing_support::launchProgram(
                   {"--seed", "2", "--nosound", "--drive-c", driveC.string(), "--keys", keys}, o),
               {}};
    // Temporary names are random: one name stands for them all.
    const std::regex temporary(R"(\.save\.gam-[0-9a-f]{8}\.tmp)");
    for (const std::string& l : testing_support::readLines(log)) {
        std::string call = std::regex_replace(l, temporary, "TEMP");
        // A read may return less than it was asked for and be made again for the rest: one
        // read of a file however many pieces the system gives it in.
        if (call.rfind("read ", 0) == 0 && !r.calls.empty() && r.calls.back() == call) continue;
        r.calls.push_back(std::move(call));
    }
    return r;
}

const std::string kMessage = "text 25 355 252 240 ";
const std::string kSave = "a b c d 2 y", kLoad = "a b c d 1 y";

TEST(RealCalls, ASaveWritesATemporaryFileSyncsItRenamesItAndSyncsTheFolder) {
    const fs::path driveC = driveWithSavedGame();
    const CallsRun r = play(driveC, kSave + " z");
    ASSERT_EQ(r.program.status, 0) << r.program.err;
    EXPECT_TRUE(r.program.has(kMessage + "\"GAME SAVED.         \""));
    // The changed span read, the old file's data copied (no reflink here), the span written.
    const std::vector<std::string> expected = {"read save.gam",        "clone save.gam TEMP", "read save.gam",
                                               "write TEMP",           "write TEMP",          "fsync TEMP",
                                               "rename TEMP save.gam", "fsync kestrium"};
    EXPECT_EQ(r.calls, expected);
}

// Each real call of a load or a save failing as a disk fails: the player is told in the words
// of the failure, and the saved game is left whole.
TEST(RealCalls, EachFailingCallIsToldInItsOwnWordsAndTheSavedGameKept) {
    struct Case {
        const char* keys;
        const char* call;
        int error;
        const char* told;
    };
    const Case cases[] = {
        {"load", "read", EIO, "LOAD FAILED: READ ERROR ON DRIVE C:."},
        {"save", "read", EIO, "SAVE FAILED: READ ERROR ON DRIVE C:."},  // the old file, copied
        {"save", "write", ENOSPC, "SAVE FAILED: DISK FULL."},
        {"save", "write", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
        {"save", "fsync", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
        {"save", "fsync", EDQUOT, "SAVE FAILED: DISK FULL."},
        {"save", "rename", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + ": " + c.call + " fails with " + std::strerror(c.error));
        const fs::path driveC = driveWithSavedGame();
        const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
        const std::string before = testing_support::slurp(file);
        const CallsRun r =
            play(driveC, (std::string(c.keys) == "load" ? kLoad : kSave) + " z", c.call, c.error);
        ASSERT_EQ(r.program.status, 0) << r.program.err;
        const long told = r.program.indexOf(kMessage + "\"" + c.told + "\"");
        ASSERT_GE(told, 0);
        EXPECT_GE(r.program.indexOf("key z", told), told) << "the message waits for a key";
        EXPECT_GE(r.program.indexOf("picture SPACE.PCX 160 20", told), told) << "and the game goes on";
        EXPECT_FALSE(r.program.has(kMessage + "\"GAME SAVED.         \""));
        EXPECT_FALSE(r.program.has(kMessage + "\"GAME LOADED!\""));
        EXPECT_EQ(testing_support::slurp(file), before);
        EXPECT_EQ(r.program.field("shipX"), "370") << "nothing was loaded";
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(e.path().filename(), "save.gam") << "a temporary file was left";
    }
}

}  // namespace
