// The tune compiler of the build on sources that ask for more than any tune can hold: refused at
// once, with the file and line that asks for it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "../harness/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A source that slipped through would take gigabytes: an address-space limit makes that a
// failure. AddressSanitizer reserves terabytes of shadow memory up front, so its build goes
// without the limit (the refusals are then checked alone).
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit = "";
#else
constexpr const char* kMemoryLimit = "ulimit -v 1000000 && ";
#endif

#ifdef SPACE4_TUNEGEN
// The compiler on source, into dir; its exit status and what it said.
std::pair<int, std::string> compile(const fs::path& source, const fs::path& dir) {
    const fs::path err = dir / "err.txt";
    const std::string command = kMemoryLimit + std::string(SPACE4_TUNEGEN) + " " + source.string() + " " +
                                (dir / "t.mdi").string() + " 2> " + err.string();
    const int raw = std::system(("sh -c '" + command + "'").c_str());
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, said.str()};
}
#endif

TEST(TuneSource, ABoundlessAskIsRefusedWithItsLine) {
#ifndef SPACE4_TUNEGEN
    GTEST_SKIP() << "this build takes its data from another and builds no tune compiler";
#else
    const struct {
        std::string music;
        const char* said;
    } cases[] = {
        {"[c]2000000000", "number too large for a repeat count"},
        {"[c]999999999", "the tune grows past 65520 bytes"},
        {"[]999999999", "repeats ask for more than 1000000 passes"},
        {"[[[[r]999]999]999]999", "repeats ask for more than 1000000 passes"},
        {"r%999999999 r%999999999", "the music runs past 268435455 ticks"},
        {"c%99999999999", "number too large for ticks"},
        {"k....", "bad number"},
        {std::string(100'000, '['), "repeats nested deeper than 64"},  // each level a level of recursion
    };
    const fs::path dir = testing_support::freshFolder("tunes");
    const fs::path source = dir / "t.tune";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music.substr(0, 40));
        std::ofstream(source) << "division 96\ntempo 120\n\npart 0 o4 " << c.music << "\n";
        EXPECT_EQ(compile(source, dir), std::make_pair(1, source.string() + ":4: " + c.said + "\n"));
    }
#endif
}

// A source that never ends, given or included, and one that cannot be read: refused with the
// file and line where it happened, and no tune written.
TEST(TuneSource, ASourceWithoutEndIsRefusedWithItsLine) {
#ifndef SPACE4_TUNEGEN
    GTEST_SKIP() << "this build takes its data from another and builds no tune compiler";
#else
    const fs::path dir = testing_support::freshFolder("endless");
    std::ofstream(dir / "includes.tune") << "division 96\ninclude /dev/zero\n";
    fs::create_directories(dir / "folder");
    const std::pair<fs::path, std::string> cases[] = {
        {"/dev/zero", "/dev/zero:1: the source runs past 1048576 bytes\n"},
        {dir / "includes.tune", "/dev/zero:1: the source runs past 1048576 bytes\n"},
        {dir / "folder", (dir / "folder").string() + ":1: the file cannot be read\n"},
    };
    for (const auto& [source, said] : cases) {
        SCOPED_TRACE(source);
        EXPECT_EQ(compile(source, dir), std::make_pair(1, said));
        EXPECT_FALSE(fs::exists(dir / "t.mdi"));
    }
#endif
}

}  // namespace
