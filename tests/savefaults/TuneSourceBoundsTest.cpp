// The tune compiler of the build on sources that ask for more than any tune can hold: refused at
// once, with the file and line that asks for it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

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

TEST(TuneSource, ABoundlessAskIsRefusedWithItsLine) {
#ifndef SPACE4_TUNEGEN
    GTEST_SKIP() << "this build takes its data from another and builds no tune compiler";
#else
    const struct {
        const char* music;
        const char* said;
    } cases[] = {
        {"[c]2000000000", "number too large for a repeat count"},
        {"[c]999999999", "the tune grows past 65520 bytes"},
        {"[]999999999", "repeats ask for more than 1000000 passes"},
        {"[[[[r]999]999]999]999", "repeats ask for more than 1000000 passes"},
        {"r%999999999 r%999999999", "the music runs past 268435455 ticks"},
        {"c%99999999999", "number too large for ticks"},
        {"k....", "bad number"},
    };
    const fs::path dir = testing_support::freshFolder("tunes");
    const fs::path source = dir / "t.tune", err = dir / "err.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        std::ofstream(source) << "division 96\ntempo 120\n\npart 0 o4 " << c.music << "\n";
        const std::string command = kMemoryLimit + std::string(SPACE4_TUNEGEN) + " " + source.string() +
                                    " " + (dir / "t.mdi").string() + " 2> " + err.string();
        const int raw = std::system(("sh -c '" + command + "'").c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
        std::ifstream in(err);
        std::stringstream said;
        said << in.rdbuf();
        EXPECT_EQ(said.str(), source.string() + ":4: " + c.said + "\n");
    }
#endif
}

}  // namespace
