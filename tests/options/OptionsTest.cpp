// The command line and the config file: values, ranges and bases, what wins, and which runs
// read the player's file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <vector>

#include "../harness/TempFolder.h"
#include "platform/host/Options.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Parses the arguments with $XDG_CONFIG_HOME pointing into a fresh folder of the test's own.
struct Parsed {
    bool ok = false;
    Options options;
    std::string error;
};
// The default folder is made anew for each call that names none; a test passes its own to prepare
// the config file or look at it afterwards. The variable stays set for the process until the next
// call replaces it.
Parsed parse(std::vector<std::string> args, const fs::path& configHome = testing_support::freshFolder("cfg")) {
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The program name takes argv[0], so tests list only the real arguments. It must go in before
    // the pointers are taken, because inserting moves the strings.
    args.insert(args.begin(), "space4");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.ok = parseOptions(int(argv.size()), argv.data(), p.options, p.error);
    return p;
}

// The temporary stream closes at the end of the statement, so the text is on disk before parse()
// reads it. An existing file is replaced, but the folder must already exist.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(Options, ValuesInTheirBasesAndRanges) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // The seed's upper bound is 2^32 - 1, and one more must be refused rather than wrap to 0.
    // Partly numeric text such as 12abc or 22g is refused as a whole. Ports are written in
    // hexadecimal without a 0x prefix, and the seed takes no prefix either.
    const Case cases[] = {
        {{"--headless", "--seed", "0"}, true},
        {{"--headless", "--seed", "4294967295"}, true},
        {{"--headless", "--seed", "4294967296"}, false},
        {{"--headless", "--seed", "12abc"}, false},
        {{"--headless", "--seed", "-1"}, false},
        {{"--headless", "--seed", "0x10"}, false},
        {{"--headless", "--seed", ""}, false},
        {{"--headless", "--seed"}, false},
        {{"--headless", "--sb-port", "210"}, true},
        {{"--headless", "--sb-port", "260"}, true},
        {{"--headless", "--sb-port", "200"}, false},
        {{"--headless", "--sb-port", "270"}, false},
        {{"--headless", "--sb-port", "225"}, false},  // not a jumper setting
        {{"--headless", "--sb-port", "0x220"}, false},
        {{"--headless", "--sb-port", "22g"}, false},
        {{"--headless", "--sb-irq", "2"}, true},
        {{"--headless", "--sb-irq", "5"}, true},
        {{"--headless", "--sb-irq", "4"}, false},
        {{"--headless", "--sb-irq", "10"}, false},
        {{"--headless", "--sb-irq", "7x"}, false},
        {{"--headless", "--volume", "0"}, true},
        {{"--headless", "--volume", "100"}, true},
        {{"--headless", "--volume", "101"}, false},
        {{"--headless", "--volume", "-5"}, false},
        {{"--headless", "--scaling", "fit"}, true},
        {{"--headless", "--scaling", "huge"}, false},
        {{"--headless", "--filter", "smooth"}, true},
        {{"--headless", "--filter", "blurry"}, false},
        {{"--headless", "--keys", "a", "--keys-file", "f"}, false},
        {{"--headless", "--no-such-option"}, false},
        {{"--headless", "stray"}, false},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(p.ok, c.ok) << joined << "-> " << p.error;
        // Refusing is not enough: the player must also be given a reason.
        if (!c.ok) {
            EXPECT_FALSE(p.error.empty()) << joined;
        }
    }
}

TEST(Options, TheSoundBlastersPortIsHexadecimal) {
    // 240 tells the bases apart, as read in decimal it would not equal 0x240. The seed does the
    // reverse: 12 must stay 12 and not become 18.
    Parsed p = parse({"--headless", "--sb-port", "240", "--sb-irq", "5", "--seed", "12"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.sbPort, 0x240);
    EXPECT_EQ(p.options.sbIrq, 5);
    EXPECT_EQ(p.options.seed, 12u);
}

TEST(Options, HeadlessRunsReadNoConfigFileUnlessTold) {
    const fs::path home = testing_support::freshFolder("cfg");
    fs::create_directories(home / "space4");
    // Both values differ from those expected of the first run, so reading this file by mistake
    // would show.
    write(home / "space4" / "space4.ini", "volume = 10\nsb-irq = 5\n");
    Parsed p = parse({"--headless"}, home);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.options.volume);
    EXPECT_EQ(p.options.sbIrq, 7);
    EXPECT_TRUE(p.options.configFile.empty());

    // The same file counts once it is named, even in a headless run.
    p = parse({"--headless", "--config", (home / "space4" / "space4.ini").string()}, home);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.volume, 10);
    EXPECT_EQ(p.options.sbIrq, 5);
}

TEST(Options, TheWindowMakesItsConfigFileWithTheDefaults) {
    const fs::path home = testing_support::freshFolder("cfg");
    // No arguments means a run with a window. The folder starts out fresh, so the file found below
    // was made by this call, together with its space4 folder.
    Parsed p = parse({}, home);
    ASSERT_TRUE(p.ok) << p.error;
    const fs::path file = home / "space4" / "space4.ini";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(p.options.configFile, file);
    EXPECT_EQ(p.options.volume, 100);
    EXPECT_TRUE(p.options.integerScaling);
    EXPECT_FALSE(p.options.smooth);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_FALSE(p.options.pauseOnFocusLoss);
    EXPECT_EQ(p.options.sbPort, 0x220);
    EXPECT_EQ(p.options.sbIrq, 7);
}

TEST(Options, HelpAndVersionMakeNoConfigFile) {
    for (const char* ask : {"--help", "--version"}) {
        // Each option gets a folder of its own, so nothing left by the first can affect the check
        // on the second.
        const fs::path home = testing_support::freshFolder("cfg");
        const Parsed p = parse({ask}, home);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_FALSE(fs::exists(home / "space4")) << ask;
    }
}

TEST(Options, TheCommandLineWinsOverTheFile) {
    const fs::path home = testing_support::freshFolder("cfg");
    fs::create_directories(home / "space4");
    // Volume and port are also given on the command line and must lose here. The other four
    // settings appear only in the file and are the opposite of the defaults, so they come out
    // right only if the file was read.
    write(home / "space4" / "space4.ini",
          "volume = 40\nscaling = fit\nfilter = smooth\nfullscreen = true\npause-on-focus-loss = true\n"
          "sb-port = 250\n");
    Parsed p = parse({"--volume", "70", "--sb-port", "230"}, home);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.volume, 70);
    EXPECT_EQ(p.options.sbPort, 0x230);
    EXPECT_FALSE(p.options.integerScaling);
    EXPECT_TRUE(p.options.smooth);
    EXPECT_TRUE(p.options.fullscreen);
    EXPECT_TRUE(p.options.pauseOnFocusLoss);
}

// Settings share the command line's range checks, which is why a bad volume is reported as
// --volume. The cases reuse one file, since write() replaces its text each time.
TEST(Options, ABadConfigFileIsAUsageError) {
    const fs::path home = testing_support::freshFolder("cfg");
    fs::create_directories(home / "space4");
    const fs::path file = home / "space4" / "space4.ini";
    // The file's text, and words the message must hold besides the file's name.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"volume = 300\n", "--volume"},
        {"sb-irq = 4\n", "--sb-irq"},
        {"no-such-setting = 1\n", "unknown setting 'no-such-setting'"},
        {"keys = abc\n", "keys: This option is not allowed in a configuration file"},
        {"[space4]\nvolume = 50\n", "unknown section [space4]"},
    };
    for (const auto& c : cases) {
        write(file, c.text);
        // Without --headless the file in the config folder is read, so its content alone decides
        // the result.
        const Parsed p = parse({}, home);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        // The path must be in the message too, so that the player knows which file to mend.
        EXPECT_NE(p.error.find(file.string()), std::string::npos) << p.error;
    }
    const fs::path nothing = home / "nothing.ini";
    // A window run creates its own missing file, but a file named with --config must exist. The
    // whole message is compared, including the system's text for the failure.
    const Parsed missing = parse({"--headless", "--config", nothing.string()}, home);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "cannot read the config file " + nothing.string() + ": No such file or directory");
}

}  // namespace
}  // namespace platform
