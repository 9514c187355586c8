// The narrator, heard through the headless host's transcript (--speech-out): what it says in
// each episode is what the screen said, in order; it never changes the game; its keys repeat,
// read the status and silence it.
#include <gtest/gtest.h>

#include <fstream>

#include "../harness/Draws.h"
#include "../harness/Program.h"
#include "platform/host/speech/Voice.h"
#include "space4/SaveGameFile.h"

namespace {

namespace fs = std::filesystem;
using testing_support::launchProgram;
using testing_support::ProgramRun;

// A transcript line is "SECONDS TEXT"; these are its texts, in order.
std::vector<std::string> utterances(const fs::path& transcript) {
    std::vector<std::string> out;
    for (const std::string& line : testing_support::readLines(transcript)) {
        // The split is at the first blank, so blanks inside the text survive: "12.5 GALACTIC  MAP"
        // gives "GALACTIC  MAP".
        const size_t blank = line.find(' ');
        // A line with no blank is reported but does not end the reading. The check below then
        // skips it, since npos + 1 would wrap to 0 and pass the whole line off as a text.
        EXPECT_NE(blank, std::string::npos) << line;
        if (blank != std::string::npos) out.push_back(line.substr(blank + 1));
    }
    return out;
}

// A saved game in drive C: with the ship at (x, y), new-game values and the quest's items as given.
void writeSave(const fs::path& driveC, int16_t x, int16_t y, bool orb = false, bool ring = false,
               bool parchment = false) {
    // The values stand in record order, the ship's x and y second and third. The three quest items
    // are flags stored as 0 or 1.
    const int16_t values[space4::SaveGameFile::kRecords] = {1, x,   y,    1000,      1000, 35, 10,
                                                            2, orb, ring, parchment, 0,    200};
    std::vector<uint8_t> bytes;
    // Records are numbered from 1 and the array from 0, hence n - 1. Each call adds to bytes, so
    // the loop has to run in record order.
    for (int n = 1; n <= space4::SaveGameFile::kRecords; ++n)
        space4::SaveGameFile::writeRecord(bytes, n, values[n - 1]);
    // An ofstream does not create folders. Without this step the file would fail to open and the
    // write would be lost without a word.
    fs::create_directories(driveC / "vellicor" / "kestrium");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // save is therefore complete on the disk before the program is launched.
    std::ofstream(driveC / "vellicor" / "kestrium" / "save.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One run with its transcript already split into texts. The marks left by cut speech are still in
// said; a test that does not care about them passes it through withoutStops.
struct Heard {
    ProgramRun run;
    std::vector<std::string> said;
};

// Launches the program with a drive C: of its own and collects what was said. prepare gets the
// path of drive C: before the launch and may fill it or even replace it; left empty, the drive
// stays bare. A failed run is not reported here, so each caller checks run.status.
Heard hear(const std::string& keys, uint64_t seed = 1,
           const std::function<void(const fs::path&)>& prepare = {}, std::vector<std::string> more = {}) {
    const fs::path folder = testing_support::freshFolder("speech");
    const fs::path driveC = folder / "c";
    // This has to come before prepare, which expects the folder to exist: writeSave builds inside
    // it, and the failing save removes it.
    fs::create_directories(driveC);
    if (prepare) prepare(driveC);
    // The transcript goes beside drive C: and not into it, so it can still be written when prepare
    // has put a plain file in the place of the drive. The seed is passed every time, which keeps
    // the draws the same from run to run.
    std::vector<std::string> args = {"--nosound", "--seed",        std::to_string(seed),
                                     "--drive-c", driveC.string(), "--keys",
                                     keys,        "--speech-out",  (folder / "speech.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    testing_support::LaunchOptions o;
    o.folder = folder;
    // said starts empty because the transcript can be read in full only after the launch has
    // returned.
    Heard h{launchProgram(args, o), {}};
    h.said = utterances(folder / "speech.txt");
    return h;
}

// What the transcript holds in place of a text where speech was cut short. It takes a line of its
// own, so it counts as an utterance in said.
const char* const kStopped = "[stopped]";

// Drops the marks and keeps the order of the rest, so that an episode can be compared by its words
// alone, whatever its keys cut off.
std::vector<std::string> withoutStops(const std::vector<std::string>& said) {
    std::vector<std::string> out;
    for (const auto& s : said)
        if (s != kStopped) out.push_back(s);
    return out;
}

// The last utterances, as many as expected holds.
std::vector<std::string> tail(const std::vector<std::string>& said, size_t n) {
    // With 40 utterances and n = 5 this gives the last five, 35 to 39 counted from 0. If fewer
    // than n were said, min makes it the whole list; the comparison then fails in the usual way
    // instead of stepping back past the beginning.
    return {said.end() - ptrdiff_t(std::min(n, said.size())), said.end()};
}

// The last key leaves "GAME LOADED!" and brings back the ship's view. The blank at the end
// matters, because the episodes append their own keys directly. The string must also stay above
// kEpisodeTable: both are built at startup in the order they are defined, and the table uses this
// one.
const std::string kLoad = "<space*4> 1 y <space> ";  // the title to the map, then the saved game

// One row of the table: how drive C: is set up, which keys are pressed and what must be heard
// last. An empty prepare means a new game on a bare drive.
struct Episode {
    const char* name;
    std::function<void(const fs::path& driveC)> prepare;
    std::string keys;
    std::vector<std::string> said;  // the last utterances of the run, stops left out
};

// Each list is matched against the end of the run, so the keys must stop exactly where its last
// text is said. One key more would add utterances and shift the comparison. Lists may start
// anywhere, as the earlier texts are not looked at. For the places found in space, the save puts
// the ship just short of the spot and <right> makes the move that brings it into view.
const std::vector<Episode> kEpisodeTable = {
    {"the title",
     {},
     "",
     {"Soundcard not detected!", "PART I: MORVANTH", "SPACE4   -   A JASMINE GALAXY ADVENTURE"}},
    {"the briefing",
     {},
     "<space*2>",
     {"MESSAGE FROM STAR LEAGUE      SECURITY CODE OMEGA TOP SECRET",
      "ATTENTION: KESTRIUM ROLAN YOU HAVE A NEW MISSION. SENSORS PICKED UP",
      "A HUGE DERELICT SPACECRAFT BELONGING TO THE ANCIENT RACE CALLED THE",
      "DURALG ENTERING INTO THE JASMINE GALAXY. NO SHIP LIKE IT HAS EVER BEEN",
      "FOUND.  ACCORDING TO CELESTIAL ARCHEOLOGISTS DURALG SHIPS WERE EQUIPPED",
      "WITH WEAPONS OF INCREDIBLE POWER. THIS SHIP SHOULD NOT GET INTO THE WRONG",
      "HANDS. THE SHIP WENT OFF OUR SCOPES DUE TO AN ION STORM. FIND THE SHIP,",
      "ENTER IT AT ALL COSTS AND FIND ALL USEFUL INFORMATION. RETURN IT TO THE STAR",
      "LEAGUE. PRELIMARY REPORTS INDICATE NUMEROUS OTHER SHIPS ENTERING GALAXY TO",
      "FIND THE SHIP.  MANY ARE CONSIDERED HOSTILE, USE ALL AVAILABLE FORCE.",
      "STAR BASES THAT WILL REPAIR AND REFUEL YOUR SHIP IN THE JASMINE",
      "GALAXY ARE LOCATED ON THE GALACTIC MAP BY THE RED SHAPE.",
      "STAR BASES MAY FIND WAYS TO OPTIMIZE YOUR SHIP AND GIVE YOU INFORMATION",
      "ON HOW TO SUCCEED IN YOUR MISSION.",
      "GOOD LUCK WITH THE MISSION. THE UNIVERSE MAY DEPEND ON YOUR SUCCESS.", "END TRANSMISSION..."}},
    {"the galactic map", {}, "<space*4>", {"JASMINE GALAXY  GALACTIC DATE 42153.44", "GALACTIC MAP."}},
    {"a saved game loaded",
     [](const fs::path& c) { writeSave(c, 100, 100); },
     kLoad,
     {"SHIP'S VIEW.", "PRESS SPACEBAR FOR NAVIGATION SCREEN.", "LOAD GAME (Y/N)", "GAME LOADED!",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"a star base",
     [](const fs::path& c) { writeSave(c, 220, 110); },
     kLoad + "<right> <space*2>",
     {"A STAR BASE IS IN VIEW.", "WELCOME TO THE STARBASE. YOU AND YOUR CREW CAN",
      "RELAX WHILE WE MAKE THE NECESSARY REPAIRS AND REPLENISH", "YOUR FOOD, FUEL, AND ENERGY.",
      "REPAIRING SHIP...", "REFUELING...", "RESUPPLYING...", "DONE. YOU ARE FREE TO CONTINUE YOUR MISSION.",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"Oiglam",
     [](const fs::path& c) { writeSave(c, 122, 79); },
     kLoad + "<right> <space>",
     {"A PLANET IS IN VIEW.", "YOU HAVE FOUND THE PLANET OIGLAM. THE RUINS INDICATE",
      "THIS WAS A DURALG COLONY PLANET. ON FURTHER INVESTIGATION",
      "OF THE PLANETS SURFACE YOU FIND BURIED A SMALL BLUE ORB.", "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"Calmelax, with the orb",
     [](const fs::path& c) { writeSave(c, 254, 188, true); },
     kLoad + "<right> <space*2>",
     {"A PLANET IS IN VIEW.", "THIS IS THE PLANET CALMELAX. SENSORS INDICATE A STRUCTURE",
      "UNDER THE EARTH. NO OTHER RUINS ARE ON THE PLANET.", "YOU DIG TO THE STRUCTURE.",
      "THERE IS A SEALED ENTRANCE TO THE UNDERGROUND STRUCTURE.",
      "YOUR ARCHEOLOGIST PLACES THE ORB INTO AN OPENING AND IT OPENS.",
      "INSIDE YOUR CREW DECIPHERS THE LOCATION OF ANOTHER COLONY X:831 Y:566.",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"the desert world",
     [](const fs::path& c) { writeSave(c, 330, 66); },
     kLoad + "<right> <space>",
     {"A PLANET IS IN VIEW.", "YOU ARRIVE AT AN UNKNOWN DESERT WORLD. AMONGST THE SANDS",
      "YOUR CREW DECIPHERS THAT ANOTHER SHIP CRASHED MANY AEONS AGO ON THE",
      "PLANET RIBIA X:1022 Y:911 WHICH MIGHT HAVE A CLUE ABOUT THE DERELICT SHIP.",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"Ribia",
     [](const fs::path& c) { writeSave(c, 521, 411); },
     kLoad + "<right> <space*3>",
     {"A PLANET IS IN VIEW.", "THIS IS THE PLANET RIBIA. YOU FIND THE REMAINS OF",
      "A HUGE DURALG FREIGHTER THAT CRASHED THOUSANDS OF YEARS",
      "AGO. THE LOCAL INHABITANTS, AFTER MUCH DELIBERATION,",
      "GIVE YOU THEIR PRIZED ORGROM RING, WHICH THEY USE TO",
      "OPEN THE SHIP. INSIDE, HOWEVER, YOU NOTICE THAT IF THE",
      "SHIP WERE STILL WORKING AN ENERGY FIELD PROTECTS THE INSIDE.",
      "BY ANALYZING THE POSITION OF THE SHIP AND USING THE",
      "INHABITANTS LOCAL STAR CHARTS YOUR CREW DETERMINES",
      "WHERE THE SHIP CAME FROM. COORDINATES X:941 Y:734.", "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"Tala, answered wrongly",
     [](const fs::path& c) { writeSave(c, 440, 234); },
     kLoad + "<right> <space> a <space>",
     {"A PLANET IS IN VIEW.", "YOU HAVE REACHED THE PLANET TALA. THE HIGH PRIESTS OF THE",
      "PLANET HAVE HEARD OF THE DURALG SHIP. THEY WILL TELL ANYONE",
      "WHO CAN IDENTIFY THE ANCIENT SYMBOL OF DURALG -ACCORDING",
      "TO PROPHECY- HOW TO DEACTIVE THE ENERGY SHIELD THAT YOU",
      "NEED TO ENTER. SELECT YOUR CHOICE FOR THE SYMBOL.", "A-@  B-&  C-*  D-^  E-%  F-+  G-#",
      "YOU HAVE CHOSEN INCORRECTLY OR GUESSED AGAIN.", "THE PRIESTS BAN YOU FROM THE PLANET.",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"the derelict, without the ring",
     [](const fs::path& c) { writeSave(c, 87, 314); },
     kLoad + "<right> <space*2>",
     {"AN ANCIENT SHIP IS IN VIEW.", "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES",
      "SILENTLY THROUGH SPACE. SENSORS ARE UNABLE TO REVEAL",
      "MUCH ABOUT THE SHIP. ENTRANCE SEEMS IMPOSSIBLE.", "YOU HAVE NO WAY TO ENTER THE SHIP.",
      "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
    {"the derelict entered: the winning ending",
     [](const fs::path& c) { writeSave(c, 87, 314, true, true, true); },
     kLoad + "<right> <space*4>",
     {"AN ANCIENT SHIP IS IN VIEW.", "YOU HAVE FOUND THE DERELICT DURALG SHIP. IT GLIDES",
      "SILENTLY THROUGH SPACE. SENSORS ARE UNABLE TO REVEAL",
      "MUCH ABOUT THE SHIP. ENTRANCE SEEMS IMPOSSIBLE.",
      "USING THE RING FROM THE PLANET RIBIA YOU OPEN THE SHIP.",
      "USING THE PARCHMENT YOUR CREW DEACTIVES THE FIELD, AND YOU'RE IN!",
      "YOUR MISSION IS COMPLETE. A SUPERPOWERFUL WEAPON OF MASS DESTRUCTION WAS",
      "FOUND AND IS CAREFULLY BEING ANALYZED BY STAR LEAGUE SCIENTISTS WITH",
      "AWAY FROM THOSE WHO WOULD DO EVIL WITH IT.  YOU ARE GIVEN THE HIGHEST",
      "AWARD BY THE STAR LEAGUE AND ARE DECORATED IN FRONT OF THE UNIVERSE.",
      "YOU ARE THEN GIVEN A PASS TO PLANET YUMILA, THE PLANET OF INFINITE DELIGHTS",
      "FOR MUCH NEEDED REST AND RELAXATION..."}},
    {"a save that fails",
     [](const fs::path& c) {  // a file where the folder of drive C: should be
         // remove takes away a folder only when it is empty, which holds here because hear has
         // just created it.
         fs::remove(c);
         std::ofstream(c) << "not a folder";
     },
     "<space*4> 2 y",
     {"SHIP'S VIEW.", "PRESS SPACEBAR FOR NAVIGATION SCREEN.", "SAVE GAME (Y/N)",
      "SAVE FAILED: DRIVE C: IS NOT READY."}},
    {"a save",
     {},
     "<space*4> 2 y <space>",
     {"SAVE GAME (Y/N)", "GAME SAVED.", "PRESS SPACEBAR FOR NAVIGATION SCREEN."}},
};

// Runs every row with the same seed and compares only as many closing texts as the row lists.
// Stops are filtered out before the tail is taken; otherwise they would use up places in it and
// push expected texts out.
TEST(Speech, EachEpisodeIsSaidAsTheScreenShowsIt) {
    for (const Episode& e : kEpisodeTable) {
        SCOPED_TRACE(e.name);
        const Heard h = hear(e.keys, 1, e.prepare);
        // A bad status is noted without leaving the loop, so the texts of this episode and the
        // remaining episodes are still checked.
        EXPECT_EQ(h.run.status, 0) << h.run.err;
        EXPECT_EQ(tail(withoutStops(h.said), e.said.size()), e.said);
    }
}

// The first move of a new game meets a Turiclian ship (faster than ours).
uint64_t turiclianSeed() {
    // The draws must be taken here in the order the game takes them, or the seed found would lead
    // to another event. Draws of 50, 3, 1 are accepted; a first draw of 3 or 9 is refused at once,
    // and && then leaves the later draws untaken.
    return testing_support::seedFor([](testing_support::Draws& d) {
        const int first = d.roll(100, 1);
        return first != 3 && first != 9 && d.roll(100, 1) == 3 && d.roll(7, 1) == 1;
    });
}

// After the map and the status, <right> meets the ship, e fails to evade, and <space> returns to
// the question, which is then repeated. a opens the fight, l fires, two spaces pass through the
// enemy's answer to the next round, and r recharges once the stop key has silenced the prompt. The
// expected list below follows these keys one by one, so a change here needs a change there.
const std::string kEncounterKeys =
    "<space*4> <speech-status> <right> e <space> <speech-repeat> a l <space> <space> <speech-stop> r";

// Unlike the episodes, this test keeps the stops in the comparison, because where speech is cut is
// part of what it checks. Most keys here interrupt a message and so leave a mark before the new
// text. The r at the end adds none of its own: the stop key has already ended the speech.
TEST(Speech, AnEncounterItsAnswersAndAFightWithTheSpeechKeys) {
    const Heard h = hear(kEncounterKeys, turiclianSeed());
    ASSERT_EQ(h.run.status, 0) << h.run.err;
    const std::vector<std::string> expected = {
        "JASMINE GALAXY  GALACTIC DATE 42153.44",
        "GALACTIC MAP.",
        kStopped,  // the status key cuts what is being said
        "GALACTIC MAP. POSITION X: 870 Y: 620. FUEL 999. FOOD 999. ENERGY 100. SHIELDS 200. HULL 200. "
        "TORPEDOS 35. LASERS 10.",
        "SHIP'S VIEW.",
        "PRESS SPACEBAR FOR NAVIGATION SCREEN.",
        kStopped,  // the screen's name and the idle hint give way to the news
        "WE HAVE ENCOUNTERED A TURICLIAN SHIP.",
        "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?",
        kStopped,
        "THE SHIP IS TOO FAST TO EVADE.",
        kStopped,
        "WE HAVE ENCOUNTERED A TURICLIAN SHIP.",
        "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?",
        kStopped,  // the repeat key: the latest message again, from its start
        "WE HAVE ENCOUNTERED A TURICLIAN SHIP.",
        "SHOULD WE (H)AIL, (A)TTACK, OR (E)VADE, SIR?",
        kStopped,
        "THE SHIP MOVES INTO ATTACK POSITION.",
        "CAPTAIN, WHAT SHOULD WE DO?",
        "(L)ASERS    (P)LASMA TORPEDOS   (R)ECHARGE SHIELDS   (E)VASIVE MANEUVERS",
        kStopped,
        "FIRING LASERS!",
        "LASERS DEFLECTED BY SHIELDS, SIR!",
        kStopped,
        "THE ENEMY SHIP IS FIRING THEIR WEAPONS!",  // a message is never cut by itself
        "OUR SHIELDS HAVE WITHSTOOD THE ATTACK, SIR!",
        kStopped,
        "THE SHIP MOVES INTO ATTACK POSITION.",
        "CAPTAIN, WHAT SHOULD WE DO?",
        "(L)ASERS    (P)LASMA TORPEDOS   (R)ECHARGE SHIELDS   (E)VASIVE MANEUVERS",
        kStopped,  // the stop key
        "SHIELDS RECHARGED TO 100 PERCENT, SIR!",
    };
    EXPECT_EQ(tail(h.said, expected.size()), expected);
}

// Plays the same seed and keys twice, with and without a transcript, and expects the same trace,
// final state and printed output. The speech keys stay in the script of the second run too, so
// they must not disturb the game there either.
TEST(Speech, TheGameRunsTheSameWithSpeechOnAndOff) {
    const uint64_t seed = turiclianSeed();
    // The added keys ask for the status once more and then leave through the quit prompt, so the
    // comparison covers the end of the program as well.
    const std::string keys = kEncounterKeys + " <space> <speech-status> <esc> y";
    const Heard on = hear(keys, seed);
    const fs::path folder = testing_support::freshFolder("speech-off");
    const ProgramRun off = launchProgram({"--nosound", "--seed", std::to_string(seed), "--keys", keys});
    ASSERT_EQ(on.run.status, 0) << on.run.err;
    ASSERT_EQ(off.status, 0) << off.err;
    // Guards the comparisons below: two runs that both stopped early with next to no trace would
    // be equal and prove nothing.
    EXPECT_GT(on.run.trace.size(), 50u);
    EXPECT_EQ(on.run.trace, off.trace);
    EXPECT_EQ(on.run.state, off.state);
    EXPECT_EQ(on.run.out, off.out);
}

// Checks the number before each text, which utterances throws away. The wait of 6000 stands for a
// hundred seconds, or 60 to the second.
TEST(Speech, UtterancesCarryTheMachineTimeInOrder) {
    const fs::path folder = testing_support::freshFolder("speech-times");
    testing_support::LaunchOptions o;
    o.folder = folder;
    const ProgramRun run =
        launchProgram({"--nosound", "--seed", "1", "--keys", "<space*2> <wait 6000> <space>", "--speech-out",
                       (folder / "s.txt").string()},
                      o);
    ASSERT_EQ(run.status, 0);
    double last = 0;
    for (const std::string& line : testing_support::readLines(folder / "s.txt")) {
        const double t = std::stod(line.substr(0, line.find(' ')));
        // Equal times are allowed, since several texts may be queued at one moment; only a step
        // backwards fails.
        EXPECT_GE(t, last) << line;
        last = t;
    }
    // A hundred seconds of waiting let the briefing's sixteen lines be said whole: no cut before
    // the date.
    const auto said = utterances(folder / "s.txt");
    // size() is unsigned, so with fewer than two texts the index size() - 2 would wrap round to a
    // huge number. The assertion ends the test before that.
    ASSERT_GE(said.size(), 2u);
    // The last text is the date, brought by the final key. A cut briefing would leave the stop
    // mark in this place, which is why the stops are not filtered out here.
    EXPECT_EQ(said[said.size() - 2], "END TRANSMISSION...");
}

// Two failures at different moments. A path whose folder does not exist cannot be opened and is
// refused with status 2, like a bad setting. A file that opens but cannot take the text gives
// status 1.
TEST(Speech, ATranscriptThatCannotBeWrittenIsAFailure) {
    const ProgramRun missing =
        launchProgram({"--keys", "", "--speech-out", "/nonexistent/folder/speech.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot write the speech transcript to /nonexistent/folder/speech.txt"),
              std::string::npos)
        << missing.err;
    // On Linux /dev/full opens like any file, but writing to it fails as if the disk were full.
    // The keys lead to the briefing, so there is plenty to write.
    const ProgramRun full = launchProgram({"--keys", "<space*2>", "--speech-out", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write the speech transcript to /dev/full"), std::string::npos)
        << full.err;
}

TEST(Speech, TheSettingsRefuseWhatIsNotAValue) {
    // The first element names its type so that the loop can deduce what the list holds; the other
    // two are converted to it. They cover a word that is not a setting, a number that is too large
    // and a rate that is not a number.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--speech", "yes"}, {"--speech-rate", "101"}, {"--speech-rate", "fast"}}) {
        const ProgramRun run = launchProgram(args);
        EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    }
    // The counterpart that must be accepted, a rate at the low end. The value is joined with = so
    // that its leading minus cannot be mistaken for the start of another option.
    const ProgramRun slow = launchProgram({"--speech-rate=-100", "--speech", "on", "--keys", ""});
    EXPECT_EQ(slow.status, 0) << slow.err;
}

// Calls the conversion directly, without launching the program. The transcript keeps the text as
// shown, as the Tala episode expects, so this change of wording could not be seen there.
TEST(Speech, ASynthesizerHearsTheRiddlesSymbolsByName) {
    // Each pair is the text shown and the text spoken. In the first, "A-@  B-&" becomes "A- AT
    // SIGN B- AMPERSAND": a symbol turns into its name, set off by a blank, and a run of blanks
    // shrinks to one. The others show what has to stay as it is: brackets round a key's letter,
    // and the colon, backslashes and dots of a path.
    const std::pair<const char*, const char*> cases[] = {
        {"A-@  B-&  C-*  D-^  E-%  F-+  G-#",
         "A- AT SIGN B- AMPERSAND C- ASTERISK D- CARET E- PERCENT F- PLUS G- HASH"},
        {"(L)ASERS    (P)LASMA TORPEDOS", "(L)ASERS (P)LASMA TORPEDOS"},
        {"SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS NOT A FILE.",
         "SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS NOT A FILE."},
    };
    for (const auto& [shown, spoken] : cases) EXPECT_EQ(platform::spokenForm(shown), spoken);
}

}  // namespace
