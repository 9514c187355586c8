// The headless key script, DOS names on drive C: and in the data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/KeyScript.h"
#include "platform/kits/DataDirectory.h"
#include "platform/kits/Dos.h"
#include "platform/host/HeadlessConsole.h"
#include "../harness/TempFolder.h"

namespace {

TEST(KeyScript, ReadsEveryKindOfToken) {
    platform::ScriptError e;
    auto steps = platform::parseKeyScript("a B <space> <left*3> <wait 10> <lt> <f1> <x>\n<esc>", &e);
    ASSERT_TRUE(steps);
    std::vector<std::string> keys;
    // Waits and keys become one list of strings, so a single comparison checks kind, count and
    // order together.
    for (auto& s : *steps) keys.push_back(s.key.empty() ? "wait" + std::to_string(s.waitRetraces) : s.key);
    // The explicit length 2 is needed because the first byte is NUL: built from the literal alone,
    // the string would stop there and be empty.
    const std::string left("\0K", 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "B", " ", left, left, left, "wait10", "<",
                                              std::string("\0;", 2), "x", "\x1b"}));
}

// The position is the token's offset in the script, counted from 0: in "a <bogus> b" the letter
// and the space take 0 and 1, so the token stands at 2. Two letters with no space between them are
// one bad token, not two keys.
TEST(KeyScript, NamesTheBadTokenAndWhereItStands) {
    struct Case {
        const char* script;
        const char* token;
        size_t position;
    };
    for (Case c : {Case{"a <bogus> b", "<bogus>", 2}, Case{"ab", "ab", 0}, Case{"x <left*z>", "<left*z>", 2},
                   Case{"<wait x>", "<wait x>", 0}, Case{"<space", "<space", 0}}) {
        platform::ScriptError e;
        EXPECT_FALSE(platform::parseKeyScript(c.script, &e)) << c.script;
        EXPECT_EQ(e.token, c.token) << c.script;
        EXPECT_EQ(e.position, c.position) << c.script;
    }
}

TEST(KeyScript, AReaderGivesTheStepsOneAtATimeAndSkipsByKeys) {
    platform::ScriptError e;
    auto script = platform::KeyScript::read("<a*1000> <wait 3> b <c*0> d", &e);
    ASSERT_TRUE(script);
    // 1000 of a, one wait, b and d make 1003 steps; <c*0> adds none. Keys leave the wait out,
    // hence 1002.
    EXPECT_EQ(script->steps(), 1003u);
    EXPECT_EQ(script->keys(), 1002u);
    auto reader = script->reader();
    // Skipping stops right after the thousandth key, so the wait behind it is still handed out.
    reader.skipKeys(1000);
    auto wait = reader.next();
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->waitRetraces, 3);
    auto copy = reader;  // an independent cursor
    EXPECT_EQ(reader.next()->key, "b");
    EXPECT_EQ(reader.next()->key, "d");
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(copy.next()->key, "b");
}

TEST(KeyScript, AMillionStepsAreTheMost) {
    platform::ScriptError e;
    // Waits count towards the limit too: 1 + 999999 is exactly a million, and one more key is
    // refused.
    EXPECT_TRUE(platform::KeyScript::read("<wait 1> <x*999999>", &e));
    EXPECT_FALSE(platform::KeyScript::read("<wait 1> <x*999999> y", &e));
    EXPECT_EQ(e.token, "y");
    // "<wait 1> " takes 9 characters and "<x*999999> " takes 11, so y stands at 20.
    EXPECT_EQ(e.position, 20u);
    EXPECT_FALSE(platform::KeyScript::read("<x*1000001>", &e));
    EXPECT_EQ(e.token, "<x*1000001>");
}

TEST(DataDirectory, FindsNamesWhateverTheirCaseAndOnlyInsideTheFolder) {
    auto dir = testing_support::freshFolder("data");
    std::ofstream(dir / "Space.PCX") << "x";
    // This file really exists, so the failed look-up of "../outside.pcx" below comes from the path
    // and not from a missing file.
    std::ofstream(dir.parent_path() / "outside.pcx") << "x";
    platform::DataDirectory data(dir);
    EXPECT_TRUE(data.find("space.pcx"));
    EXPECT_TRUE(data.find("SPACE.PCX"));
    EXPECT_FALSE(data.find("../outside.pcx"));
    EXPECT_FALSE(data.find("/etc/passwd"));
    EXPECT_FALSE(data.find("missing.pcx"));
}

TEST(DriveC, MapsDosPathsBelowTheFolderAndNeverAbove) {
    platform::VirtualClock clock;
    platform::Machine machine(clock);
    platform::Trace trace;
    platform::HeadlessConsole console({});
    platform::Frame frame;
    auto c = testing_support::freshFolder("c");
    platform::Dos dos(machine, console, trace, frame, c);
    // Nothing exists below the folder yet, so the path is composed without any match on disk. Once
    // VELLICOR exists, its spelling on disk replaces the one asked for.
    EXPECT_EQ(dos.hostPath("c:\\vellicor\\kestrium\\save.gam"), c / "vellicor" / "kestrium" / "save.gam");
    std::filesystem::create_directories(c / "VELLICOR");
    EXPECT_EQ(dos.hostPath("C:\\vellicor\\x"), c / "VELLICOR" / "x");
    EXPECT_TRUE(dos.hostPath("c:\\..\\etc").empty());
    EXPECT_TRUE(dos.hostPath("d:\\x").empty());
    EXPECT_EQ(dos.makeDirectory("c:\\new"), platform::kDosOk);
    EXPECT_EQ(dos.makeDirectory("c:\\new"), platform::kDosAccessDenied);
    // Only the last part of a path is ever created: a does not exist, so a\b is refused.
    EXPECT_EQ(dos.makeDirectory("c:\\a\\b"), platform::kDosPathNotFound);
}

}  // namespace
