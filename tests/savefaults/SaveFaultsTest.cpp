// Faults around the saved game: a save killed at every step of putting the new file in place, a
// step that fails, a disk that fills, a drive C: that cannot be written or is not there. After
// a crash the saved game is the old one or the new one, whole; after a failure the game says so
// in the message area, plays on, and the old saved game is as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "SaveRig.h"

namespace {

using namespace saverig;

// The steps patchFile takes, in order, as the hook sees them.
std::vector<std::string> stepsOfASave() {
    SaveRig rig(testing_support::freshFolder("steps"));
    std::vector<std::string> steps;
    rig.h->pc->dos.setFaultHook([&](const char* step) {
        steps.push_back(step);
        return 0;
    });
    rig.save();
    return steps;
}

TEST(InterruptedSave, TheHookSeesEveryStepOfPuttingTheFileInPlace) {
    const std::vector<std::string> expected = {"create", "write", "fsync", "rename", "dirsync", "close"};
    EXPECT_EQ(stepsOfASave(), expected);
}

// Killed just before step k of the save: the file on disk is the old one, whole, until the
// rename, and the new one, whole, from then on. A later save goes through as usual.
TEST(InterruptedSave, AKillAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
    const std::vector<std::string> steps = stepsOfASave();
    const size_t rename = size_t(std::find(steps.begin(), steps.end(), "rename") - steps.begin());
    ASSERT_LT(rename, steps.size());
    for (bool hadOldFile : {true, false}) {
        for (size_t k = 0; k <= steps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << (hadOldFile ? "over an old file" : "a first save")
                                            << ", killed at " << (k < steps.size() ? steps[k] : "the end"));
            const fs::path driveC = testing_support::freshFolder("kill");
            const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
            const Bytes old = oldSavedGame();
            if (hadOldFile) writeBytes(file, old);
            else fs::create_directories(file.parent_path());
            const ChildEnd end = inChild([&] {
                SaveRig rig(driveC);
                size_t seen = 0;
                rig.h->pc->dos.setFaultHook([&](const char*) {
                    if (seen++ == k) ::_exit(kCrashed);
                    return 0;
                });
                rig.save();
                ::_exit(kCrashed);  // after the last step: the save is done, then the power fails
                return std::string();
            });
            ASSERT_EQ(end.exitCode, kCrashed) << end.report;

            SaveRig after(driveC);  // the same game values as the child had
            const Bytes expectedNew = after.newFile(hadOldFile ? old : Bytes());
            const bool renamed = k > rename;  // killed after the rename step ran
            if (renamed) {
                EXPECT_EQ(contents(file), expectedNew);
            } else if (hadOldFile) {
                EXPECT_EQ(contents(file), old);
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            // The next session saves over whatever the crash left, the temporary file included.
            after.h->game->state.shipX = 444;
            ASSERT_EQ(after.save(), "returned");
            EXPECT_TRUE(after.h->has(message("GAME SAVED.         ")));
            EXPECT_EQ(SaveGameFile::readRecord(contents(file), 2), 444);
            EXPECT_EQ(temporaries(file.parent_path()), std::vector<std::string>());
        }
    }
}

// A step that fails as the host can make it fail.
struct FailingStep {
    const char* step;
    int error;
    const char* told;            // empty: the save still counts (the directory took no new file and the
                                 // old one was written in place, or the failure cannot matter)
    bool newFileStands = false;  // told, but the new file was in place already
};
const FailingStep kFailingStepTable[] = {
    {"create", EACCES, ""},
    {"create", EROFS, "SAVE FAILED: DRIVE C: IS WRITE-PROTECTED."},
    {"create", EMFILE, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
    {"write", ENOSPC, "SAVE FAILED: DISK FULL."},
    {"write", EDQUOT, "SAVE FAILED: DISK FULL."},
    {"write", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
    {"fsync", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
    {"fsync", ENOSPC, "SAVE FAILED: DISK FULL."},
    {"close", EIO, ""},
    {"rename", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."},
    {"rename", EACCES, "SAVE FAILED: DRIVE C: IS WRITE-PROTECTED."},
    // The new file's name may not outlive a crash: the disk did not confirm it.
    {"dirsync", EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:.", true},
    {"dirsync", EINVAL, ""},  // a filesystem that flushes no directories
};

TEST(FailedSave, EachFailingStepIsToldAndTheOldFileKept) {
    for (const FailingStep& c : kFailingStepTable) {
        SCOPED_TRACE(testing::Message() << c.step << " fails with " << std::strerror(c.error));
        SaveRig rig(testing_support::freshFolder("fail"));
        const Bytes old = oldSavedGame();
        writeBytes(rig.file(), old);
        rig.h->pc->dos.setFaultHook(
            [&](const char* step) { return std::string(step) == c.step ? c.error : 0; });
        ASSERT_EQ(rig.save(), "returned");
        if (*c.told) {
            rig.expectToldAndGoingOn(c.told);
            EXPECT_EQ(contents(rig.file()), c.newFileStands ? rig.newFile(old) : old);
        } else {
            EXPECT_TRUE(rig.h->has(message("GAME SAVED.         ")));
            EXPECT_EQ(contents(rig.file()), rig.newFile(old));
        }
        EXPECT_EQ(temporaries(rig.file().parent_path()), std::vector<std::string>());
    }
}

// Drive C: in memory, copied to lasting storage once a save is in place (the browser's page):
// when the copy fails, the player is told, in the disk's words, instead of "saved".
TEST(FailedSave, ACopyToLastingStorageThatFailsIsTold) {
    const struct {
        int error;
        const char* told;
    } cases[] = {{0, "GAME SAVED.         "},
                 {ENOSPC, "SAVE FAILED: DISK FULL."},
                 {EIO, "SAVE FAILED: WRITE ERROR ON DRIVE C:."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        SaveRig rig(testing_support::freshFolder("keep"));
        writeBytes(rig.file(), oldSavedGame());
        int copies = 0;
        rig.h->pc->dos.setKeepHook([&] {
            ++copies;
            return c.error;
        });
        ASSERT_EQ(rig.save(), "returned");
        EXPECT_EQ(copies, 1);
        if (c.error) rig.expectToldAndGoingOn(c.told);
        else EXPECT_TRUE(rig.h->has(message(c.told)));
    }
}

// --- the disk fills: a file size limit in a child, below the new file's length ---

TEST(FullDisk, ADiskThatFillsDuringTheSaveKeepsTheOldFile) {
    for (rlim_t room : {rlim_t(0), rlim_t(1), rlim_t(128), rlim_t(1000), rlim_t(1699)}) {
        SCOPED_TRACE(testing::Message() << "room for " << room << " bytes");
        const fs::path driveC = testing_support::freshFolder("full");
        const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
        const Bytes old = oldSavedGame();
        writeBytes(file, old);
        const ChildEnd end = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            SaveRig rig(driveC);
            const rlimit limit{room, room};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            rig.save();
            return rig.amissAfterFailure("SAVE FAILED: DISK FULL.");
        });
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_EQ(end.report, "");
        EXPECT_EQ(contents(file), old);
        EXPECT_EQ(temporaries(file.parent_path()), std::vector<std::string>());
    }
}

TEST(FullDisk, AProcessKilledHalfwayThroughWritingKeepsTheOldFile) {
    // The file size limit's signal left as it is: the kernel ends the process in the middle of
    // writing the new file, as a power cut would.
    const fs::path driveC = testing_support::freshFolder("killedwriting");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    const Bytes old = oldSavedGame();
    writeBytes(file, old);
    const ChildEnd end = inChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        SaveRig rig(driveC);
        const rlimit limit{700, 700};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        rig.save();
        return std::string("the save went through the file size limit");
    });
    EXPECT_EQ(end.signal, SIGXFSZ) << end.report;
    EXPECT_EQ(contents(file), old);
    for (const std::string& temp : temporaries(file.parent_path()))
        EXPECT_LE(fs::file_size(file.parent_path() / temp), 700u);  // what the crash left
}

// --- drive C: that cannot be written, that is a file, that is not there ---

// As root, permissions do not stop writes: the child gives up root first (user nobody).
TEST(ReadOnlyDrive, ASaveOnAWriteProtectedDriveIsToldAndTheOldFileKept) {
    const fs::path driveC = testing_support::freshFolder("readonly");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    const Bytes old = oldSavedGame();
    writeBytes(file, old);
    for (const fs::path& p : {driveC, driveC / "vellicor", file.parent_path()})
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const ChildEnd end = inChild([&] {
        SaveRig rig(driveC);  // the data files read as the user who has them
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
        rig.save();
        return rig.amissAfterFailure("SAVE FAILED: DRIVE C: IS WRITE-PROTECTED.");
    });
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add);
    if (end.report == "cannot drop root") GTEST_SKIP() << "running as root and cannot become nobody (setuid)";
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(temporaries(file.parent_path()), std::vector<std::string>());
}

TEST(MissingDrive, ADriveCThatIsAFileIsNotReady) {
    const fs::path where = testing_support::freshFolder("drivefile");
    const fs::path driveC = where / "drive_c";
    std::ofstream(driveC) << "not a folder";
    SaveRig rig(driveC);
    ASSERT_EQ(rig.save(), "returned");
    rig.expectToldAndGoingOn("SAVE FAILED: DRIVE C: IS NOT READY.");
    EXPECT_EQ(contents(driveC), Bytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
}

TEST(MissingDrive, ADriveCNotYetThereIsMadeAndTheGameSaved) {
    const fs::path where = testing_support::freshFolder("nodrive");
    SaveRig rig(where / "not" / "yet" / "drive_c");
    ASSERT_EQ(rig.save(), "returned");
    EXPECT_TRUE(rig.h->has(message("GAME SAVED.         ")));
    EXPECT_EQ(contents(rig.file()), rig.newFile({}));
}

}  // namespace

// --- games saving at the same moment ---

// Three games save over and over while the file is read: every read finds one whole saved game
// (the values of one of them), and every save that says "GAME SAVED." was put in place.
TEST(SimultaneousSaves, EveryReadFindsOneWholeSavedGame) {
    const fs::path driveC = testing_support::freshFolder("together");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    fs::create_directories(file.parent_path());
    constexpr int kGames = 3, kSaves = 150;
    std::vector<pid_t> games;
    for (int k = 1; k <= kGames; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::string keys;
            for (int i = 0; i < kSaves; ++i) keys += "y <space> ";
            HarnessOptions o;
            o.driveC = driveC;
            GameHarness h(keys, o);
            h.prepareShipView();
            int saved = 0;
            for (int i = 0; i < kSaves; ++i) {
                const auto v = int16_t(100 * k + i % 100);
                for (int n = 2; n <= SaveGameFile::kRecords; ++n)
                    h.game->state.*SaveGameFile::RecordTable[size_t(n - 1)] = v;
                h.lines.clear();
                h.run([](space4::Game& g) { g.saveGamePrompt(); });
                saved += h.has(message("GAME SAVED.         "));
            }
            ::_exit(saved == kSaves ? 0 : 1);
        }
        games.push_back(pid);
    }
    int reads = 0, torn = 0, running = kGames, failedGames = 0;
    while (running > 0) {
        if (fs::exists(file)) {
            const Bytes b = contents(file);
            ++reads;
            bool whole = b.size() == SaveGameFile::kWrittenLength && SaveGameFile::readRecord(b, 1) == 1;
            for (int n = 3; whole && n <= SaveGameFile::kRecords; ++n)
                whole = SaveGameFile::readRecord(b, n) == SaveGameFile::readRecord(b, 2);
            torn += !whole;
        }
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done > 0) {
            --running;
            failedGames += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(failedGames, 0) << "games with a save that was not told as saved";
    EXPECT_EQ(temporaries(file.parent_path()), std::vector<std::string>());
}

// --- permissions that only another user meets (as root, permissions do not stop anything) ---

TEST(OtherUser, AnUnreadableSavedGameIsNamedOnLoadAndSave) {
    for (bool saving : {false, true}) {
        const fs::path driveC = testing_support::freshFolder("unreadable");
        const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
        const Bytes old = oldSavedGame();
        writeBytes(file, old);
        fs::permissions(file, fs::perms(0222));
        const ChildEnd end = asNobody([&] {
            SaveRig rig(driveC);
            saving ? rig.save() : rig.h->run([](space4::Game& g) { g.loadGamePrompt(); });
            const std::string told = std::string(saving ? "SAVE" : "LOAD") +
                                     " FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM CANNOT BE READ.";
            return rig.h->has(message(told)) ? std::string() : "not told: " + told;
        });
        if (end.report == "cannot drop root") GTEST_SKIP() << "running as root and cannot become nobody";
        EXPECT_EQ(end.report, "");
        fs::permissions(file, fs::perms(0644));
        EXPECT_EQ(contents(file), old);
    }
}

// DOS writes a file in a write-protected directory as long as the file itself may be written.
TEST(OtherUser, AWritableFileInADirectoryThatTakesNoNewFileIsSavedInPlace) {
    const fs::path driveC = testing_support::freshFolder("lockeddir");
    const fs::path file = driveC / "vellicor" / "kestrium" / "save.gam";
    const Bytes old = oldSavedGame();
    writeBytes(file, old);
    fs::permissions(file, fs::perms(0666));
    fs::permissions(file.parent_path(), fs::perms(0555));
    const ChildEnd end = asNobody([&] {
        SaveRig rig(driveC);
        rig.save();
        if (!rig.h->has(message("GAME SAVED.         "))) return std::string("not saved");
        return rig.newFile(old) == contents(rig.file()) ? std::string() : std::string("wrong content");
    });
    fs::permissions(file.parent_path(), fs::perms(0755));
    if (end.report == "cannot drop root") GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0666));
}
