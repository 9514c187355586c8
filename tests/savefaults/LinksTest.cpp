// Links on the way to the saved game that cannot be followed to a file on drive C:: asked once
// and told why, on a load as on a save, with nothing made anywhere. A link to a file not yet
// made on drive C: is a saved game to be made there.
#include <gtest/gtest.h>

#include <functional>

#include "SaveRig.h"

namespace {

using namespace saverig;

struct LinkCase {
    const char* name;
    std::function<void(const fs::path& kestrium, const fs::path& outside)> arrange;
    const char* why;  // after "SAVE FAILED: " or "LOAD FAILED: "
};

const std::string kShown = "C:\\VELLICOR\\KESTRIUM\\SAVE.GAM";

const LinkCase kLinkCaseTable[] = {
    {"save.gam leading to itself",
     [](const fs::path& k, const fs::path&) { fs::create_symlink("save.gam", k / "save.gam"); },
     " LEADS INTO A LOOP OF LINKS."},
    {"save.gam and another leading to each other",
     [](const fs::path& k, const fs::path&) {
         fs::create_symlink("other.gam", k / "save.gam");
         fs::create_symlink("save.gam", k / "other.gam");
     },
     " LEADS INTO A LOOP OF LINKS."},
    {"the kestrium directory leading to itself",
     [](const fs::path& k, const fs::path&) {
         fs::remove(k);
         fs::create_symlink("kestrium", k);
     },
     " LEADS INTO A LOOP OF LINKS."},
    {"save.gam leading to the program's standard output",
     [](const fs::path& k, const fs::path&) { fs::create_symlink("/proc/self/fd/1", k / "save.gam"); },
     " LEADS OUTSIDE DRIVE C:."},
    {"the kestrium directory leading out of the drive to nothing",
     [](const fs::path& k, const fs::path& outside) {
         fs::remove(k);
         fs::create_symlink(outside / "not-there", k);
     },
     " LEADS OUTSIDE DRIVE C:."},
    {"save.gam leading to a directory of drive C: that is not there",
     [](const fs::path& k, const fs::path&) { fs::create_symlink("../not-there/save.gam", k / "save.gam"); },
     " LEADS NOWHERE."},
    {"the kestrium directory leading to a directory that is not there",
     [](const fs::path& k, const fs::path&) {
         fs::remove(k);
         fs::create_symlink("not-there", k);
     },
     " LEADS NOWHERE."},
};

TEST(LinksOnTheWay, ALinkThatCannotBeFollowedIsToldOnce) {
    for (const LinkCase& c : kLinkCaseTable) {
        for (bool saving : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (saving ? " (save)" : " (load)"));
            SaveRig rig(testing_support::freshFolder("links"));
            const fs::path kestrium = rig.file().parent_path();
            fs::create_directories(kestrium);
            const fs::path outside = testing_support::freshFolder("outside");
            c.arrange(kestrium, outside);
            const std::string how =
                saving ? rig.save() : rig.h->run([](space4::Game& g) { g.loadGamePrompt(); });
            ASSERT_EQ(how, "returned");
            rig.expectToldAndGoingOn(std::string(saving ? "SAVE" : "LOAD") + " FAILED: " + kShown + c.why);
            const std::string prompt = saving ? "SAVE GAME (Y/N)" : "LOAD GAME (Y/N)";
            EXPECT_EQ(std::count(rig.h->lines.begin(), rig.h->lines.end(), message(prompt)), 1)
                << "asked again";
            EXPECT_TRUE(fs::is_empty(outside));
            EXPECT_FALSE(fs::exists(kestrium.parent_path() / "not-there"));
        }
    }
}

// A link to a file that is not there yet, in a directory of drive C: that is: a save makes the
// file there and keeps the link; a load finds no game, makes an empty file, and says nothing.
TEST(LinksOnTheWay, ALinkToAFileNotYetMadeIsWrittenThrough) {
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "load");
        SaveRig rig(testing_support::freshFolder("dangling"));
        const fs::path games = rig.h->driveC / "games";
        fs::create_directories(games);
        fs::create_directories(rig.file().parent_path());
        fs::create_symlink("../../games/mine.gam", rig.file());
        const std::string how = saving ? rig.save() : rig.h->run([](space4::Game& g) { g.loadGamePrompt(); });
        ASSERT_EQ(how, "returned");
        EXPECT_TRUE(fs::is_symlink(rig.file()));
        if (saving) {
            EXPECT_TRUE(rig.h->has(message("GAME SAVED.         ")));
            EXPECT_EQ(contents(games / "mine.gam"), rig.newFile({}));
        } else {
            EXPECT_EQ(rig.h->texts(), (std::vector<std::string>{message("LOAD GAME (Y/N)"), kHint}));
            EXPECT_EQ(contents(games / "mine.gam"), Bytes());
        }
    }
}

// The drive C: folder may itself be a link (to another disk, say): its directories are made
// through it on a first save, and the game saved there.
TEST(LinksOnTheWay, ADriveCThatIsALinkIsTheDrive) {
    const fs::path where = testing_support::freshFolder("linkeddrive");
    fs::create_directories(where / "elsewhere");
    fs::create_symlink(where / "elsewhere", where / "drive_c");
    SaveRig rig(where / "drive_c");
    ASSERT_EQ(rig.save(), "returned");
    EXPECT_TRUE(rig.h->has(message("GAME SAVED.         ")));
    EXPECT_EQ(contents(where / "elsewhere" / "vellicor" / "kestrium" / "save.gam"), rig.newFile({}));
}

}  // namespace
