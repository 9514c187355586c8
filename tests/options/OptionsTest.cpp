// The command line and the config file: values, ranges and bases, what wins, which runs read the
// player's file, every message a bad file gets, and the documents made from the settings' table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "../harness/TempFolder.h"
#include "platform/host/Options.h"
#include "platform/host/Settings.h"
#include "platform/host/SettingsDocs.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Parses the arguments with $XDG_CONFIG_HOME pointing into a fresh folder of the test's own.
struct Parsed {
    bool ok = false;
    Options options;
    std::string error;
};
// Calls parseOptions as main would, with a program name in front of the arguments. The default
// folder is evaluated anew on each call, so tests that need to look at the files afterwards pass a
// folder of their own.
Parsed parse(std::vector<std::string> args,
             const fs::path& configHome = testing_support::freshFolder("cfg")) {
    // Must come before parseOptions. The variable outlives this call, and the final 1 makes each
    // parse replace the value left by the one before.
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    args.insert(args.begin(), "space4");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the program name has to be inserted first: a
    // later insert could move the strings and leave the pointers dangling.
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.ok = parseOptions(int(argv.size()), argv.data(), p.options, p.error);
    return p;
}

// Binary mode keeps carriage returns and byte order marks as given. The temporary stream closes at
// the end of the statement, so the file is complete before anything reads it.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Returns the bytes unchanged, for exact comparison. A file that cannot be opened gives an empty
// string and no error.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A config file of the given text, read as --config names it.
Parsed parseFile(const std::string& text, const std::vector<std::string>& more = {}) {
    const fs::path home = testing_support::freshFolder("cfg");
    // The file lies directly in the config home and not in its space4 folder, so it is read only
    // because --config names it.
    const fs::path file = home / "settings.ini";
    write(file, text);
    std::vector<std::string> args = {"--headless", "--config", file.string()};
    args.insert(args.end(), more.begin(), more.end());
    return parse(args, home);
}

// Checks acceptance or refusal alone; the values that come out are checked in the tests below.
TEST(Options, ValuesInTheirBasesAndRanges) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Many cases sit on either side of a limit, such as seed 4294967295, the largest 32-bit value,
    // and 4294967296. All but the last start with --headless, which keeps the config file of the
    // config home out. The last leaves it out because --headless with --replay is refused above
    // even when a name is given, which would hide the empty one.
    const Case cases[] = {
        {{"--headless", "--seed", "0"}, true},
        {{"--headless", "--seed", "4294967295"}, true},
        {{"--headless", "--seed", "4294967296"}, false},
        {{"--headless", "--seed", "12abc"}, false},
        {{"--headless", "--seed", "-1"}, false},
        {{"--headless", "--seed", "0x10"}, false},
        {{"--headless", "--seed", ""}, false},
        {{"--headless", "--seed"}, false},
        {{"--headless", "--seed", "1", "--seed", "2"}, false},
        {{"--headless", "--seed=5"}, true},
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
        {{"--headless", "--key-repeat", "desktop"}, true},
        {{"--headless", "--key-repeat", "fast"}, false},
        {{"--headless", "--keys", "a", "--keys-file", "f"}, false},
        {{"--headless", "--keys", ""}, true},  // an empty script: the run ends at the first read
        {{"--headless", "--no-such-option"}, false},
        {{"--headless", "stray"}, false},
        {{"--headless", "--replay", "run.txt"}, false},
        // An empty name is no folder or file: never the current folder, nor "not given".
        {{"--headless", "--drive-c", ""}, false},
        {{"--headless", "--data="}, false},
        {{"--headless", "--config", ""}, false},
        {{"--headless", "--keys-file", ""}, false},
        {{"--headless", "--trace", ""}, false},
        {{"--headless", "--state", ""}, false},
        {{"--headless", "--screenshot", ""}, false},
        {{"--headless", "--audio-out", ""}, false},
        {{"--headless", "--record", ""}, false},
        {{"--replay", ""}, false},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(p.ok, c.ok) << joined << "-> " << p.error;
        if (!c.ok) {
            // A refusal without a message would leave the player with no reason, so some text is
            // required here, whatever its wording.
            EXPECT_FALSE(p.error.empty()) << joined;
        }
    }
}

TEST(Options, AnEmptyFolderIsToldAsSuch) {
    const Parsed p = parse({"--headless", "--drive-c", ""});
    // The table above asks only for some message. This fixes the words, so that an empty value is
    // not reported as a folder that cannot be found.
    EXPECT_EQ(p.error, "--drive-c needs a folder, not an empty value");
}

TEST(Options, TheSoundBlastersPortIsHexadecimal) {
    Parsed p =
        parse({"--headless", "--sb-port", "240", "--sb-irq", "5", "--seed", "12", "--key-repeat", "steady"});
    ASSERT_TRUE(p.ok) << p.error;
    // The text 240 carries no prefix but is read in base 16, giving 576. The interrupt and the
    // seed are decimal: "12" must give 12, not 18.
    EXPECT_EQ(p.options.sbPort, 0x240);
    EXPECT_EQ(p.options.sbIrq, 5);
    EXPECT_EQ(p.options.seed, 12u);
    EXPECT_EQ(p.options.keyRepeat, KeyRepeat::Steady);
}

TEST(Options, HeadlessRunsReadNoConfigFileUnlessTold) {
    const fs::path home = testing_support::freshFolder("cfg");
    fs::create_directories(home / "space4");
    // This is the place a windowed run reads from, and both values differ from the defaults 100
    // and 7, so reading the file by mistake would show.
    write(home / "space4" / "space4.ini", "volume = 10\nsb-irq = 5\n");
    Parsed p = parse({"--headless"}, home);
    ASSERT_TRUE(p.ok) << p.error;
    // isGiven tells a value that was set from one left at its default, which the value alone could
    // not.
    EXPECT_FALSE(p.options.isGiven("volume"));
    EXPECT_EQ(p.options.sbIrq, 7);
    EXPECT_TRUE(p.options.configFile.empty());

    // The same file, now named, must take effect. This shows that the first run skipped it and did
    // not merely fail to find or understand it.
    p = parse({"--headless", "--config", (home / "space4" / "space4.ini").string()}, home);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.volume, 10);
    EXPECT_TRUE(p.options.isGiven("volume"));
    EXPECT_EQ(p.options.sbIrq, 5);
}

TEST(Options, TheWindowMakesItsConfigFileWithTheDefaults) {
    const fs::path home = testing_support::freshFolder("cfg");
    // Without arguments the run is a windowed one. The config home starts without a space4 folder,
    // so both the folder and the file have to be made.
    Parsed p = parse({}, home);
    ASSERT_TRUE(p.ok) << p.error;
    const fs::path file = home / "space4" / "space4.ini";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(slurp(file), defaultConfigText());
    EXPECT_EQ(p.options.configFile, file);
    // These defaults are spelled out and not taken from defaultOptions, so a change to one in the
    // table fails here until it is made on purpose.
    EXPECT_EQ(p.options.volume, 100);
    EXPECT_TRUE(p.options.integerScaling);
    EXPECT_FALSE(p.options.smooth);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_FALSE(p.options.pauseOnFocusLoss);
    EXPECT_EQ(p.options.keyRepeat, KeyRepeat::Dos);
    EXPECT_EQ(p.options.sbPort, 0x220);
    EXPECT_EQ(p.options.sbIrq, 7);
}

// Every setting the file may hold is written in the default file, at the table's default.
TEST(Options, TheDefaultFileHoldsEverySettingAtItsDefault) {
    const std::string text = defaultConfigText();
    for (const Setting& row : settingTable()) {
        if (!row.inConfigFile) continue;
        // A setting without a default is written as a comment, because a live line with nothing
        // after the equals sign would be refused. One with a default is live, as in "volume =
        // 100".
        const std::string line = row.defaultText.empty()
                                     ? "; " + std::string(row.name) + " = "
                                     : std::string(row.name) + " = " + std::string(row.defaultText);
        // The newline ties the match to the start of a line, so a live setting that has been
        // commented out is not found. The end is left open, which allows more text after the
        // value.
        EXPECT_NE(text.find("\n" + line), std::string::npos) << row.name;
    }
    // The default text must also pass the parser, and reading it must change nothing.
    const Parsed p = parseFile(text);
    ASSERT_TRUE(p.ok) << p.error;
    const Options defaults = defaultOptions();
    EXPECT_EQ(p.options.volume, defaults.volume);
    EXPECT_EQ(p.options.keyRepeat, defaults.keyRepeat);
    EXPECT_EQ(p.options.sbPort, defaults.sbPort);
}

TEST(Options, HelpAndVersionMakeNoConfigFile) {
    // None of these has --headless, so each would make the config file as a windowed run does
    // unless the request is settled first.
    for (const char* ask : {"--help", "-h", "--version"}) {
        const fs::path home = testing_support::freshFolder("cfg");
        const Parsed p = parse({ask}, home);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_FALSE(fs::exists(home / "space4")) << ask;
    }
}

TEST(Options, TheCommandLineWinsOverTheFile) {
    const fs::path home = testing_support::freshFolder("cfg");
    fs::create_directories(home / "space4");
    // Every value differs from its default, so a result shows where it came from: volume is 100 by
    // default, 40 in this file and 70 on the command line.
    write(home / "space4" / "space4.ini",
          "volume = 40\nscaling = fit\nfilter = smooth\nfullscreen = true\npause-on-focus-loss = true\n"
          "sb-port = 250\nkey-repeat = desktop\n");
    Parsed p = parse({"--volume", "70", "--sb-port", "230", "--key-repeat=steady"}, home);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.volume, 70);
    EXPECT_EQ(p.options.sbPort, 0x230);
    EXPECT_EQ(p.options.keyRepeat, KeyRepeat::Steady);
    // The command line wins setting by setting: the four it does not name keep the file's values.
    // Here "scaling = fit" is what turns integer scaling off.
    EXPECT_FALSE(p.options.integerScaling);
    EXPECT_TRUE(p.options.smooth);
    EXPECT_TRUE(p.options.fullscreen);
    EXPECT_TRUE(p.options.pauseOnFocusLoss);
}

// Lines as players write them, taken as they mean them.
TEST(Options, ConfigLinesAsPlayersWriteThem) {
    // The folder's name holds both comment marks, so the data line works only if marks inside
    // quotes are taken as text.
    const fs::path data = testing_support::freshFolder("data ; with # marks");
    // One text gathers the habits to be tolerated: a UTF-8 byte order mark, CRLF line ends,
    // comments after values, indentation, no spaces around the equals sign, a blank line, and
    // "yes" for true.
    const Parsed p = parseFile(
        "\xEF\xBB\xBF; written by Notepad\r\n"
        "volume = 70   ; quieter\r\n"
        "filter = smooth # filtered\r\n"
        "   fullscreen=yes\r\n"
        "\r\n"
        "data = \"" +
        data.string() + "\"  ; quoted, for the marks\r\n");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.volume, 70);
    EXPECT_TRUE(p.options.smooth);
    EXPECT_TRUE(p.options.fullscreen);
    // The marks in the name have survived, while the quotes and the comment after them are gone.
    EXPECT_EQ(p.options.configuredDataDir, data);
}

TEST(Options, ABadConfigFileIsToldWithItsLine) {
    // The file's text, and the message after "FILE, line ".
    const struct {
        std::string text;
        // Long input is quoted only in part, followed by its full length. The 51 characters are
        // fifty nines and a control byte, which falls in the part left out.
        std::string says;
    } cases[] = {
        {"volume = 300\n", "1: volume needs a whole number from 0 to 100, not '300'"},
        {"sb-irq = 4\n", "1: sb-irq needs the interrupt 2, 3, 5 or 7, not '4'"},
        {"no-such-setting = 1\n", "1: unknown setting 'no-such-setting'"},
        {"keys = abc\n", "1: keys is an option of the command line only"},
        {"[space4]\nvolume = 50\n", "1: unknown section [space4]; the file has no sections"},
        {"volume = 70\n\nvolume = 80\n", "3: volume is set a second time (first on line 1)"},
        {"pause-on-focus-loss = maybe\n", "1: pause-on-focus-loss needs true or false, not 'maybe'"},
        {"; mine\ndata = /nonexistent\n", "2: data: /nonexistent is not a folder"},
        {"volume =\n", "1: volume needs a whole number from 0 to 100, not an empty value"},
        {"drive-c = ; none\n", "1: drive-c needs a folder, not an empty value"},
        {"=\n", "1: '=' is not a setting (name = value)"},
        {"[\n", "1: '[' is not a section, nor a setting (name = value)"},
        {"= 5\n", "1: '= 5' is not a setting (name = value)"},
        {"volume = \"70\n", "1: the value of volume has a '\"' without its match"},
        {std::string(100000, 'x') + "\n",
         "1: 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (100000 characters)' is not a setting (name = "
         "value)"},
        {"volume = " + std::string(50, '9') + "\x01\n",
         "1: volume needs a whole number from 0 to 100, not '9999999999999999999999999999999999999999... (51 "
         "characters)'"},
    };
    for (const auto& c : cases) {
        // A new home for each case keeps the file of one from being read in the next.
        const fs::path home = testing_support::freshFolder("cfg");
        fs::create_directories(home / "space4");
        const fs::path file = home / "space4" / "space4.ini";
        write(file, c.text);
        const Parsed p = parse({}, home);  // the window's own file
        EXPECT_FALSE(p.ok) << c.says;
        // The whole message is compared, path included. The failure note shows only the first 60
        // characters of the text, since one case is 100000 long.
        EXPECT_EQ(p.error, file.string() + ", line " + c.says) << c.text.substr(0, 60);
    }
}

// These files must be refused for what they are, before their contents are read: /dev/zero, for
// one, never ends.
TEST(Options, OnlyABoundedRegularFileIsReadAsTheConfigFile) {
    const fs::path home = testing_support::freshFolder("cfg");
    const fs::path pipe = home / "pipe.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // no writer: opened blocking, it would wait forever
    const fs::path huge = home / "huge.ini";
    // Starting with a comment mark leaves the length as the only thing wrong. The resize then
    // extends the file to 16,777,217 bytes without writing them.
    write(huge, "; ");
    fs::resize_file(huge, (size_t(16) << 20) + 1);  // sparse: a comment of zeros, one past the bound
    // Never created, so the reason expected below is the system's own text for a missing file.
    const fs::path nothing = home / "nothing.ini";
    const struct {
        fs::path file;
        std::string why;
    } cases[] = {
        {"/dev/zero", "not a regular file"},    {pipe, "not a regular file"},
        {home, "not a regular file"},           {huge, "longer than 16 MiB"},
        {nothing, "No such file or directory"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse({"--headless", "--config", c.file.string()}, home);
        EXPECT_FALSE(p.ok) << c.file;
        EXPECT_EQ(p.error, "cannot read the config file " + c.file.string() + ": " + c.why);
    }
}

// The README's command line and settings and the manual's options are the table's: after a
// change to the table, `cmake --build build --target settings_docs` writes them anew.
TEST(SettingsDocs, TheReadmeAndTheManualSayWhatTheTableSays) {
    // The macro must be defined as a string when this is compiled. The documents are read from the
    // source tree, so an edit there is checked without installing anything.
    const fs::path source = SPACE4_SOURCE_DIR;
    const std::string readme = slurp(source / "README.md");
    const auto readmeMade = withReadmeSettings(readme);
    // The result is empty when the marks are gone. ASSERT ends the test at that point, since the
    // next line dereferences it.
    ASSERT_TRUE(readmeMade) << "README.md has lost its <!-- settings: ... --> marks";
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both documents.
    EXPECT_TRUE(*readmeMade == readme)
        << "README.md differs from the settings' table: run the settings_docs target";
    const std::string manual = slurp(source / "docs" / "space4.6");
    const auto manualMade = withManualOptions(manual);
    ASSERT_TRUE(manualMade) << "docs/space4.6 has no OPTIONS section";
    EXPECT_TRUE(*manualMade == manual)
        << "docs/space4.6 differs from the settings' table: run the settings_docs target";
    // Looks for each name in the manual directly, so a setting that withManualOptions itself left
    // out would still be noticed.
    for (const Setting& row : settingTable()) {
        std::string option = "\\-\\-";  // as roff writes a hyphen
        // Hyphens within the name are escaped as well: sb-port is searched for as \-\-sb\-port.
        for (char c : row.name) option += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(option), std::string::npos) << row.name;
    }
}

}  // namespace
}  // namespace platform
