// The saved game on drive C:: its records byte for byte, short and long files, the directories
// made on demand, and every failure leaving the running game and the old file as they were.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "../harness/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

using Bytes = std::vector<uint8_t>;

std::string message(const std::string& s) { return GameHarness::textLine(25, 355, 252, 240, s); }
const std::string kHint = message("PRESS SPACEBAR FOR NAVIGATION SCREEN. ");

Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
int16_t recordOf(const Bytes& b, int n) {
    const size_t at = size_t(n - 1) * 128;
    return int16_t(uint16_t(b.at(at) | (b.at(at + 1) << 8)));
}
// A file of whole records, the values in their first two bytes and filler elsewhere.
Bytes fileOf(const std::vector<int16_t>& values, uint8_t filler = 0) {
    Bytes b(values.size() * 128, filler);
    for (size_t i = 0; i < values.size(); ++i) {
        b[i * 128] = uint8_t(uint16_t(values[i]) & 0xFF);
        b[i * 128 + 1] = uint8_t(uint16_t(values[i]) >> 8);
    }
    return b;
}

class SavedGame : public ::testing::Test {
protected:
    void start(const std::string& keys, fs::path driveC = {}) {
        HarnessOptions o;
        o.driveC = driveC;
        h = std::make_unique<GameHarness>(keys, o);
        h->prepareShipView();
    }
    space4::GameState& s() { return h->game->state; }
    fs::path file() const { return h->driveC / "vellicor" / "kestrium" / "save.gam"; }
    void makeDirectories() { fs::create_directories(h->driveC / "vellicor" / "kestrium"); }
    std::string load() {
        return h->run([](space4::Game& g) { g.loadGamePrompt(); });
    }
    std::string save() {
        return h->run([](space4::Game& g) { g.saveGamePrompt(); });
    }
    long count(const std::string& line) const { return std::count(h->lines.begin(), h->lines.end(), line); }
    void setRecordFields() {
        s().shipX = 123, s().shipY = -7, s().fuel = -32768, s().food = 32767, s().torpedoPower = 45;
        s().laserPower = 12, s().speed = 5, s().hasBlueOrb = 1, s().hasRing = 0, s().hasParchment = 1;
        s().soundMode = -1, s().hull = 151;
    }
    std::unique_ptr<GameHarness> h;
};

const std::vector<int16_t> kStored = {1, 123, -7, -32768, 32767, 45, 12, 5, 1, 0, 1, -1, 151};

TEST_F(SavedGame, ASaveWritesThirteenRecordsAndNothingElse) {
    start("y <space>");
    makeDirectories();
    setRecordFields();
    ASSERT_EQ(save(), "returned");
    const Bytes b = readBytes(file());
    ASSERT_EQ(b.size(), 1538u);
    Bytes expected = fileOf(kStored);
    expected.resize(1538);
    EXPECT_EQ(b, expected);  // the unwritten bytes of each record are zeros
    EXPECT_EQ(s().saveMarker, 1);
    const auto texts = h->texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], message("SAVE GAME (Y/N)"));
    EXPECT_EQ(texts[1], message("GAME SAVED.         "));
    EXPECT_EQ(texts[2], kHint);
}

TEST_F(SavedGame, ASaveOverALongerFileKeepsItsLengthAndOtherBytes) {
    start("y <space> y <space>");
    Bytes old(3000);
    for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(i * 7 + 3);
    writeBytes(file(), old);
    setRecordFields();
    ASSERT_EQ(save(), "returned");
    ASSERT_EQ(save(), "returned");  // twice: the same thirteen places
    const Bytes b = readBytes(file());
    ASSERT_EQ(b.size(), old.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t record = i / 128, within = i % 128;
        if (record < 13 && within < 2) continue;
        ASSERT_EQ(b[i], old[i]) << "byte " << i;
    }
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(recordOf(b, n), kStored[size_t(n - 1)]) << "record " << n;
}

TEST_F(SavedGame, ALoadPutsTheStoredValuesBackAsTheyAre) {
    start("y <space>");
    writeBytes(file(), fileOf(kStored, 0xEE));
    s().shields = 123, s().energy = 45, s().shieldUpgrade = 1, s().mapView = 1;
    ASSERT_EQ(load(), "returned");
    space4::GameState& g = s();
    const int16_t got[] = {g.saveMarker,   g.shipX,      g.shipY, g.fuel,       g.food,
                           g.torpedoPower, g.laserPower, g.speed, g.hasBlueOrb, g.hasRing,
                           g.hasParchment, g.soundMode,  g.hull};
    EXPECT_EQ(std::vector<int16_t>(std::begin(got), std::end(got)), kStored);
    EXPECT_EQ(g.shields, 123);  // not stored, not touched
    EXPECT_EQ(g.energy, 45);
    EXPECT_EQ(g.shieldUpgrade, 1);
    const auto texts = h->texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], message("GAME LOADED!"));
    EXPECT_EQ(texts[2], kHint);
}

TEST_F(SavedGame, AShortFileReadsZerosBeyondItsEnd) {
    struct Case {
        size_t length;
        int16_t hasRing, hull;
    };
    // Nine whole records; then the thirteenth's low byte alone (0x97 of 151).
    for (const Case& c : {Case{9 * 128, 0, 0}, Case{1537, 0, 0x97}}) {
        SCOPED_TRACE(c.length);
        start("y <space>");
        Bytes b = fileOf(kStored);
        b[9 * 128] = 1;  // a ring in record 10
        b.resize(c.length);
        writeBytes(file(), b);
        s().hasRing = 5, s().hasParchment = 5, s().soundMode = 5, s().hull = 5;
        ASSERT_EQ(load(), "returned");
        EXPECT_EQ(s().hasBlueOrb, 1);
        EXPECT_EQ(s().hasRing, c.length > 9 * 128 ? 1 : 0);
        if (c.length == 9 * 128) {
            EXPECT_EQ(s().hasParchment, 0);
            EXPECT_EQ(s().soundMode, 0);
        }
        EXPECT_EQ(s().hull, c.hull);
    }
}

TEST_F(SavedGame, AMarkerOfZeroLoadsNothing) {
    for (bool emptyFile : {true, false}) {
        SCOPED_TRACE(emptyFile);
        start("y <space>");
        Bytes b = fileOf(kStored);
        b[0] = 0, b[1] = 0;
        if (emptyFile) b.clear();
        writeBytes(file(), b);
        s().saveMarker = 9;
        ASSERT_EQ(load(), "returned");
        EXPECT_EQ(s().saveMarker, 0);
        EXPECT_EQ(s().shipX, 370);
        EXPECT_EQ(s().fuel, 1000);
        EXPECT_EQ(h->texts(), (std::vector<std::string>{message("LOAD GAME (Y/N)"), kHint}));
    }
}

TEST_F(SavedGame, ALoadAfterASaveGivesTheSameGame) {
    start("y <space> y <space>");
    makeDirectories();
    setRecordFields();
    ASSERT_EQ(save(), "returned");
    const space4::GameState saved = s();
    s().shipX = 1, s().fuel = 2, s().hull = 3, s().soundMode = 2;
    ASSERT_EQ(load(), "returned");
    EXPECT_EQ(s().shipX, saved.shipX);
    EXPECT_EQ(s().fuel, saved.fuel);
    EXPECT_EQ(s().hull, saved.hull);
    EXPECT_EQ(s().soundMode, saved.soundMode);
}

// --- the directories made on demand ---

TEST_F(SavedGame, AFirstLoadOnAFreshDriveMakesTheDirectoriesAndAnEmptyFile) {
    start("y");
    fs::remove_all(h->driveC);  // not even drive C: yet
    ASSERT_EQ(load(), "returned");
    ASSERT_TRUE(fs::is_regular_file(file()));
    EXPECT_EQ(fs::file_size(file()), 0u);
    EXPECT_EQ(count(message("LOAD GAME (Y/N)")), 1);  // run again at once, not asked again
    EXPECT_EQ(h->texts().back(), kHint);
    EXPECT_EQ(s().saveMarker, 0);
}

TEST_F(SavedGame, AFirstSaveOnAFreshDriveMakesTheDirectoriesAndSaves) {
    start("y <space>");
    setRecordFields();
    ASSERT_EQ(save(), "returned");
    EXPECT_EQ(readBytes(file()).size(), 1538u);
    EXPECT_EQ(count(message("SAVE GAME (Y/N)")), 1);
    EXPECT_TRUE(h->has(message("GAME SAVED.         ")));
}

TEST_F(SavedGame, AnExistingTopDirectoryAsksTheQuestionAgain) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving);
        start("y y <space>");
        fs::create_directories(h->driveC / "VELLICOR");  // any case is the same name
        ASSERT_EQ(saving ? save() : load(), "returned");
        EXPECT_EQ(count(message(saving ? "SAVE GAME (Y/N)" : "LOAD GAME (Y/N)")), 2);
        EXPECT_TRUE(fs::is_directory(h->driveC / "VELLICOR" / "kestrium"));
        EXPECT_TRUE(fs::is_regular_file(h->driveC / "VELLICOR" / "kestrium" / "save.gam"));
    }
}

// --- failures: told, and the game goes on with nothing lost ---

struct FailureCase {
    const char* name;
    std::function<void(const fs::path& driveC)> arrange;
    const char* loadText;
    const char* saveText;
};

const FailureCase kFailureCases[] = {
    {"a file where c:\\vellicor should be", [](const fs::path& c) { std::ofstream(c / "vellicor") << "x"; },
     "LOAD FAILED: C:\\VELLICOR IS A FILE, NOT A DIRECTORY.",
     "SAVE FAILED: C:\\VELLICOR IS A FILE, NOT A DIRECTORY."},
    {"a file where the kestrium directory should be",
     [](const fs::path& c) {
         fs::create_directories(c / "vellicor");
         std::ofstream(c / "vellicor" / "kestrium") << "x";
     },
     "LOAD FAILED: C:\\VELLICOR\\KESTRIUM IS A FILE, NOT A DIRECTORY.",
     "SAVE FAILED: C:\\VELLICOR\\KESTRIUM IS A FILE, NOT A DIRECTORY."},
    {"a directory for a saved game",
     [](const fs::path& c) { fs::create_directories(c / "vellicor" / "kestrium" / "save.gam" / "inside"); },
     "LOAD FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS A DIRECTORY.",
     "SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS A DIRECTORY."},
    // A reader of a pipe waits for a writer that never comes: refused at once.
    {"a named pipe for a saved game",
     [](const fs::path& c) {
         fs::create_directories(c / "vellicor" / "kestrium");
         ::mkfifo((c / "vellicor" / "kestrium" / "save.gam").c_str(), 0644);
     },
     "LOAD FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS NOT A FILE.",
     "SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS NOT A FILE."},
};

TEST_F(SavedGame, AFaultOnTheWayIsToldAndTheGameGoesOn) {
    ::alarm(60);  // a load that blocks ends the test instead of hanging it
    for (const FailureCase& c : kFailureCases) {
        for (bool saving : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (saving ? " (save)" : " (load)"));
            start("y <space>");
            c.arrange(h->driveC);
            setRecordFields();
            const space4::GameState before = s();
            ASSERT_EQ(saving ? save() : load(), "returned");  // asked once, told once
            const auto texts = h->texts();
            ASSERT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts[1], message(saving ? c.saveText : c.loadText));
            EXPECT_EQ(texts[2], kHint);
            EXPECT_EQ(s().shipX, before.shipX);
            EXPECT_EQ(s().fuel, before.fuel);
            EXPECT_EQ(s().hull, before.hull);
            EXPECT_EQ(s().mapView, 1);
            EXPECT_TRUE(h->has("picture SPACE.PCX 160 20"));
            // Nothing was put in the way's place.
            EXPECT_FALSE(fs::is_regular_file(h->driveC / "vellicor" / "kestrium" / "save.gam"));
        }
    }
    ::alarm(0);
}

TEST_F(SavedGame, ALongFileOfAnyLengthKeepsItsLengthAndItsOtherBytes) {
    for (size_t length : {(size_t(1) << 20) - 1, size_t(1) << 20, (size_t(3) << 20) + 5}) {
        SCOPED_TRACE(length);
        start("y <space>");
        Bytes old = fileOf(kStored, 0x55);
        old.resize(length, 0x66);
        old.back() = 0x77;
        writeBytes(file(), old);
        setRecordFields();
        s().shipX = 321;
        ASSERT_EQ(save(), "returned");
        EXPECT_TRUE(h->has(message("GAME SAVED.         ")));
        Bytes expected = old;
        expected[128] = 321 & 0xFF, expected[129] = 321 >> 8;
        EXPECT_TRUE(readBytes(file()) == expected);
    }
}

// A link standing for the saved game is written through when it leads to a file on drive C:,
// and refused when it leads out of it: nothing outside the folder changes.
TEST_F(SavedGame, ALinkIsWrittenThroughInsideDriveCAndRefusedOutside) {
    start("y <space>");
    makeDirectories();
    const Bytes old = fileOf(kStored, 0x55);
    writeBytes(h->driveC / "games" / "mine.gam", old);
    fs::create_symlink("../../games/mine.gam", file());
    s().shipX = 222;
    ASSERT_EQ(save(), "returned");
    EXPECT_TRUE(h->has(message("GAME SAVED.         ")));
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(recordOf(readBytes(h->driveC / "games" / "mine.gam"), 2), 222);

    const fs::path outside = testing_support::freshFolder("outside");
    const struct {
        const char* name;
        std::function<void()> arrange;
    } outsideCases[] = {
        {"save.gam", [&] { fs::remove(file()), fs::create_symlink(outside / "theirs.gam", file()); }},
        {"the directory",
         [&] {
             fs::remove_all(h->driveC / "vellicor");
             fs::create_directories(outside / "kestrium");
             fs::create_symlink(outside, h->driveC / "vellicor");
             writeBytes(outside / "kestrium" / "save.gam", readBytes(outside / "theirs.gam"));
         }},
    };
    for (const auto& c : outsideCases) {
        for (bool saving : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (saving ? " (save)" : " (load)"));
            start("y <space>", h->driveC);
            writeBytes(outside / "theirs.gam", old);
            c.arrange();
            const auto listing = [&] {
                std::vector<std::pair<fs::path, Bytes>> out;
                for (const auto& e : fs::recursive_directory_iterator(outside))
                    out.push_back({e.path(), e.is_regular_file() ? readBytes(e.path()) : Bytes()});
                std::sort(out.begin(), out.end());
                return out;
            };
            const auto before = listing();
            s().shipX = 333;
            ASSERT_EQ(saving ? save() : load(), "returned");
            EXPECT_TRUE(h->has(message(std::string(saving ? "SAVE" : "LOAD") +
                                       " FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM LEADS OUTSIDE DRIVE C:.")));
            EXPECT_EQ(s().shipX, 333);
            EXPECT_TRUE(listing() == before);  // nothing made or changed there
        }
    }
}

// Whatever stands beside the saved game under the names of temporary files (a link leading out
// of drive C:, a directory) is neither written through nor in the way.
TEST_F(SavedGame, NamesBesideTheSavedGameAreNeverWrittenThroughNorInTheWay) {
    const fs::path outside = testing_support::freshFolder("outside") / "victim";
    writeBytes(outside, {1, 2, 3});
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "links" : "directories");
        start("y <space>");
        makeDirectories();
        for (const char* name : {"save.gam.new", ".save.gam-0000000a.tmp"}) {
            const fs::path p = file().parent_path() / name;
            if (link) fs::create_symlink(outside, p);
            else fs::create_directories(p);
        }
        ASSERT_EQ(save(), "returned");
        EXPECT_TRUE(h->has(message("GAME SAVED.         ")));
        EXPECT_EQ(readBytes(file()).size(), 1538u);
    }
    EXPECT_EQ(readBytes(outside), Bytes({1, 2, 3}));
}

TEST_F(SavedGame, TheOldFilesPermissionBitsAreKept) {
    for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0666)}) {
        start("y <space>");
        writeBytes(file(), fileOf(kStored));
        fs::permissions(file(), mode);
        ASSERT_EQ(save(), "returned");
        EXPECT_TRUE(h->has(message("GAME SAVED.         ")));
        EXPECT_EQ(fs::status(file()).permissions(), mode);
    }
}

// DOS refuses to write a read-only file: the save is refused and the file stays as it was.
TEST_F(SavedGame, AReadOnlySavedGameIsRefusedAndKept) {
    start("y <space>");
    const Bytes old = fileOf(kStored, 0x55);
    writeBytes(file(), old);
    fs::permissions(file(), fs::perms(0444));
    s().shipX = 222;
    ASSERT_EQ(save(), "returned");
    EXPECT_TRUE(h->has(message("SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS WRITE-PROTECTED.")));
    EXPECT_EQ(readBytes(file()), old);
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0444));
}

// A save interrupted by a crash leaves its temporary file; the next load or save takes away
// every such leftover of the game's, and nothing else.
TEST_F(SavedGame, LeftoversOfACrashedSaveAreRemovedAtTheNextLoadOrSave) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "load");
        start("y <space>");
        makeDirectories();
        writeBytes(file(), fileOf(kStored));
        const fs::path dir = file().parent_path();
        const char* leftovers[] = {".save.gam-0123abcd.tmp", ".save.gam-ffffffff.tmp"};
        // A player's own files, named like the leftovers but not exactly: a digit short or over,
        // capital or non-hexadecimal digits, another separator, suffix or name, no dot.
        const char* others[] = {"save.gam.bak",
                                ".save.gam-0123abc.tmp",
                                ".save.gam-0123abcd.tmp~",
                                "notes.txt",
                                ".save.gam-0123abcde.tmp",
                                ".save.gam-0123ABCD.tmp",
                                ".save.gam-0123abcg.tmp",
                                ".save.gam_0123abcd.tmp",
                                ".save.gam-0123abcd.TMP",
                                ".save.gam-0123abcd",
                                "save.gam-0123abcd.tmp",
                                ".save.gan-0123abcd.tmp",
                                ".save.gam-0123abcd.tmp.txt",
                                ".save.gam-+123abcd.tmp",
                                ".SAVE.GAM-0123abcd.tmp"};
        for (const char* n : leftovers) writeBytes(dir / n, {9});
        for (const char* n : others) writeBytes(dir / n, {8});
        // Named exactly like a leftover, but no file of a save: a link to the player's file and
        // a folder.
        fs::create_symlink("notes.txt", dir / ".save.gam-00000000.tmp");
        fs::create_directory(dir / ".save.gam-11111111.tmp");
        ASSERT_EQ(saving ? save() : load(), "returned");
        for (const char* n : leftovers) EXPECT_FALSE(fs::exists(dir / n)) << n;
        for (const char* n : others) EXPECT_EQ(readBytes(dir / n), Bytes({8})) << n;
        EXPECT_TRUE(fs::is_symlink(dir / ".save.gam-00000000.tmp"));
        EXPECT_TRUE(fs::is_directory(dir / ".save.gam-11111111.tmp"));
    }
}

TEST_F(SavedGame, AWriteProtectedDriveKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through any permission";
    start("y <space>");
    makeDirectories();
    const Bytes old = fileOf(kStored, 0x55);
    writeBytes(file(), old);
    fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    s().shipX = 222;
    ASSERT_EQ(save(), "returned");
    fs::permissions(file().parent_path(), fs::perms::owner_all);
    EXPECT_TRUE(h->has(message("SAVE FAILED: DRIVE C: IS WRITE-PROTECTED.")));
    EXPECT_EQ(readBytes(file()), old);
    EXPECT_EQ(s().shipX, 222);
}

// In the child: a save with room for only 1,000 bytes in any file.
[[noreturn]] void saveOnAFullDisk(const fs::path& driveC) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    HarnessOptions o;
    o.driveC = driveC;
    GameHarness h("y <space>", o);
    h.prepareShipView();
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    h.game->state.shipX = 222;
    const std::string how = h.run([](space4::Game& g) { g.saveGamePrompt(); });
    const bool told = h.has(message("SAVE FAILED: DISK FULL."));
    const bool goesOn = how == "returned" && h.game->state.shipX == 222 && h.lines.back() == kHint;
    std::fprintf(stderr, "told=%d goesOn=%d how=%s\n", told, goesOn, how.c_str());
    std::_Exit(told && goesOn ? 0 : 1);
}

// The disk fills up halfway through the new file: a child process with a file size limit below
// the saved game's length. The old file must come through whole.
TEST(SavedGameDiskFull, AFullDiskKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path driveC = testing_support::freshFolder("diskfull");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    Bytes old = fileOf(kStored, 0x55);
    old.resize(2000, 0x66);
    writeBytes(file, old);
    EXPECT_EXIT(saveOnAFullDisk(driveC), ::testing::ExitedWithCode(0), "told=1 goesOn=1");
    EXPECT_EQ(readBytes(file), old);
    EXPECT_FALSE(fs::exists(file.string() + ".new"));  // no half-written leftovers
}

// --- a saved game edited by hand ---

TEST_F(SavedGame, ExtremeValuesFromAHandEditedFilePlayOnWithoutHarm) {
    const std::vector<int16_t> values[] = {
        // Fuel and food at the bottom end the game at the first move (tested below).
        {1, -32768, 32767, 32767, 32767, -32768, 32767, -32768, 7, 7, -1, 0, -32768},
        {-5, 32767, -32768, 32767, 32767, 32767, -32768, 32767, -32768, 32767, 7, 0, 32767},
    };
    for (const auto& v : values) {
        // Load, look at the panel, fly a little in both views, land on nothing, open the prompts.
        start("y <space> <right> <down> <space> <left> <up> <space> <right> 1 n 2 n");
        writeBytes(file(), fileOf(v));
        const std::string how = h->run([](space4::Game& g) {
            g.loadGamePrompt();
            g.drawStatusBars();
            g.showStatusScreen();
            g.navigationLoop();
        });
        // The map keeps the ship inside it from the first move on; the game is still running.
        EXPECT_EQ(how, "script");
        EXPECT_TRUE(h->has(message("SAVE GAME (Y/N)")));
        EXPECT_GE(s().shipX, 3);
        EXPECT_LE(s().shipX, 635);
        EXPECT_GE(s().shipY, 3);
        EXPECT_LE(s().shipY, 475);
    }
}

// A hand-edited saved game at the ends of the 16-bit range, then moves as the player makes them.
struct EdgeCase {
    const char* name;
    int record;  // the record edited in an ordinary saved game
    int16_t value;
    const char* keys;  // after the load
    std::function<void(GameHarness&)> check;
};

const EdgeCase kEdgeCaseTable[] = {
    {"fuel at the bottom", 4, -32768, "<right> <wait 5>",
     [](GameHarness& h) {
         EXPECT_TRUE(h.has(
             GameHarness::textLine(25, 355, 252, 240, "YOUR SHIP RAN OUT OF FUEL.  YOU STAY ADRIFT UNTIL")));
         EXPECT_EQ(h.game->state.fuel, 0);
     }},
    {"food at the bottom", 5, -32768, "<right> <wait 5>",
     [](GameHarness& h) {
         EXPECT_TRUE(h.has(
             GameHarness::textLine(25, 355, 252, 240, "YOU HAVE RUN OUT OF FOOD FOR THE CREW. EVERYONE")));
         EXPECT_EQ(h.game->state.food, 0);
     }},
    {"x at the top, moving right", 2, 32767, "<right>",
     [](GameHarness& h) { EXPECT_EQ(h.game->state.shipX, 635); }},
    {"x at the bottom, moving left", 2, -32768, "<left>",
     [](GameHarness& h) { EXPECT_EQ(h.game->state.shipX, 3); }},
    {"y at the top, moving down", 3, 32767, "<down>",
     [](GameHarness& h) { EXPECT_EQ(h.game->state.shipY, 475); }},
    {"y at the bottom, moving up", 3, -32768, "<up>",
     [](GameHarness& h) { EXPECT_EQ(h.game->state.shipY, 3); }},
};

TEST_F(SavedGame, EditedValuesAtTheEndsOfTheRangeMeetTheMapsLimitsAndTheEndings) {
    for (const EdgeCase& c : kEdgeCaseTable) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> values = {1, 300, 200, 500, 600, 35, 10, 2, 0, 0, 0, 0, 200};
        values[size_t(c.record - 1)] = c.value;
        start(std::string("y <space> ") + c.keys);
        writeBytes(file(), fileOf(values));
        h->run([](space4::Game& g) {
            g.loadGamePrompt();
            g.navigationLoop();
        });
        c.check(*h);
    }
}

// The SPEED bar runs off the screen's right edge for any length of 128 or more: a stored speed
// near the top of the range draws the panel exactly as a speed of 1,000 does.
TEST_F(SavedGame, AnyStoredSpeedDrawsOnlyTheSpeedBar) {
    const auto panelWithSpeed = [&](int16_t speed) {
        start("y <space>");
        writeBytes(file(), fileOf({1, 300, 200, 500, 600, 35, 10, speed, 0, 0, 0, 0, 200}));
        load();
        return h->pc->graphics.frame().pixels;
    };
    const auto reference = panelWithSpeed(1000);
    for (int16_t speed : {int16_t(32254), int16_t(32255), int16_t(32256), int16_t(32767)}) {
        SCOPED_TRACE(speed);
        EXPECT_TRUE(panelWithSpeed(speed) == reference);
    }
}

}  // namespace
